#include "dataitems/KindCodes.h"

#include <cstdint>

#include "platform/numtext.h"

namespace {

struct KindRow {
  const char* code;
  std::uint8_t kind;
  std::uint8_t category;
};

const KindRow kKinds[] = {
    {"SD", 1, 1}, {"ST", 2, 3}, {"SU", 3, 5}, {"SZ", 4, 5},  {"LL", 5, 8},
    {"UT", 6, 3}, {"MS", 7, 3}, {"ZZ", 8, 5}, {"TP", 9, 6},  {"DB", 10, 6},
    {"RS", 12, 0}, {"TR", 13, 5}, {"SP", 14, 4},
};

}  // namespace

std::uint8_t kindOfCode(const std::string& code) {
  for (const KindRow& k : kKinds)
    if (code == k.code) return k.kind;
  return 0;
}

bool isListKind(std::uint8_t kind) {
  return kind == 2 || kind == 6 || kind == 7 || kind == 9 || kind == 10;
}

bool isListCode(const std::string& code) { return isListKind(kindOfCode(code)); }

std::uint8_t kindCategory(std::uint8_t kind) {
  for (const KindRow& k : kKinds)
    if (k.kind == kind) return k.category;
  return 0;
}

std::int32_t flagValue(const std::string& text) {
  auto v = plat::tryStrToInt(text);
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return 0;
  return static_cast<std::int32_t>(*v);
}

std::int32_t fixedFlagValue(const std::string& text) { return flagValue(text); }
std::int32_t extFlagValue(const std::string& text) { return flagValue(text); }
std::int32_t markupFlagValue(const std::string& text) { return flagValue(text); }
std::int32_t worksFlagValue(const std::string& text) { return flagValue(text); }

bool hasBit(std::uint32_t value, std::uint32_t mask) { return (value & mask) != 0; }

bool hasFixedFlagBit(std::uint8_t value, std::uint8_t mask) { return hasBit(value, mask); }
bool hasExtFlagBit(std::uint8_t value, std::uint8_t mask) { return hasBit(value, mask); }
bool hasMarkupFlagBit(std::uint8_t value, std::uint8_t mask) { return hasBit(value, mask); }
bool hasWorksFlagBit(std::uint8_t value, std::uint8_t mask) { return hasBit(value, mask); }
bool testOptionBit(std::uint8_t value, std::uint8_t mask) { return hasBit(value, mask); }

std::string flagText(std::int32_t value) { return plat::intToStr(value); }
