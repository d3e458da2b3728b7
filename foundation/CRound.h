#pragma once
// One rounding rule of the estimation data: method, digit count, threshold
// digit, position mode and a fifth setting that is only carried along.
// Amounts are decimal texts everywhere, so the rule rounds texts: it moves
// the decimal point, decides on the first digit behind it and moves the
// point back.
//
// Numbers and their texts:
// - A number text is read as the number it stands for, to 15 significant
//   digits (a longer one, or one beyond the ordinary magnitudes, by value as
//   platform/numtext.h reads it), so "+5", "005", ".5" and exponent forms
//   such as "1.5E-6" or "2e20" round like the plain decimal they stand for.
// - The point is moved on the decimal digits themselves, never by binary
//   multiplication, so 1.005 half-up to two decimals is 1.01 and nothing
//   drifts at a .5 boundary.
// - Every result is written in fixed notation, whatever the magnitude
//   (0.000005, 1200000000000000000000): a tiny or huge amount never comes
//   back as an exponent form, a truncated digit string or an empty text, so
//   a later amount calculation can always read what was stored.
// - Within 1e-5 <= |x| < 1e15 the texts are those of the general number
//   format (no trailing zeros or point, then the rule's own padding). A
//   negative number that rounds to zero keeps its sign ("-0").
//
// Text form (stored in records and macro variables): five digits, method,
// position mode, threshold, digit count, fifth setting; the default rule is
// "02413".
#include <cstdint>
#include <string>
#include <string_view>

class CRound {
 public:
  // method
  static constexpr std::uint8_t kNone = 0;
  static constexpr std::uint8_t kUp = 1;
  static constexpr std::uint8_t kCut = 2;
  static constexpr std::uint8_t kHalfUp = 3;
  static constexpr std::uint8_t kAboveThreshold = 4;
  // position mode
  static constexpr std::uint8_t kSignificant = 0;
  static constexpr std::uint8_t kIntegerPosition = 1;
  static constexpr std::uint8_t kDecimalPosition = 2;

  CRound() = default;
  CRound(const CRound&) = default;
  CRound& operator=(const CRound&) = default;
  bool operator==(const CRound&) const = default;

  // Any method above 4 cuts; any position mode above 2 leaves the number as
  // it is.
  void setMethod(std::uint8_t method) { method_ = method; }
  std::uint8_t getMethod() const { return method_; }
  // Digit count and threshold never exceed 9.
  void setDigits(unsigned digits) { digits_ = digits > 9 ? 9 : digits; }
  unsigned getDigits() const { return digits_; }
  void setThreshold(unsigned threshold) { threshold_ = threshold > 9 ? 9 : threshold; }
  unsigned getThreshold() const { return threshold_; }
  void setPositionMode(std::uint8_t mode) { positionMode_ = mode; }
  std::uint8_t getPositionMode() const { return positionMode_; }
  // Set only through fromText (and copying).
  unsigned getFifthSetting() const { return fifth_; }

  // The rounded text. Method 0 returns the text untouched. Otherwise ","
  // separators are dropped before and put back after rounding; a text that
  // is not a number (blanks included) gives the empty text. Never throws.
  //   digits n, significant (0): n significant digits, n = 0 keeps the text;
  //     a result with fewer than n digit characters (a leading "0" counts)
  //     is padded with zeros ("0.1" to 3 digits is "0.10").
  //   integer position (1): a whole multiple of 10^n.
  //   decimal position (2): n - 1 decimals, padded with zeros.
  std::string roundText(const std::string& text) const;

  // Rounds the number's ten-decimal text and reads the result back. Throws
  // plat::EConvertError when there is no number to read: a non-finite input,
  // or a result rounded up past the largest double (the largest double itself
  // rounds and reads back).
  double roundValue(double value) const;

  // Always five digits. A method or position mode above 9 is written as 9,
  // which behaves the same (cut; unchanged).
  std::string toText() const;
  // Reads the five-character form field by field: method, position mode and
  // threshold must be digits, and the first that is missing or not a digit
  // ends the reading with the rest unchanged; the digit count and the fifth
  // setting fall back to 1 and 3 when they are no digit. A blank text changes
  // nothing; characters after the fifth are ignored. Never throws.
  void fromText(std::string_view text);

 private:
  std::uint8_t method_ = kNone;
  std::uint32_t digits_ = 1;
  std::uint32_t threshold_ = 4;
  std::uint8_t positionMode_ = kDecimalPosition;
  std::uint32_t fifth_ = 3;
};
