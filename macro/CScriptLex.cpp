/*
 * Reads a CP932 macro text one token at a time. CScriptContext is a 1-based byte cursor that
 * tracks the line and marks every byte of a double-byte character up front. classify picks a class
 * for the byte under the cursor, and CScriptLex hands the cursor to the state registered for that
 * class in the process-wide CScriptStateMap. Whitespace and comments are skipped inside
 * CScriptLex::nextToken, bracket groups come back as their inner text with a narrowed type, and
 * the end of text yields "$$$" as a sentence end. The cursor counts bytes read since the last
 * reset, so unread can step back over exactly one call's worth.
 */
#include "macro/CScriptLex.h"

#include <cstring>

#include "foundation/CScriptException.h"
#include "platform/cp932.h"

namespace Script {

namespace {

// Bytes that start a symbol run; classOfByte and CScriptSymbolState both use this set, so a byte
// classed as a symbol is always one the symbol state will read.
constexpr const char* kSymbolBytes = "=!<>+-*/\\%^@";
constexpr const char* kBracketBytes = "{}[]()";
// The message CScriptLex::nextToken raises for a class with no state, or for an empty token its
// state does not allow.
constexpr const char* kSyntaxError = "以下の箇所に文法ミスがあります";

// The c != 0 test is needed because strchr also finds the terminating null, so a zero byte would
// otherwise count as a member of every set.
bool isIn(const char* set, unsigned char c) { return c != 0 && std::strchr(set, c) != nullptr; }
bool isAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---- cursor

void CScriptContext::setSource(const std::string& text, std::int32_t firstLine) {
  text_ = text;
  // position_ 1 reads text_[0]; isEnd holds once position_ passes length_, so an empty text is at
  // its end at once.
  position_ = 1;
  count_ = 0;
  line_ = firstLine;
  length_ = static_cast<std::int32_t>(text_.size());
  multiByte_.assign(text_.size(), false);
  // Scans from the start so that a trail byte is never taken for a lead byte; after marking a lead
  // byte, the index also skips and marks its trail byte.
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (plat::cp932::charLen(text_, i) == 1) continue;
    multiByte_[i] = true;
    multiByte_[++i] = true;
  }
}

unsigned char CScriptContext::getChar() const {
  // Returns 0 past the end, and no state table contains 0, so every state's read loop stops there.
  return isEnd() ? 0 : static_cast<unsigned char>(text_[position_ - 1]);
}

void CScriptContext::advance() {
  // Stepping over a line feed raises the line, so getLine reports the line of the byte now under
  // the cursor.
  if (getChar() == '\n' && !isEnd()) ++line_;
  ++position_;
  ++count_;
}

void CScriptContext::back() {
  if (position_ <= 1) return;
  --position_;
  --count_;
  // Stepping back onto a line feed undoes the count advance added for it; at position 1 nothing
  // moves.
  if (getChar() == '\n') --line_;
}

void CScriptContext::backBy(std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) back();
}

bool CScriptContext::isMultiByte() const { return !isEnd() && multiByte_[position_ - 1]; }

// ---- states

std::string CScriptTokenState::nextToken(CScriptContext&) { return std::string(); }

void CScriptTokenState::addToTable(const char* bytes) {
  for (; *bytes; ++bytes) table_[static_cast<unsigned char>(*bytes)] = true;
}

CScriptWordState::CScriptWordState() {
  // Digits are allowed inside a word, but classOfByte sends only letters and '#', '$', '&' here,
  // so a word never starts with a digit.
  addToTable("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_$#&");
}

std::string CScriptWordState::nextToken(CScriptContext& context) {
  line_ = context.getLine();
  std::string token;
  while (!context.isEnd() && inTable(context.getChar())) {
    token += static_cast<char>(context.getChar());
    context.advance();
  }
  return token;
}

CScriptNumberState::CScriptNumberState() { addToTable("0123456789"); }

// Takes digits and at most one decimal point: for "3.14.5" it returns "3.14" and leaves the cursor
// on the second point.
std::string CScriptNumberState::nextToken(CScriptContext& context) {
  line_ = context.getLine();
  std::string token;
  bool point = false;
  while (!context.isEnd()) {
    unsigned char c = context.getChar();
    if (c == '.' && !point) {
      point = true;
    } else if (!inTable(c)) {
      break;
    }
    token += static_cast<char>(c);
    context.advance();
  }
  return token;
}

CScriptSymbolState::CScriptSymbolState()
    : accepted_{"=", "<-", "==", "!=", "<", "<=", "=<", ">", ">=", "=>", "+", "-", "*", "/", "\\", "%", "^", "@"} {
  addToTable(kSymbolBytes);
}

// Reads the whole run of symbol bytes and returns it only if it is an accepted operator; a run
// such as "=+" comes back empty, which CScriptLex::nextToken raises as a syntax error.
std::string CScriptSymbolState::nextToken(CScriptContext& context) {
  line_ = context.getLine();
  std::string token;
  while (!context.isEnd() && inTable(context.getChar())) {
    token += static_cast<char>(context.getChar());
    context.advance();
  }
  for (const std::string& run : accepted_)
    if (run == token) return token;
  return std::string();
}

// Returns the text between a bracket and its matching closer, counting nesting of the same bracket
// kind only. For "(a(b)c)" depth goes 1, 2, 1, 0 and the result is "a(b)c", with the cursor left
// after the last ')'. Bytes of a double-byte character never count as brackets.
std::string CScriptSeparatorState::nextToken(CScriptContext& context) {
  line_ = context.getLine();
  opener_ = static_cast<char>(context.getChar());
  switch (opener_) {
    case '{': closer_ = '}'; break;
    case '[': closer_ = ']'; break;
    case '(': closer_ = ')'; break;
    default: return std::string();
  }
  std::string inner;
  int depth = 1;
  for (;;) {
    context.advance();
    if (context.isEnd()) break;
    const char c = static_cast<char>(context.getChar());
    const bool single = !context.isMultiByte();
    if (c == opener_ && single) {
      ++depth;
    } else if (c == closer_ && single) {
      if (--depth == 0) {
        context.advance();
        return inner;
      }
    }
    inner += c;
  }
  throw ScriptBadTerminalException(std::string(1, opener_) + closer_ + " の括りが閉じていません", context.getLine(),
                                   "CScriptSeparatorState::nextToken()");
}

// Accepting empty lets "" lex as an empty string.
CScriptQuoteState::CScriptQuoteState(char quote) : quote_(quote) { acceptsEmpty_ = true; }

// A backslash before n becomes a line feed, and a backslash before the quote becomes the quote, by
// overwriting the backslash already stored; other backslashes stay as written.
std::string CScriptQuoteState::nextToken(CScriptContext& context) {
  line_ = context.getLine();
  std::string buffer;
  // previous is set to -1 after a double-byte byte, so its trail byte can never act as a
  // backslash.
  int previous = -1;  // none
  context.advance();
  while (!context.isEnd()) {
    const unsigned char c = context.getChar();
    const bool single = !context.isMultiByte();
    if (c == 'n' && single && previous == '\\') {
      buffer.back() = '\n';
      previous = 'n';
    } else if (c == static_cast<unsigned char>(quote_) && single) {
      if (previous != '\\') {
        context.advance();
        return buffer;
      }
      buffer.back() = quote_;
      previous = c;
    } else {
      buffer += static_cast<char>(c);
      previous = single ? c : -1;
    }
    context.advance();
  }
  throw ScriptBadTerminalException("文字列の括り字 \"\" が閉じていません", context.getLine(),
                                   "CScriptQuoteState::nextToken()");
}

CScriptWhiteSpaceState::CScriptWhiteSpaceState() { addToTable(" \t\r\n"); }

// CScriptLex::nextToken skips whitespace bytes itself and never hands them to this state.
std::string CScriptWhiteSpaceState::nextToken(CScriptContext& context) {
  line_ = context.getLine();
  while (!context.isEnd() && inTable(context.getChar()) && !context.isMultiByte()) context.advance();
  return " ";
}

CScriptCmdSeparatorState::CScriptCmdSeparatorState() { addToTable(":"); }

std::string CScriptCmdSeparatorState::nextToken(CScriptContext& context) {
  line_ = context.getLine();
  while (!context.isEnd() && context.getChar() == ':') context.advance();
  return "$$$";
}

// ---- state map

CScriptStateMap::CScriptStateMap() {
  // ctOther and ctMultiByte get no state, so find returns null for them and CScriptLex::nextToken
  // raises a syntax error.
  states_[ctWord] = std::make_unique<CScriptWordState>();
  states_[ctNumber] = std::make_unique<CScriptNumberState>();
  states_[ctSymbol] = std::make_unique<CScriptSymbolState>();
  states_[ctBracket] = std::make_unique<CScriptSeparatorState>();
  states_[ctString] = std::make_unique<CScriptQuoteState>('"');
  // One quote state reads both strings and comments; only the quote byte differs.
  states_[ctComment] = std::make_unique<CScriptQuoteState>('\'');
  states_[ctWhiteSpace] = std::make_unique<CScriptWhiteSpaceState>();
  states_[ctSentenceEnd] = std::make_unique<CScriptCmdSeparatorState>();
}

std::shared_ptr<CScriptStateMap> CScriptStateMap::getInstance() {
  static std::shared_ptr<CScriptStateMap> instance(new CScriptStateMap());
  return instance;
}

namespace {
// The class of every single byte, as classify judges it.
TCharType classOfByte(unsigned char c) {
  if (c == '"') return ctString;
  if (c == '#' || c == '$' || c == '&') return ctWord;
  if (c == '\'') return ctComment;
  if (c == ':') return ctSentenceEnd;
  if (isIn(" \t\r\n", c)) return ctWhiteSpace;
  if (isAsciiLetter(c)) return ctWord;
  if (isDigit(c)) return ctNumber;
  if (isIn(kSymbolBytes, c)) return ctSymbol;
  if (isIn(kBracketBytes, c)) return ctBracket;
  // Printable ASCII with no class of its own, such as ',' or '.', is ctOther and so a syntax error
  // outside numbers, strings, comments and bracket groups.
  if (c >= 32 && c <= 127) return ctOther;
  return ctMultiByte;
}

struct ByteClasses {
  std::array<TCharType, 256> of{};
  ByteClasses() {
    for (int c = 0; c < 256; ++c) of[c] = classOfByte(static_cast<unsigned char>(c));
  }
};
}  // namespace

TCharType classify(const CScriptContext& context) {
  // Checked first so a trail byte that falls in the ASCII range is never classed as that ASCII
  // character.
  if (context.isMultiByte()) return ctMultiByte;
  static const ByteClasses classes;
  return classes.of[context.getChar()];
}

// ---- lexer

CScriptLex::CScriptLex() : context_(std::make_unique<CScriptContext>()), states_(CScriptStateMap::getInstance()) {}

void CScriptLex::setSource(const std::string& text, std::int32_t firstLine) {
  tokenType_ = ctNone;
  tokenLine_ = 1;
  tokenLength_ = 0;
  context_->setSource(text, firstLine);
}

std::string CScriptLex::nextToken() {
  // The count covers skipped whitespace and comments too, so unread rewinds to before them.
  context_->resetCount();
  std::string token;
  CScriptTokenState* state = nullptr;
  while (!context_->isEnd()) {
    tokenLine_ = context_->getLine();
    tokenType_ = classify(*context_);
    if (tokenType_ == ctWhiteSpace) {
      context_->advance();
      continue;
    }
    state = states_->find(tokenType_);
    if (!state) throw ScriptSyntaxErrorException(kSyntaxError, tokenLine_, "CScriptLex::nextToken()");
    // Kept before the state advances, since the bracket state returns only the inner text.
    const unsigned char opener = context_->getChar();
    token = state->nextToken(*context_);
    if (tokenType_ == ctComment) {
      token.clear();
      state = nullptr;
      continue;
    }
    if (tokenType_ == ctBracket) tokenType_ = opener == '(' ? ctParenthesis : opener == '[' ? ctClosure : ctList;
    break;
  }
  // Text ending in whitespace or a comment yields the sentence end rather than an error.
  if (token.empty() && context_->isEnd()) {
    token = "$$$";
    tokenType_ = ctSentenceEnd;
  } else if (token.empty() && !(state && state->acceptsEmpty())) {
    throw ScriptSyntaxErrorException(kSyntaxError, tokenLine_, "CScriptLex::nextToken()");
  }
  tokenLength_ = context_->getCount();
  return token;
}

// back restores the line count along with the position.
void CScriptLex::unread() { context_->backBy(tokenLength_); }

}  // namespace Script
