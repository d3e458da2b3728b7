#pragma once
// The lexer: a cursor over a CP932 macro text and a small state machine
// that reads one token per call. Double-byte characters are recognised so
// that their second byte is never taken for an ASCII symbol; they are
// allowed only inside strings and comments.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Script {

// Character classes of a byte and types of a token.
enum TCharType : std::uint8_t {
  ctNone = 0,
  ctWord = 1,
  ctNumber = 2,
  ctSymbol = 3,
  ctList = 6,
  ctClosure = 7,
  ctParenthesis = 8,
  ctBracket = 9,
  ctOther = 10,
  ctString = 11,
  ctComment = 12,
  ctWhiteSpace = 13,
  ctSentenceEnd = 14,
  ctMultiByte = 15,
};

// The cursor. Positions are 1-based; line feeds advanced over are counted.
class CScriptContext {
 public:
  void setSource(const std::string& text, std::int32_t firstLine = 1);
  unsigned char getChar() const;
  bool isEnd() const { return position_ > length_; }
  void advance();
  void back();
  void backBy(std::int32_t n);
  // Whether the current byte belongs to a double-byte character.
  bool isMultiByte() const;
  std::int32_t getLine() const { return line_; }
  std::int32_t getCount() const { return count_; }
  void resetCount() { count_ = 0; }

 private:
  std::string text_;
  std::int32_t position_ = 1;
  std::int32_t count_ = 0;
  std::int32_t line_ = 1;
  std::int32_t length_ = 0;
  // Per byte: part of a double-byte character, judged from the text's start.
  std::vector<bool> multiByte_;
};

class CScriptTokenState {
 public:
  virtual ~CScriptTokenState() = default;
  virtual std::string nextToken(CScriptContext& context);
  bool acceptsEmpty() const { return acceptsEmpty_; }
  std::int32_t getLine() const { return line_; }

 protected:
  bool inTable(unsigned char c) const { return table_[c]; }
  void addToTable(const char* bytes);

  std::array<bool, 256> table_{};
  bool acceptsEmpty_ = false;
  std::int32_t line_ = 0;
};

class CScriptWordState : public CScriptTokenState {
 public:
  CScriptWordState();
  std::string nextToken(CScriptContext& context) override;
};

class CScriptNumberState : public CScriptTokenState {
 public:
  CScriptNumberState();
  std::string nextToken(CScriptContext& context) override;
};

class CScriptSymbolState : public CScriptTokenState {
 public:
  CScriptSymbolState();
  std::string nextToken(CScriptContext& context) override;

 private:
  std::vector<std::string> accepted_;
};

class CScriptSeparatorState : public CScriptTokenState {
 public:
  std::string nextToken(CScriptContext& context) override;

 private:
  char opener_ = 0;
  char closer_ = 0;
};

class CScriptQuoteState : public CScriptTokenState {
 public:
  explicit CScriptQuoteState(char quote);
  std::string nextToken(CScriptContext& context) override;

 private:
  char quote_;
};

class CScriptWhiteSpaceState : public CScriptTokenState {
 public:
  CScriptWhiteSpaceState();
  std::string nextToken(CScriptContext& context) override;
};

class CScriptCmdSeparatorState : public CScriptTokenState {
 public:
  CScriptCmdSeparatorState();
  std::string nextToken(CScriptContext& context) override;
};

// The states by character class, built once per process.
class CScriptStateMap {
 public:
  static std::shared_ptr<CScriptStateMap> getInstance();
  CScriptTokenState* find(TCharType type) const { return type < states_.size() ? states_[type].get() : nullptr; }

 private:
  CScriptStateMap();
  std::array<std::unique_ptr<CScriptTokenState>, 16> states_;
};

// The class of a byte at the cursor.
TCharType classify(const CScriptContext& context);

class CScriptLex {
 public:
  CScriptLex();
  void setSource(const std::string& text, std::int32_t firstLine = 1);
  std::string nextToken();
  bool hasMoreTokens() const { return !context_->isEnd(); }
  std::int32_t getLine() const { return tokenLine_; }
  TCharType getTokenType() const { return tokenType_; }
  void unread();

 private:
  std::unique_ptr<CScriptContext> context_;
  std::shared_ptr<CScriptStateMap> states_;
  TCharType tokenType_ = ctNone;
  std::int32_t tokenLine_ = 1;
  std::int32_t tokenLength_ = 0;
};

}  // namespace Script
