#include "macro/CScriptListInterface.h"

#include <cmath>

#include "foundation/CScriptException.h"
#include "macro/CScriptLex.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"
#include "macro/private/ScriptOpSupport.h"
#include "platform/numtext.h"

namespace Script {

// ---- the common mechanism

void CScriptListInterface::assign(CScriptObject& other) {
  if (&other == this) return;
  CScriptObject::assign(other);
  code_ = copied_ = nullptr;
  if (auto* list = dynamic_cast<CScriptListInterface*>(&other)) setValueText(list->valueText());
}

void CScriptListInterface::setValue(const std::string& text) {
  treeChanged();
  code_ = copied_ = nullptr;
  setValueText(text);
}

void CScriptListInterface::prepare() {
  CScriptState& elements = elementsIn(ownState());
  for (std::size_t i = 0; i < countIn(elements); ++i) elementIn(elements, i)->prepare();
  CScriptObject::prepare();
}

CScriptState& CScriptListInterface::makeElements(CScriptState& state, CScriptSlot& slot) {
  // A record made new serves again with its parse (its group's text does not change under it).
  if (slot.inner) {
    const std::uint64_t names = localScopeNames();
    slot.inner->parse()->replay(slot.inner->known != slot.inner->sharedParse() && state.localNames != 0 &&
                                state.localNames == names);
    slot.inner->replayDone();
    slot.inner->localNames = names;
    return *slot.inner;
  }
  CScriptParseRef parse = parseOfText();
  // A text that does not parse keeps no record: the next run tries again.
  parse->replay();
  const CScriptParseRef& around = state.known ? state.known : state.sharedParse();
  CScriptParseRef known = around && parse->localsAmong(*around) ? around : parse;
  slot.inner = std::make_unique<CScriptState>(std::move(parse), state.onceFor(*this));
  slot.inner->known = std::move(known);
  slot.inner->localNames = localScopeNames();
  return *slot.inner;
}

CScriptParseRef CScriptListInterface::copyParse() {
  // The group's own parse (or its original's) is a copy's while the registry is the one it was made under.
  const CScriptParseRef& kept = code_ ? code_ : copied_;
  const bool own = kept && kept->generation() == CScriptPrototype::generation();
  CScriptParseRef parse = own ? kept : CScriptParse::of(valueText(), getLine());
  parse->replay();
  return parse;
}

void CScriptListInterface::runCopy(const char* location) {
  CScriptState elements(copyParse(), true);
  CScriptDepthGuard guard(getLine(), location, CScriptDepthGuard::Level::group);
  const CScriptParse& parse = *elements.parse();
  for (std::size_t i = 0; i < parse.size(); ++i) parse.runElement(i, elements);
}

std::string CScriptListInterface::elementFormulas(CScriptState& state) {
  CScriptDepthGuard guard(getLine(), "CScriptListInterface::getFormula()", CScriptDepthGuard::Level::group);
  std::string text;
  if (isFrozen()) {
    // Part of a shared parse: no record to hold the elements, and the
    // formula does not need one.
    CScriptParseRef parse = parseOfText();
    for (std::size_t i = 0; i < parse->size(); ++i) {
      if (i > 0) text += ":";
      text += parse->element(i)->formulaIn(CScriptState::empty());
    }
    return text;
  }
  CScriptState& elements = elementsIn(state);
  for (std::size_t i = 0; i < countIn(elements); ++i) {
    if (i > 0) text += ":";
    text += elementIn(elements, i)->formulaIn(elements);
  }
  return text;
}

CScriptObject* CScriptListInterface::runElements(CScriptState& state, const char* location, Outcome outcome) {
  const CScriptElements group = groupIn(state);
  CScriptDepthGuard guard(getLine(), location, CScriptDepthGuard::Level::group);
  CScriptState& elements = group.record;
  const CScriptParse& parse = group.code;
  const std::size_t count = parse.size();
  CScriptObject* last = nullptr;
  if (count > 0) {
    for (std::size_t i = 0; i + 1 < count; ++i) parse.runElement(i, elements);
    CScriptObject* element = parse.element(count - 1);
    CScriptObject* result = parse.runElement(count - 1, elements);
    if (outcome == Outcome::ignored) return nullptr;
    last = element->runGivesResult() ? result : element->resultIn(elements);
  }
  if (outcome == Outcome::used) return last;
  if (outcome == Outcome::ignored) return nullptr;
  std::unique_ptr<CScriptObject>& held = state.slot(this->slot()).written();
  keepCopyOrNull(held, last);
  return held.get();
}

// ---- list

CScriptListObject::CScriptListObject() {
  setRunGivesResult();
  setName("{LIST}");
  setKind(kindList);
  setCategory(categoryOperand);
}
std::unique_ptr<CScriptObject> CScriptListObject::clone() const { return std::make_unique<CScriptListObject>(*this); }

CScriptObject* CScriptListObject::run(CScriptState& state) {
  elementsIn(state);
  return this;
}

void CScriptListObject::invalidKey() const {
  throw ScriptRuntimeErrorException("不正な値が代入されました", getLine(),
                                    "CScriptListObject::getValueObject(CScriptObject*)");
}

std::size_t CScriptListObject::elementNamed(CScriptState& elements, const std::string& name) {
  for (std::size_t i = 0; i < countIn(elements); ++i) {
    // A bare variable names itself; an assignment yields its variable.
    CScriptObject* element = elementIn(elements, i);
    CScriptObject* variable = element->getKind() == kindVariable ? element : element->resultIn(elements);
    if (kindOf(variable) == kindVariable && variable->getName() == name) return i;
  }
  return kNone;
}

CScriptObject* CScriptListObject::getValueObject(CScriptObject* key) {
  CScriptState& own = ownState();
  CScriptState& elements = elementsIn(own);
  const std::size_t found = findElement(*elements.parse(), key, [&]() -> CScriptState& { return elements; });
  return found != kNone ? elementIn(elements, found) : heldIn(own);
}

void CScriptListObject::writeElement(CScriptState& elements, std::size_t index, CScriptObject* value) {
  if (index < 1 || index > countIn(elements)) return;
  CScriptObject* element = elementIn(elements, index - 1);
  if (element->getKind() == kindVariable) element->writeIn(elements, value);
}

// ---- closure

CScriptClosureObject::CScriptClosureObject() {
  setName("[CLOSURE]");
  setKind(kindClosure);
  setCategory(categoryOperand);
}
std::unique_ptr<CScriptObject> CScriptClosureObject::clone() const {
  return std::make_unique<CScriptClosureObject>(*this);
}
CScriptObject* CScriptClosureObject::run(CScriptState& state) {
  return runElements(state, "CScriptClosureObject::exec()", Outcome::kept);
}

// ---- parenthesis

CScriptParenthesisObject::CScriptParenthesisObject() {
  setRunGivesResult();
  setName("(PARENTHESIS)");
  setKind(kindParenthesis);
  setCategory(categoryOperand);
}
std::unique_ptr<CScriptObject> CScriptParenthesisObject::clone() const {
  return std::make_unique<CScriptParenthesisObject>(*this);
}
CScriptObject* CScriptParenthesisObject::run(CScriptState& state) {
  return runElements(state, "CScriptParenthesisObject::exec()", Outcome::kept);
}

// ---- a function's run

CScriptCall::CScriptCall(CScriptFunctionObject& function, CScriptState& state)
    : function_(function), state_(state), slot_(state.slot(function.slot())) {}

std::int32_t CScriptCall::line() const { return function_.getLine(); }

CScriptCall::Argument CScriptCall::evaluate(std::size_t index) {
  Argument v;
  if (CScriptObject* result = run(index)) {
    v.kind = result->getKind();
    v.category = result->getCategory();
    v.text = result->getValue();
    v.number = result->getNumber();
  }
  return v;
}

double CScriptCall::evaluateNumber(std::size_t index, const char* location) {
  CScriptObject* result = run(index);
  if (kindOf(result) != kindNumber) raise(detail::kNotNumber, location);
  return result->getNumber();
}

void CScriptCall::requireCount(bool ok, const char* location) {
  if (!ok) raise(detail::kArgumentCount, location);
}

void CScriptCall::raise(const std::string& message, const char* location) {
  throw ScriptRuntimeErrorException(message, line(), location);
}

CScriptObject* CScriptCall::held() { return function_.heldIn(state_); }

CScriptObject* CScriptCall::replaceResult(std::unique_ptr<CScriptObject> result) {
  std::unique_ptr<CScriptObject>& held = slot_.written();
  held = std::move(result);
  return held.get();
}

CScriptObject* CScriptCall::keepResult(CScriptObject* value) {
  std::unique_ptr<CScriptObject>& held = slot_.written();
  if (value && held && copiesInPlace(*held, *value))
    held->takeValueOf(*value);
  else
    keepCopyOrNull(held, value);
  return held.get();
}

CScriptObject* CScriptCall::numberResult(double value) {
  // Written before the old result goes, so a refused number changes nothing.
  auto result = std::make_unique<CScriptNumberObject>();
  result->setValue(value);
  return replaceResult(std::move(result));
}

CScriptObject* CScriptCall::integerResult(std::int64_t value) {
  auto result = std::make_unique<CScriptNumberObject>();
  detail::writeInteger(*result, value);
  return replaceResult(std::move(result));
}

CScriptObject* CScriptCall::textResult(std::string text) {
  auto result = std::make_unique<CScriptStringObject>();
  result->takeText(std::move(text));
  return replaceResult(std::move(result));
}
CScriptObject* CScriptCall::boolResult(bool value) { return replaceResult(makeBool(value)); }
CScriptObject* CScriptCall::nullResult() { return replaceResult(std::make_unique<CScriptNullObject>()); }

// ---- function base

CScriptFunctionObject::CScriptFunctionObject() {
  setKind(kindFunction);
  setCategory(categoryFunction);
}

CScriptFunctionObject::CScriptFunctionObject(const CScriptFunctionObject& other) : CScriptListInterface(other) {
  setKind(kindFunction);
  setCategory(other.getCategory() == categoryUserFunction ? categoryUserFunction : categoryFunction);
}

void CScriptFunctionObject::setValue(const std::string& text) {
  // A bracket group's token is its inner text; a text that does not lex
  // is kept whole.
  CScriptLex lexer;
  std::string token;
  try {
    lexer.setSource(text, 1);
    if (lexer.hasMoreTokens()) token = lexer.nextToken();
    if (lexer.getTokenType() == ctSentenceEnd) token.clear();
  } catch (const CScriptException&) {
    token.clear();
  }
  CScriptListInterface::setValue(token.empty() ? text : token);
}

void CScriptListInterface::setValue(double value) { setValue(plat::floatToStr(value)); }
void CScriptListInterface::setValue(long value) { setValue(plat::intToStr(value)); }
void CScriptListInterface::setValue(int value) { setValue(plat::intToStr(value)); }

CScriptObject* CScriptFunctionObject::run(CScriptState& state) {
  CScriptCall c(*this, state);
  return call(c);
}

void CScriptFunctionObject::writeIn(CScriptState& state, CScriptObject* value) {
  CScriptCall c(*this, state);
  assigned(c, value);
}

CScriptObject* CScriptFunctionObject::call(CScriptCall& c) { return c.held(); }
void CScriptFunctionObject::assigned(CScriptCall&, CScriptObject*) {}

}  // namespace Script
