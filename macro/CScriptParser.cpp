/*
 * Turns lexer tokens into object trees by operator precedence. CScriptSentenceNode looks at the
 * first token to detect an empty sentence, then passes it to CScriptExpressionNode::parseFrom.
 * parseFrom pushes operands on one stack and operators on another, and calls reduce whenever the
 * operator on top binds tighter than the incoming one. A token of precedence 0 reduces everything
 * down to the bottom markers and ends the sentence. Function keywords go through
 * CScriptFunctionNode, which stores the following closure's text as the function's value.
 */
#include "macro/CScriptParser.h"

#include "foundation/CScriptException.h"
#include "macro/ScriptValues.h"

namespace Script {

namespace {
constexpr const char* kSyntaxError = "以下の箇所に文法ミスがあります";
constexpr const char* kUndefinedOperator = "未定義の演算子があります";
}  // namespace

// An empty stack gives none; the marker's empty entry is turned into a fresh terminal object.
std::unique_ptr<CScriptObject> CScriptObjectStack::pop() {
  if (items_.empty()) return nullptr;
  std::unique_ptr<CScriptObject> object = std::move(items_.back());
  items_.pop_back();
  if (!object) object = std::make_unique<CScriptTerminalObject>();
  return object;
}

std::uint8_t CScriptObjectStack::topKind() const {
  // An empty stack gives kindMissing; both it and the marker's terminal kind have precedence 0.
  if (items_.empty()) return kindMissing;
  return items_.back() ? items_.back()->getKind() : static_cast<std::uint8_t>(kindTerminal);
}

// A higher value binds tighter; kinds that are not operators get 0.
int stackPrecedence(std::uint8_t kind) {
  switch (kind) {
    case kindAt: case kindSelect: return 16;
    case kindPower: return 14;
    case kindMultiply: case kindDivide: case kindDivideInteger: case kindQuoteInt: return 12;
    case kindPlus: case kindMinus: return 10;
    case kindEqual: case kindNotEqual: case kindLess: case kindLessOrEqual: case kindGreater:
    case kindGreaterOrEqual: return 8;
    case kindOr: case kindAnd: return 6;
    case kindIfTrue: case kindIfFalse: return 4;
    case kindAssign: case kindAssign2: case kindDo: case kindCatch: return 1;
    default: return 0;
  }
}

int incomingPrecedence(std::uint8_t kind) {
  const int stack = stackPrecedence(kind);
  if (stack == 0) return 0;
  // One below the stack value makes equal operators left-associative: in "a-b-c", '-' on the stack
  // (10) beats an incoming '-' (9), so a-b reduces first. The assignment group (stack 1, incoming
  // 2) is right-associative: in "a=b=c", b=c reduces first.
  return stack == 1 ? 2 : stack - 1;
}

CScriptParserNode::CScriptParserNode() { CScriptPrototype::getInstance(); }

std::unique_ptr<CScriptObject> CScriptParserNode::readObject(CScriptLex& lexer) {
  const std::string token = lexer.nextToken();
  return CScriptPrototype::getInstance()->create(lexer.getTokenType(), token, lexer.getLine());
}

std::unique_ptr<CScriptObject> CScriptSentenceNode::parse(CScriptLex& lexer) {
  // The first token's prototype tells an empty sentence; its object is
  // made when the expression reads it again.
  const std::string token = lexer.nextToken();
  bool variable = false;
  // Only the prototype is looked up here; parseFrom makes the object from it.
  const CScriptObject* first = CScriptPrototype::getInstance()->prototypeFor(lexer.getTokenType(), token, &variable);
  if (!first) throw ScriptSyntaxErrorException(kSyntaxError, lexer.getLine(), "CScriptSentenceNode::parse()");
  // The terminal token is consumed and no tree is made.
  if (first->getCategory() == categoryTerminal) return nullptr;
  return expression_.parseFrom(lexer, token, first, variable);
}

void CScriptExpressionNode::reduce(int incoming, std::int32_t line) {
  while (stackPrecedence(operators_->topKind()) > incoming) {
    // The count includes the bottom marker.
    if (operands_->size() < 2)
      throw ScriptBadTerminalException("スタックのサイズ以上に読み出そうとしました", line,
                                       "CScriptExpressionNode::parse()");
    // Right is popped before left because the stack gives back the last operand first. For "a+b",
    // with operands [marker,a,b] and '+' on top, this builds +(a,b) and stops at the marker.
    std::unique_ptr<CScriptObject> right = operands_->pop();
    std::unique_ptr<CScriptObject> left = operands_->pop();
    std::unique_ptr<CScriptObject> op = operators_->pop();
    op->setOperands(std::move(left), std::move(right));
    operands_->push(std::move(op));
  }
}

std::unique_ptr<CScriptObject> CScriptExpressionNode::parse(CScriptLex& lexer) {
  // With no tokens left the loop never runs, and the popped marker becomes a terminal object.
  if (!lexer.hasMoreTokens()) return parseFrom(lexer, std::string(), nullptr, false);
  const std::string token = lexer.nextToken();
  bool variable = false;
  const CScriptObject* prototype = CScriptPrototype::getInstance()->prototypeFor(lexer.getTokenType(), token, &variable);
  if (!prototype)
    throw ScriptSyntaxErrorException(kUndefinedOperator, lexer.getLine(), "CScriptExpressionNode::parse()");
  return parseFrom(lexer, token, prototype, variable);
}

std::unique_ptr<CScriptObject> CScriptExpressionNode::parseFrom(CScriptLex& lexer, const std::string& firstToken,
                                                                const CScriptObject* firstPrototype,
                                                                bool firstVariable) {
  // The stacks are reused for every sentence, so the cleaner clears both on any exit, including a
  // throw, and frees whatever a sentence left behind.
  struct StackCleaner {
    CScriptExpressionNode* node;
    ~StackCleaner() {
      node->operands_->clearAll();
      node->operators_->clearAll();
    }
  } cleaner{this};
  operands_->clearAll();
  operators_->clearAll();
  operands_->pushMarker();
  operators_->pushMarker();
  CScriptPrototype& registry = *CScriptPrototype::getInstance();
  // The token read and its prototype; its object is made only when it
  // goes on a stack (the one that ends the sentence is never kept).
  std::string token = firstToken;
  const CScriptObject* prototype = firstPrototype;
  bool variable = firstVariable;
  bool first = true;
  while (prototype || lexer.hasMoreTokens()) {
    if (!prototype) {
      token = lexer.nextToken();
      prototype = registry.prototypeFor(lexer.getTokenType(), token, &variable);
      if (!prototype)
        throw ScriptSyntaxErrorException(kUndefinedOperator, lexer.getLine(), "CScriptExpressionNode::parse()");
    }
    const CScriptObject* made = prototype;
    std::unique_ptr<CScriptObject> incoming;
    // A minus is folded into a negative number only as the sentence's first token, and only before
    // a number: "-3+1" pushes -3, while "-x" is a syntax error. A minus after an operator is
    // treated as the binary operator.
    if (first && prototype->getKind() == kindMinus) {
      incoming = readObject(lexer);
      if (!incoming || incoming->getKind() != kindNumber)
        throw ScriptSyntaxErrorException(kSyntaxError, lexer.getLine(), "CScriptExpressionNode::parse()");
      // A plain number: a copy of PI would be PI again.
      std::unique_ptr<CScriptObject> negative = makeNumber(incoming->getNumber() * -1.0);
      negative->setLine(incoming->getLine());
      incoming = std::move(negative);
      prototype = incoming.get();
    }
    first = false;
    const std::uint8_t category = prototype->getCategory();
    const std::uint8_t kind = prototype->getKind();
    // Cleared, so the next pass reads a new token.
    prototype = nullptr;
    if (category == categoryOperand) {
      if (!incoming) incoming = registry.createFrom(*made, variable, lexer.getTokenType(), token, lexer.getLine());
      operands_->push(std::move(incoming));
      continue;
    }
    if (category == categoryFunction || category == categoryUserFunction) {
      // Unread, so the function node reads the keyword again itself.
      lexer.unread();
      CScriptFunctionNode call;
      operands_->push(call.parse(lexer));
      continue;
    }
    const int incomingValue = incomingPrecedence(kind);
    reduce(incomingValue, lexer.getLine());
    // No operator's stack value equals another's incoming value, so only an incoming kind of
    // precedence 0 reaches the break, and its token is never made.
    if (stackPrecedence(operators_->topKind()) < incomingValue) {
      if (!incoming) incoming = registry.createFrom(*made, variable, lexer.getTokenType(), token, lexer.getLine());
      operators_->push(std::move(incoming));
      continue;
    }
    break;  // the end of the sentence (or NULL) meets the bottom marker
  }
  // Only the top operand is returned; the cleaner frees anything left on either stack.
  return operands_->pop();
}

std::unique_ptr<CScriptObject> CScriptFunctionNode::parse(CScriptLex& lexer) {
  std::unique_ptr<CScriptObject> function;
  while (lexer.hasMoreTokens()) {
    std::unique_ptr<CScriptObject> object = readObject(lexer);
    if (!object)
      throw ScriptSyntaxErrorException(kUndefinedOperator, lexer.getLine(), "CScriptFunctionNode::parse()");
    if (!function) {
      // The first object must be a function keyword, and the next object must be a closure, whose
      // text becomes the function's value. Running out of tokens is a syntax error.
      const std::uint8_t category = object->getCategory();
      if (category != categoryFunction && category != categoryUserFunction)
        throw ScriptSyntaxErrorException(kSyntaxError, lexer.getLine(), "CScriptFunctionNode::parse()");
      function = std::move(object);
      continue;
    }
    if (object->getKind() != kindClosure)
      throw ScriptSyntaxErrorException(kSyntaxError, lexer.getLine(), "CScriptFunctionNode::parse()");
    function->setValue(object->getValue());
    return function;
  }
  throw ScriptSyntaxErrorException(kSyntaxError, lexer.getLine(), "CScriptFunctionNode::parse()");
}

}  // namespace Script
