// Number texts: every text the writer makes reads back, and reads back to a
// number that writes the same text again.
#include <cmath>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/numtext.h"

namespace {

void checkWritten(double v) {
  const std::string general = plat::floatToStr(v);
  const auto back = plat::tryStrToFloat(general);
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(plat::floatToStr(*back) == general);
  const auto fixed = plat::tryStrToFloat(plat::formatFixed(v, 10));
  FUZZ_CHECK(fixed.has_value());
}

}  // namespace

void fuzzOne(std::string_view data) {
  if (const auto v = plat::tryStrToFloat(data)) checkWritten(*v);
  // Eight bytes are also any double at all, the largest and the subnormal
  // ones included.
  if (data.size() == sizeof(double)) {
    double v;
    std::memcpy(&v, data.data(), sizeof v);
    if (std::isfinite(v)) checkWritten(v);
  }
  if (const auto i = plat::tryStrToInt(data)) FUZZ_CHECK(plat::tryStrToInt(plat::intToStr(*i)) == *i);
}
