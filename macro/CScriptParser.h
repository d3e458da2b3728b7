#pragma once
// The parser: one sentence at a time into a tree of macro objects, by
// operator precedence with two stacks. Bracket groups stay text until they
// run; a function call is its keyword followed by a square-bracket group.
#include <memory>
#include <vector>

#include "macro/CScriptLex.h"
#include "macro/CScriptObject.h"
#include "macro/CScriptPrototype.h"

namespace Script {

// A stack that owns the objects on it until they are popped.
class CScriptObjectStack {
 public:
  CScriptObjectStack() = default;
  CScriptObjectStack(const CScriptObjectStack&) = delete;
  CScriptObjectStack& operator=(const CScriptObjectStack&) = delete;
  void push(std::unique_ptr<CScriptObject> object) { items_.push_back(std::move(object)); }
  // The bottom marker: a terminal object, made only when it is popped.
  void pushMarker() { items_.emplace_back(); }
  std::unique_ptr<CScriptObject> pop();
  // The kind on top (the marker's: terminal).
  std::uint8_t topKind() const;
  std::size_t size() const { return items_.size(); }
  void clearAll() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<CScriptObject>> items_;
};

// Precedence of a kind: the value of an operator on top of the operator
// stack, and of the object just read.
int stackPrecedence(std::uint8_t kind);
int incomingPrecedence(std::uint8_t kind);

// Every node makes sure the keyword registry exists.
class CScriptParserNode {
 public:
  CScriptParserNode();
  virtual ~CScriptParserNode() = default;
  virtual std::unique_ptr<CScriptObject> parse(CScriptLex& lexer) = 0;
  // The object for the next token, or none for a token that is no key and
  // no word.
  std::unique_ptr<CScriptObject> readObject(CScriptLex& lexer);
};

class CScriptExpressionNode : public CScriptParserNode {
 public:
  std::unique_ptr<CScriptObject> parse(CScriptLex& lexer) override;
  // The same, the sentence's first token already read (its prototype
  // given, and whether it is a variable's).
  std::unique_ptr<CScriptObject> parseFrom(CScriptLex& lexer, const std::string& token, const CScriptObject* prototype,
                                           bool variable);

 private:
  void reduce(int incoming, std::int32_t line);
  std::unique_ptr<CScriptObjectStack> operands_ = std::make_unique<CScriptObjectStack>();
  std::unique_ptr<CScriptObjectStack> operators_ = std::make_unique<CScriptObjectStack>();
};

class CScriptSentenceNode : public CScriptParserNode {
 public:
  // The root of the next sentence, or none for an empty sentence.
  std::unique_ptr<CScriptObject> parse(CScriptLex& lexer) override;

 private:
  // One for every sentence of a text: its stacks keep their room.
  CScriptExpressionNode expression_;
};

class CScriptFunctionNode : public CScriptParserNode {
 public:
  // The function object, holding its argument text.
  std::unique_ptr<CScriptObject> parse(CScriptLex& lexer) override;
};

}  // namespace Script
