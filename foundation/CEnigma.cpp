/*
 * Implements a shifting substitution over a 36-character alphabet from ProjectConstants, whose
 * shape is checked at compile time. A constexpr table maps every byte to its alphabet position.
 * cipherChars keeps only the single-byte alphabet characters of the lower-cased text. encode and
 * decode then shift each character by an amount that grows by one per character, modulo 36. encode
 * puts the start letter first so that decode can recover the initial shift from it.
 */
#include "foundation/CEnigma.h"

#include <array>

#include "foundation/ProjectConstants.h"
#include "platform/cp932.h"

namespace {

constexpr std::string_view kAlphabet = ProjectConstants::kCipherAlphabet;

constexpr bool isPermutationOfDigitsAndLetters(std::string_view a) {
  if (a.size() != CEnigma::kAlphabetSize) return false;
  std::array<int, 128> seen{};
  for (char c : a) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
    // Only digits and lower-case letters pass the first test, so the index stays below 128; a
    // repeated character finds a non-zero count and fails.
    if (!ok || seen[static_cast<unsigned char>(c)]++) return false;
  }
  return true;
}
static_assert(isPermutationOfDigitsAndLetters(kAlphabet),
              "the cipher alphabet must hold every digit and lower-case letter once");

// Position table over all byte values; -1 for bytes outside the alphabet.
constexpr std::array<signed char, 256> makeIndexTable() {
  std::array<signed char, 256> t{};
  for (auto& v : t) v = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  return t;
}
constexpr auto kIndex = makeIndexTable();

}  // namespace

CEnigma::CEnigma(std::string_view text) : text_(plat::cp932::toLowerAscii(text)) {}

int CEnigma::indexOf(char c) { return kIndex[static_cast<unsigned char>(c)]; }

char CEnigma::letterAt(int index) {
  int i = index % kAlphabetSize;
  // C++ remainder keeps the dividend's sign, so -3 % 36 is -3, which becomes 33 here.
  if (i < 0) i += kAlphabetSize;
  return kAlphabet[static_cast<std::size_t>(i)];
}

std::string CEnigma::cipherChars() const {
  // Bytes of double-byte characters never count, even when a trail byte
  // looks like a letter or digit.
  std::string out;
  plat::cp932::forEachChar(text_, [&](std::string_view ch, std::size_t) {
    if (ch.size() == 1 && indexOf(ch[0]) >= 0) out += ch[0];
  });
  return out;
}

char CEnigma::mostFrequentLetter() const {
  std::array<int, kAlphabetSize> counts{};
  for (char c : cipherChars()) ++counts[static_cast<std::size_t>(indexOf(c))];
  std::size_t best = 0;
  for (std::size_t i = 1; i < counts.size(); ++i)
    if (counts[i] > counts[best]) best = i;
  return kAlphabet[best];
}

std::string CEnigma::encode() const {
  const std::string plain = cipherChars();
  int shift = indexOf(mostFrequentLetter());
  std::string out(1, letterAt(shift));
  out.reserve(plain.size() + 1);
  // Example: a start letter at position 5 with plain characters at positions 2 and 35 gives output
  // positions 7 and (35+6)%36 = 5.
  for (char c : plain) out += letterAt(indexOf(c) + shift++);
  return out;
}

std::string CEnigma::decode() const {
  const std::string sealed = cipherChars();
  // A start letter alone deciphers to nothing, so anything shorter than two characters returns
  // empty.
  if (sealed.size() < 2) return {};
  int shift = indexOf(sealed[0]);
  std::string out;
  out.reserve(sealed.size() - 1);
  for (std::size_t i = 1; i < sealed.size(); ++i) out += letterAt(indexOf(sealed[i]) - shift++);
  return out;
}
