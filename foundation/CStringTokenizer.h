#pragma once
// Splits one text at any byte of a delimiter set. An optional pair of quote
// bytes marks stretches in which delimiters do not count; the quote bytes
// stay in the token. Quotes and delimiters are single-byte characters: the
// trail byte of a double-byte character is never taken for one of them.
#include <array>
#include <string>

class CStringTokenizer {
 public:
  // The text is trimmed of blanks and control bytes at both ends. A quote
  // byte of 0 means no quoting.
  CStringTokenizer(const std::string& text, const std::string& delimiters, char openQuote = 0,
                   char closeQuote = 0);

  bool hasMoreTokens() const { return position_ < text_.size(); }
  // The next token (possibly empty; empty too when none is left), advancing
  // past the delimiter that ended it.
  std::string nextToken();
  // Tokens of the whole text from its start; the reading state is kept.
  int countTokens();

  // 1 plus the line feeds the scan has passed.
  int getLine() const { return line_; }

 private:
  std::size_t findTokenEnd();

  std::string text_;
  std::string delimiters_;
  char openQuote_;
  char closeQuote_;
  std::size_t position_ = 0;  // where the next token starts
  std::size_t previousPosition_ = 0;
  bool inQuote_ = false;
  int line_ = 1;
  std::array<bool, 256> isDelimiter_{};
};
