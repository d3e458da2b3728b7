// Rounding: the five-character rule form reads back to the same rule; every
// rounded text reads back as a number (unless it lies beyond the largest
// double), and rounding it again keeps its value.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/CRound.h"
#include "foundation/TextUtils.h"
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "platform/numtext.h"

namespace {

bool beyondLargestDouble(const std::string& text) {
  const long double v = std::strtold(text.c_str(), nullptr);
  return std::fabs(v) > std::numeric_limits<double>::max();
}

void checkRounded(const CRound& rule, const std::string& rounded) {
  if (rule.getMethod() == CRound::kNone || rounded.empty()) return;
  const std::string plain = removeCommas(rounded);
  const auto value = plat::tryStrToFloat(plain);
  if (!value) {
    FUZZ_CHECK(beyondLargestDouble(plain));
    return;
  }
  const auto again = plat::tryStrToFloat(removeCommas(rule.roundText(rounded)));
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *value);
}

}  // namespace

void fuzzOne(std::string_view data) {
  CRound rule;
  rule.fromText(data.substr(0, 5));
  CRound copy;
  copy.fromText(rule.toText());
  FUZZ_CHECK(copy == rule);
  if (data.size() < 5) return;

  const std::string text(data.substr(5));
  checkRounded(rule, rule.roundText(text));

  // Five rule bytes and eight bytes of a double: the value path.
  if (text.size() == sizeof(double)) {
    double v;
    std::memcpy(&v, text.data(), sizeof v);
    if (!std::isfinite(v)) return;
    const std::string rounded = rule.roundText(plat::formatFixed(v, 10));
    FUZZ_CHECK(rule.getMethod() == CRound::kNone || !rounded.empty());
    checkRounded(rule, rounded);
    try {
      rule.roundValue(v);
    } catch (const plat::EConvertError&) {
      FUZZ_CHECK(beyondLargestDouble(removeCommas(rounded)));
    }
  }
}
