#pragma once
// Keyed, reversible scrambling of a byte string into a text of letters and
// digits (two characters per byte), used to keep small kit and cache files
// from casual reading and editing. It is not encryption.
//
// Keys are texts of hexadecimal digits (either case); the callers' keys live
// in ProjectConstants.h. A key character that is no hexadecimal digit raises
// plat::EConvertError before anything is produced.
#include <string>
#include <string_view>

// The key with every digit replaced by its translation-table entry.
std::string transTable(std::string_view key);

// Each byte XORed with the repeating working key (fixed prefix + translated
// key), written as two substituted hexadecimal digits.
std::string scrambleText(std::string_view text, std::string_view key);

// The reverse of scrambleText under the same key. Characters outside the
// scrambler's alphabet (line ends, damage) are skipped, so a text broken
// into lines reads as if joined; an unpaired last character is ignored.
std::string unscrambleText(std::string_view scrambled, std::string_view key);
// The same into `out` (its storage reused, for many lines in a row).
void unscrambleText(std::string_view scrambled, std::string_view key, std::string& out);

// unscrambleText for many texts under one key, the key prepared once.
class Unscrambler {
 public:
  // plat::EConvertError as for unscrambleText.
  explicit Unscrambler(std::string_view key);
  // The unscrambled bytes appended to `out`.
  void append(std::string_view scrambled, std::string& out) const;

 private:
  std::string key_;
};
