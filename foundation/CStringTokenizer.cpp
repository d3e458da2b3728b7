#include "foundation/CStringTokenizer.h"

#include "platform/cp932.h"

CStringTokenizer::CStringTokenizer(const std::string& text, const std::string& delimiters,
                                   char openQuote, char closeQuote)
    : text_(plat::cp932::trim(text)),
      delimiters_(delimiters),
      openQuote_(openQuote),
      closeQuote_(closeQuote) {
  for (char c : delimiters_) isDelimiter_[static_cast<unsigned char>(c)] = true;
}

// The scan always starts on a character boundary (the text's start, or just
// after a single-byte delimiter), so stepping by characters keeps trail
// bytes apart from quotes and delimiters without rescanning from the start.
std::size_t CStringTokenizer::findTokenEnd() {
  const std::size_t len = text_.size();
  std::size_t i = position_;
  while (i < len) {
    const std::size_t n = plat::cp932::charLen(text_, i);
    if (n == 1) {
      const char c = text_[i];
      if (c == '\n') {
        ++line_;
      } else if (inQuote_) {
        if (closeQuote_ != 0 && c == closeQuote_) inQuote_ = false;
      } else if (openQuote_ != 0 && c == openQuote_) {
        inQuote_ = true;
      }
      if (!inQuote_ && isDelimiter_[static_cast<unsigned char>(c)]) return i;
    }
    i += n;
  }
  return len;
}

std::string CStringTokenizer::nextToken() {
  if (!hasMoreTokens()) return std::string();
  const std::size_t end = findTokenEnd();
  std::string token = text_.substr(position_, end - position_);
  previousPosition_ = position_;
  position_ = end + 1;
  return token;
}

int CStringTokenizer::countTokens() {
  const std::size_t savedPosition = position_;
  const bool savedInQuote = inQuote_;
  const int savedLine = line_;
  position_ = 0;
  inQuote_ = false;
  line_ = 1;
  int count = 0;
  while (hasMoreTokens()) {
    position_ = findTokenEnd() + 1;
    ++count;
  }
  position_ = savedPosition;
  inQuote_ = savedInQuote;
  line_ = savedLine;
  return count;
}
