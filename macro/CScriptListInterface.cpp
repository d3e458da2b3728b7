#include "macro/CScriptListInterface.h"

#include <cmath>

#include "foundation/CScriptException.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"
#include "macro/private/PooledFirstRun.h"
#include "macro/private/ScriptParseCache.h"
#include "platform/numtext.h"

namespace Script {

// ---- the common mechanism

CScriptListInterface::CScriptListInterface() = default;
CScriptListInterface::CScriptListInterface(const CScriptListInterface& other)
    : CScriptObject(other), parseHint_(other.parseHint_) {}
CScriptListInterface::~CScriptListInterface() = default;


void CScriptListInterface::assign(CScriptObject& other) {
  if (&other == this) return;
  CScriptObject::assign(other);
  if (auto* list = dynamic_cast<CScriptListInterface*>(&other)) setValueText(list->valueText());
}

void CScriptListInterface::prepare() {
  createOwnList();
  for (std::size_t i = 0; i < elements_.size(); ++i) elements_[i]->prepare();
  CScriptObject::prepare();
}

void CScriptListInterface::createList(const std::string& text) {
  if (!elements_.empty() && parsedText_ && text == *parsedText_) return;
  if (running_ > 0)
    throw ScriptRuntimeErrorException("実行中のブロックを解析し直すことはできません", getLine(),
                                      "CScriptListInterface::createList()");
  clearList();
  detail::ParsedTexts::Entry* shared = detail::ParsedTexts::find(text, getLine(), &parseHint_);
  if (shared && !shared->elements.empty()) {
    detail::ParsedTexts::copy(*shared, elements_);
    parsedText_ = shared->text;
    return;
  }
  if (!elementLexer_) elementLexer_ = std::make_unique<CScriptLex>();
  if (!elementParser_) elementParser_ = std::make_unique<CScriptSentenceNode>();
  elementLexer_->setSource(text + ":", getLine());
  while (elementLexer_->hasMoreTokens()) {
    std::unique_ptr<CScriptObject> element = elementParser_->parse(*elementLexer_);
    if (!element)
      throw ScriptSyntaxErrorException("以下の箇所に文法ミスがあります", elementLexer_->getLine(),
                                       "CScriptListInterface::createList()");
    elements_.push_back(std::move(element));
  }
  if (shared) detail::ParsedTexts::parsed(*shared, elements_);
  parsedText_ = shared ? shared->text : std::make_shared<const std::string>(text);
}

namespace {
VT_GROUP_RUN_INLINE bool keepPlainInPlace(CScriptObject& held, const CScriptObject& last) {
  return takePlainValueInPlace(held, last);
}
}  // namespace

void CScriptListInterface::createOwnListFromText() {
  if (pooled_) {
    if (takePooledFirstRun() || detail::BodyPools::firstRun(*this)) return;
  }
  createList(valueText());
  ownTextParsed_ = true;
  noteText();
}

void CScriptListInterface::clearList() {
  elements_.clear();
  ownTextParsed_ = false;
}

void CScriptListInterface::rememberParse() { detail::ParsedTexts::find(valueText(), getLine(), &parseHint_); }

detail::ParsedEntry* CScriptListInterface::sharedParse() {
  return detail::ParsedTexts::find(valueText(), getLine(), &parseHint_);
}

std::string CScriptListInterface::elementFormulas() {
  createOwnList();
  CScriptDepthGuard guard(getLine(), "CScriptListInterface::getFormula()", CScriptDepthGuard::Level::group);
  std::string text;
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    if (i > 0) text += ":";
    text += elements_[i]->getFormula();
  }
  return text;
}

template <CScriptListInterface::Outcome outcome>
CScriptObject* CScriptListInterface::runElements(const char* location) {
  if (!(ownTextParsed_ && !textChanged() && !elements_.empty()) && !(pooled_ && takePooledFirstRun()))
    createOwnListFromText();
  CScriptDepthGuard guard(getLine(), location, CScriptDepthGuard::Level::group);
  struct Running {
    int& count;
    explicit Running(int& c) : count(c) { ++count; }
    ~Running() { --count; }
  } running(running_);
  // The position is this call's own: a nested run of the same object (a
  // block that evaluates its own variable) keeps a position of its own.
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    elements_[i]->exec();
    if (i + 1 == elements_.size()) {
      CScriptObject* last = elements_[i]->getResult();
      if constexpr (outcome != Outcome::kept) {
        if (last && last->hasPlainText()) return last;
        if (outcome == Outcome::ignored && last && last->getKind() == kindVariable &&
            static_cast<CScriptVariableObject*>(last)->holdsPlainValue())
          return last;
      }
      // Mostly a number or truth value into the one kept from the last run
      // (a plain value asked for otherwise is handed out above).
      if constexpr (outcome == Outcome::kept) {
        CScriptObject* held = last ? heldResultIfMade() : nullptr;
        if (held && keepPlainInPlace(*held, *last)) return held;
      }
      keepOutcome(last);
    }
  }
  return heldResult();
}

template CScriptObject* CScriptListInterface::runElements<CScriptListInterface::Outcome::kept>(const char*);
template CScriptObject* CScriptListInterface::runElements<CScriptListInterface::Outcome::used>(const char*);
template CScriptObject* CScriptListInterface::runElements<CScriptListInterface::Outcome::ignored>(const char*);

void CScriptListInterface::keepOutcome(CScriptObject* last) {
  CScriptObject* held = heldResultIfMade();
  if (!last || !held || !takeValueInPlace(*held, *last))
    setResult(last ? cloneValue(*last) : std::make_unique<CScriptNullObject>());
}

CScriptLex& CScriptListInterface::argumentLexer() {
  if (!argumentLexer_) argumentLexer_ = std::make_unique<CScriptLex>();
  return *argumentLexer_;
}

// ---- list

CScriptListObject::CScriptListObject() {
  static detail::SharedText* const kName = classText("{LIST}");
  useClassName(kName);
  setKind(kindList);
  setCategory(categoryOperand);
  setNullResult();
}
CScriptListObject::CScriptListObject(const CScriptListObject& other) : CScriptListInterface(other) {
  setNullResult();
}
std::unique_ptr<CScriptObject> CScriptListObject::clone() const { return std::make_unique<CScriptListObject>(*this); }

CScriptObject* CScriptListObject::exec() {
  createOwnList();
  return this;
}

CScriptObject* CScriptListObject::getValueObject(CScriptObject* key) {
  auto invalid = [this]() {
    return ScriptRuntimeErrorException("不正な値が代入されました", getLine(),
                                       "CScriptListObject::getValueObject(CScriptObject*)");
  };
  if (!key) throw invalid();
  switch (key->getKind()) {
    case kindNumber:
    case kindBool: {
      const double position = std::trunc(key->getNumber());
      if (position < 1 || position > static_cast<double>(getCount())) return heldResult();
      return getElement(static_cast<std::size_t>(position) - 1);
    }
    case kindString:
      for (std::size_t i = 0; i < getCount(); ++i) {
        // A bare variable names itself; an assignment yields its variable.
        CScriptObject* element = getElement(i);
        CScriptObject* variable = element->getKind() == kindVariable ? element : element->getResult();
        if (kindOf(variable) == kindVariable && variable->getName() == key->getValue()) return element;
      }
      return heldResult();
    case kindNull:
      return heldResult();
    default:
      throw invalid();
  }
}

void CScriptListObject::writeElement(std::size_t index, CScriptObject* value) {
  if (index < 1 || index > getCount()) return;
  CScriptObject* element = getElement(index - 1);
  if (element->getKind() == kindVariable) element->write(value);
}

// ---- closure

CScriptClosureObject::CScriptClosureObject() {
  static detail::SharedText* const kName = classText("[CLOSURE]");
  useClassName(kName);
  setKind(kindClosure);
  setCategory(categoryOperand);
  setNullResult();
}
CScriptClosureObject::CScriptClosureObject(const CScriptClosureObject& other) : CScriptListInterface(other) {
  setNullResult();
}
std::unique_ptr<CScriptObject> CScriptClosureObject::clone() const {
  return std::make_unique<CScriptClosureObject>(*this);
}
CScriptObject* CScriptClosureObject::exec() { return execElements("CScriptClosureObject::exec()"); }

// ---- parenthesis

CScriptParenthesisObject::CScriptParenthesisObject() {
  static detail::SharedText* const kName = classText("(PARENTHESIS)");
  useClassName(kName);
  setKind(kindParenthesis);
  setCategory(categoryOperand);
  setNullResult();
}
CScriptParenthesisObject::CScriptParenthesisObject(const CScriptParenthesisObject& other)
    : CScriptListInterface(other) {
  setNullResult();
}
std::unique_ptr<CScriptObject> CScriptParenthesisObject::clone() const {
  return std::make_unique<CScriptParenthesisObject>(*this);
}
CScriptObject* CScriptParenthesisObject::exec() { return execElements("CScriptParenthesisObject::exec()"); }

// ---- function base

CScriptFunctionObject::CScriptFunctionObject() {
  setKind(kindFunction);
  setCategory(categoryFunction);
  setNullResult();
}

CScriptFunctionObject::CScriptFunctionObject(const CScriptFunctionObject& other) : CScriptListInterface(other) {
  setKind(kindFunction);
  setCategory(other.getCategory() == categoryUserFunction ? categoryUserFunction : categoryFunction);
  setNullResult();
}

void CScriptFunctionObject::setValue(const std::string& text) {
  // A bracket group's token is its inner text; a text that does not lex
  // is kept whole.
  CScriptLex& lexer = argumentLexer();
  std::string token;
  try {
    lexer.setSource(text, 1);
    if (lexer.hasMoreTokens()) token = lexer.nextToken();
    if (lexer.getTokenType() == ctSentenceEnd) token.clear();
  } catch (const CScriptException&) {
    token.clear();
  }
  setValueText(token.empty() ? text : token);
}

void CScriptFunctionObject::setValue(double value) { setValue(plat::floatToStr(value)); }
void CScriptFunctionObject::setValue(long value) { setValue(plat::intToStr(value)); }
void CScriptFunctionObject::setValue(int value) { setValue(plat::intToStr(value)); }

CScriptObject* CScriptFunctionObject::replaceResult(std::unique_ptr<CScriptObject> result) {
  setResult(std::move(result));
  return heldResult();
}

void CScriptFunctionObject::requireArgumentCount(std::size_t count, const std::string& location) {
  if (getCount() != count) throw ScriptRuntimeErrorException("関数への引数の数が合いません", getLine(), location);
}

}  // namespace Script
