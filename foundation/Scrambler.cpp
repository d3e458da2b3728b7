/*
 * Scrambles bytes by XOR-ing each with a repeating working key, which is a fixed prefix plus the
 * caller's hexadecimal key passed through a translation table, and writes each result as two
 * characters from a sixteen-character alphabet. Unscrambling reverses this through lookup tables
 * built at compile time. scrambleText and Unscrambler both get their key from workingKey and start
 * at key index 0, so a byte at one position meets the same key byte on both sides. unscrambleText
 * builds a fresh Unscrambler on each call, while a kept Unscrambler prepares its key once.
 */
#include "foundation/Scrambler.h"

#include <array>
#include <cstddef>

#include "foundation/ProjectConstants.h"
#include "platform/errors.h"

namespace {

// The code indexes the translation table and the alphabet by a digit 0..15, so each must hold at
// least sixteen entries.
static_assert(sizeof(ProjectConstants::kScramblerTransTable) == 17);
static_assert(sizeof(ProjectConstants::kScramblerKeyPrefix) == 5);
static_assert(sizeof(ProjectConstants::kScramblerAlphabet) == 17);

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Scrambled character -> hexadecimal digit value, -1 outside the alphabet.
constexpr std::array<signed char, 256> makeReverseAlphabet() {
  std::array<signed char, 256> r{};
  r.fill(-1);
  // Only the first sixteen alphabet characters map back, each to its index 0..15; every other byte
  // value keeps -1.
  for (int j = 0; j < 16; ++j)
    r[static_cast<unsigned char>(ProjectConstants::kScramblerAlphabet[j])] = static_cast<signed char>(j);
  return r;
}
constexpr std::array<signed char, 256> kReverseAlphabet = makeReverseAlphabet();
// The same, shifted to the high half of a byte: OR-ed with the low digit it
// gives the byte, and stays negative when either character is outside.
constexpr std::array<short, 256> makeReverseHigh() {
  std::array<short, 256> r{};
  // -1 has every bit set, so OR-ing it with any low digit stays -1; an entry at index 0xA becomes
  // 0xA0, and OR-ed with a low digit 3 gives 0xA3.
  for (int c = 0; c < 256; ++c) r[c] = static_cast<short>(kReverseAlphabet[c] < 0 ? -1 : kReverseAlphabet[c] << 4);
  return r;
}
constexpr std::array<short, 256> kReverseHigh = makeReverseHigh();

std::string workingKey(std::string_view key) {
  return ProjectConstants::kScramblerKeyPrefix + transTable(key);
}

}  // namespace

std::string transTable(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (char c : key) {
    int j = hexDigitValue(c);
    if (j < 0)
      throw plat::EConvertError(std::string("transTable") + "：ベーステーブルに非対応の文字があります" +
                                "\r\ncode = " + std::string(key));
    out += ProjectConstants::kScramblerTransTable[j];
  }
  return out;
}

std::string scrambleText(std::string_view text, std::string_view key) {
  const std::string k = workingKey(key);
  std::string out;
  out.reserve(text.size() * 2);
  std::size_t ki = 0;
  for (char c : text) {
    // Example: text byte 0x4A with key byte 0x0F gives 0x45, written as alphabet entries 4 and
    // then 5.
    unsigned v = static_cast<unsigned char>(c ^ k[ki]);
    out += ProjectConstants::kScramblerAlphabet[v >> 4];
    out += ProjectConstants::kScramblerAlphabet[v & 0x0F];
    ki = (ki + 1) % k.size();
  }
  return out;
}

std::string unscrambleText(std::string_view scrambled, std::string_view key) {
  std::string out;
  unscrambleText(scrambled, key, out);
  return out;
}

void unscrambleText(std::string_view scrambled, std::string_view key, std::string& out) {
  out.clear();
  Unscrambler(key).append(scrambled, out);
}

Unscrambler::Unscrambler(std::string_view key) : key_(workingKey(key)) {}

void Unscrambler::append(std::string_view scrambled, std::string& out) const {
  const std::size_t first = out.size();
  // Sized as if every character pairs up; skipped characters leave the tail unused, and it is cut
  // at the end.
  out.resize(first + scrambled.size() / 2);
  // Locals, so that the stores through `o` make nothing reload.
  char* const base = out.data();
  char* o = base + first;
  const unsigned char* k = reinterpret_cast<const unsigned char*>(key_.data());
  const std::size_t keySize = key_.size();
  std::size_t ki = 0;
  int high = -1;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(scrambled.data());
  const unsigned char* const end = p + scrambled.size();
  while (p != end) {
    // Two characters of the alphabet in a row: the usual case.
    if (high < 0) {
      // Rounds the remaining count down to even, so p[1] always lies inside the text.
      const unsigned char* const pairsEnd = p + ((end - p) & ~std::ptrdiff_t{1});
      while (p != pairsEnd) {
        const int v = kReverseHigh[p[0]] | kReverseAlphabet[p[1]];
        // If either character is outside the alphabet, v is negative; the slower loop below then
        // takes characters one at a time.
        if (v < 0) break;
        *o++ = static_cast<char>(v ^ k[ki]);
        if (++ki == keySize) ki = 0;
        p += 2;
      }
      if (p == end) break;
    }
    const int digit = kReverseAlphabet[*p++];
    // A skipped character keeps a pending high digit, so a pair split by a line end still forms
    // one byte; fast pairing resumes once no digit is pending.
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
      continue;
    }
    *o++ = static_cast<char>(((high << 4) | digit) ^ k[ki]);
    if (++ki == keySize) ki = 0;
    high = -1;
  }
  // Drops the unused tail, including room for an unpaired last character.
  out.resize(static_cast<std::size_t>(o - base));
}
