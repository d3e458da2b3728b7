#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <string>

namespace {

// UTF-8 bytes, whatever the execution character set makes of plain literals.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A system text reaches the user whole wherever CP932 can hold it: only a
// character it cannot hold, or a byte that is no character, becomes one '?'.
TEST(SystemErrorText, ConvertsCharacterByCharacter) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string cp932;
  } cases[] = {
      {"ASCII", "No space left on device", "No space left on device"},
      {"Japanese", utf8(u8"デバイスに空き領域がありません"), "デバイスに空き領域がありません"},
      {"a two-byte character CP932 lacks", utf8(u8"Gerät"), "Ger?t"},
      {"three- and four-byte ones", utf8(u8"5€ 😀 ok"), "5? ? ok"},
      {"beside Japanese", utf8(u8"äデバイス"), "?デバイス"},
      {"NEC extensions", utf8(u8"①㎡"), "①㎡"},
      {"a broken sequence", std::string("Ger\xC3"), "Ger?"},
      {"a stray continuation byte", std::string("a\x80" "b"), "a?b"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::utf8ToCp932Lossy(c.utf8), c.cp932) << c.what;
}

TEST(SystemErrorText, IsTheLocalesTextForTheNumber) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C.UTF-8");
  EXPECT_EQ(plat::systemErrorText(ENOSPC), "No space left on device");
  EXPECT_EQ(plat::systemErrorText(EROFS), "Read-only file system");
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
