// Tokenizer: the trimmed text is exactly its tokens joined by one delimiter
// byte each, no delimiter is ever a trail byte, the count agrees with the
// tokens read, and the line count is one plus the text's line feeds.
#include <algorithm>
#include <vector>

#include "foundation/CStringTokenizer.h"
#include "fuzz/fuzz_support.h"
#include "platform/cp932.h"

namespace {

struct Setting {
  const char* delimiters;
  char open, close;
};

// The callers' settings (macro list split, statement library) and a few more.
constexpr Setting kSettings[] = {
    {",", '"', '"'}, {" \t", 0, 0}, {",", 0, 0}, {"\n", 0, 0},
    {",\n", '<', '>'}, {"\\|", 0, 0}, {"=", '"', '"'}, {"\t", '|', '|'},
};

}  // namespace

void fuzzOne(std::string_view data) {
  if (data.empty()) return;
  const Setting& s = kSettings[static_cast<unsigned char>(data[0]) % std::size(kSettings)];
  const std::string delimiters = s.delimiters;
  const std::string input(data.substr(1));
  const std::string text = plat::cp932::trim(input);

  // Which bytes are single-byte characters, found in one walk.
  std::vector<bool> single(text.size(), false);
  plat::cp932::forEachChar(text, [&](std::string_view ch, std::size_t pos) { single[pos] = ch.size() == 1; });

  CStringTokenizer t(input, delimiters, s.open, s.close);
  const int counted = t.countTokens();
  std::size_t pos = 0;
  int tokens = 0;
  while (t.hasMoreTokens()) {
    const std::string token = t.nextToken();
    ++tokens;
    FUZZ_CHECK(text.compare(pos, token.size(), token) == 0);
    pos += token.size();
    if (pos < text.size()) {
      FUZZ_CHECK(delimiters.find(text[pos]) != std::string::npos);
      FUZZ_CHECK(single[pos]);
      ++pos;
    }
    if (s.open == 0)
      plat::cp932::forEachChar(token, [&](std::string_view ch, std::size_t) {
        FUZZ_CHECK(ch.size() != 1 || delimiters.find(ch[0]) == std::string::npos);
      });
  }
  FUZZ_CHECK(pos == text.size());
  FUZZ_CHECK(tokens == counted);
  FUZZ_CHECK(t.getLine() == 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')));
}
