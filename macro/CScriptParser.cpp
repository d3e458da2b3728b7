#include "macro/CScriptParser.h"

#include "foundation/CScriptException.h"
#include "macro/ScriptValues.h"

namespace Script {

namespace {
constexpr const char* kSyntaxError = "以下の箇所に文法ミスがあります";
constexpr const char* kUndefinedOperator = "未定義の演算子があります";
}  // namespace

std::unique_ptr<CScriptObject> CScriptObjectStack::pop() {
  if (items_.empty()) return nullptr;
  std::unique_ptr<CScriptObject> object = std::move(items_.back());
  items_.pop_back();
  return object;
}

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
  const CScriptObject* first = CScriptPrototype::getInstance()->prototypeFor(lexer.getTokenType(), token);
  if (!first) throw ScriptSyntaxErrorException(kSyntaxError, lexer.getLine(), "CScriptSentenceNode::parse()");
  if (first->getCategory() == categoryTerminal) return nullptr;
  lexer.unread();
  return expression_.parse(lexer);
}

void CScriptExpressionNode::reduce(int incoming, std::int32_t line) {
  while (stackPrecedence(operators_->top()->getKind()) > incoming) {
    if (operands_->size() < 2)
      throw ScriptBadTerminalException("スタックのサイズ以上に読み出そうとしました", line,
                                       "CScriptExpressionNode::parse()");
    std::unique_ptr<CScriptObject> right = operands_->pop();
    std::unique_ptr<CScriptObject> left = operands_->pop();
    std::unique_ptr<CScriptObject> op = operators_->pop();
    op->setOperands(std::move(left), std::move(right));
    operands_->push(std::move(op));
  }
}

std::unique_ptr<CScriptObject> CScriptExpressionNode::parse(CScriptLex& lexer) {
  struct StackCleaner {
    CScriptExpressionNode* node;
    ~StackCleaner() {
      node->operands_->clearAll();
      node->operators_->clearAll();
    }
  } cleaner{this};
  operands_->clearAll();
  operators_->clearAll();
  operands_->push(std::make_unique<CScriptTerminalObject>());
  operators_->push(std::make_unique<CScriptTerminalObject>());
  bool first = true;
  while (lexer.hasMoreTokens()) {
    std::unique_ptr<CScriptObject> incoming = readObject(lexer);
    if (!incoming)
      throw ScriptSyntaxErrorException(kUndefinedOperator, lexer.getLine(), "CScriptExpressionNode::parse()");
    if (first && incoming->getKind() == kindMinus) {
      incoming = readObject(lexer);
      if (!incoming || incoming->getKind() != kindNumber)
        throw ScriptSyntaxErrorException(kSyntaxError, lexer.getLine(), "CScriptExpressionNode::parse()");
      // A plain number: a copy of PI would be PI again.
      std::unique_ptr<CScriptObject> negative = makeNumber(incoming->getNumber() * -1.0);
      negative->setLine(incoming->getLine());
      incoming = std::move(negative);
    }
    first = false;
    const std::uint8_t category = incoming->getCategory();
    if (category == categoryOperand) {
      operands_->push(std::move(incoming));
      continue;
    }
    if (category == categoryFunction || category == categoryUserFunction) {
      lexer.unread();
      incoming.reset();
      CScriptFunctionNode call;
      operands_->push(call.parse(lexer));
      continue;
    }
    const int incomingValue = incomingPrecedence(incoming->getKind());
    reduce(incomingValue, lexer.getLine());
    if (stackPrecedence(operators_->top()->getKind()) < incomingValue) {
      operators_->push(std::move(incoming));
      continue;
    }
    break;  // the end of the sentence (or NULL) meets the bottom marker
  }
  return operands_->pop();
}

std::unique_ptr<CScriptObject> CScriptFunctionNode::parse(CScriptLex& lexer) {
  std::unique_ptr<CScriptObject> function;
  while (lexer.hasMoreTokens()) {
    std::unique_ptr<CScriptObject> object = readObject(lexer);
    if (!object)
      throw ScriptSyntaxErrorException(kUndefinedOperator, lexer.getLine(), "CScriptFunctionNode::parse()");
    if (!function) {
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
