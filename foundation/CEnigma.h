#pragma once
// Keyless shifting substitution for the database password stored in the
// product configuration. One object per text; encode or decode it once.
#include <string>
#include <string_view>

class CEnigma {
 public:
  static constexpr int kAlphabetSize = 36;

  explicit CEnigma(std::string_view text);

  // Start letter followed by every cipher character of the text, each shifted
  // by the start letter's position plus its own index: one character longer
  // than the cipher characters of the text.
  std::string encode() const;
  // Reverse of encode: the first cipher character is the start letter.
  // Characters outside the alphabet (line ends, blanks, double-byte
  // characters) are ignored, so any stored text deciphers without failing.
  std::string decode() const;

  // The most frequent alphabet character of the text; ties go to the one
  // earlier in the alphabet; the first alphabet character when there is none.
  char mostFrequentLetter() const;

  // Position of c in the alphabet, -1 when c is not one of its characters.
  static int indexOf(char c);
  static char letterAt(int index);  // index taken modulo the alphabet size

 private:
  // The text's alphabet characters in order; everything else dropped.
  std::string cipherChars() const;

  std::string text_;  // lower-cased
};
