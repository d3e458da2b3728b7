// Scrambler and password cipher. Scrambling then unscrambling under a key
// gives the bytes back, also when the scrambled text was broken into lines;
// a key with a character that is no hexadecimal digit is refused. The cipher
// deciphers any text, and deciphering what it enciphered gives the text's
// alphabet characters, lower-cased. Input: key length byte, key, text.
#include "foundation/CEnigma.h"
#include "foundation/ProjectConstants.h"
#include "foundation/Scrambler.h"
#include "fuzz/fuzz_support.h"
#include "platform/cp932.h"
#include "platform/errors.h"

namespace {

bool isHexKey(std::string_view key) {
  return key.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

std::string brokenIntoLines(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); i += 7) out += s.substr(i, 7) + "\r\n";
  return out;
}

void checkScrambler(std::string_view key, std::string_view text) {
  if (!isHexKey(key)) {
    bool refused = false;
    try {
      scrambleText(text, key);
    } catch (const plat::EConvertError&) {
      refused = true;
    }
    FUZZ_CHECK(refused);
    return;
  }
  const std::string scrambled = scrambleText(text, key);
  FUZZ_CHECK(scrambled.size() == 2 * text.size());
  FUZZ_CHECK(unscrambleText(scrambled, key) == text);
  FUZZ_CHECK(unscrambleText(brokenIntoLines(scrambled), key) == text);
  unscrambleText(text, key);  // any text unscrambles without failing
}

void checkCipher(std::string_view text) {
  std::string letters;
  plat::cp932::forEachChar(plat::cp932::toLowerAscii(text), [&](std::string_view ch, std::size_t) {
    if (ch.size() == 1 && CEnigma::indexOf(ch[0]) >= 0) letters += ch[0];
  });
  const std::string sealed = CEnigma(text).encode();
  FUZZ_CHECK(sealed.size() == letters.size() + 1);
  FUZZ_CHECK(CEnigma(sealed).decode() == letters);
  CEnigma(text).decode();
}

}  // namespace

void fuzzOne(std::string_view data) {
  if (data.empty()) return;
  const std::size_t keyLength = static_cast<unsigned char>(data[0]) % 16;
  data.remove_prefix(1);
  std::string_view key = data.substr(0, keyLength);
  const std::string_view text = data.substr(key.size());
  // Key lengths 0-13 take the bytes that follow; 14 and 15 the callers' keys.
  if (keyLength == 14) key = ProjectConstants::kKitInformationKey;
  if (keyLength == 15) key = ProjectConstants::kFileListCacheKey;
  checkScrambler(key, keyLength >= 14 ? data : text);
  checkCipher(data);
}
