/*
 * Holds the shared machinery of bracket groups (list, closure, parenthesis) and of function calls.
 * A group's text becomes a CScriptParse, and running it needs a record (CScriptState) kept in the
 * group's slot of the enclosing state: makeElements, standingElements and copyElements choose the
 * parse and decide whether an existing inner record can serve again, then newElements installs it.
 * runElements runs each element of the parse against that record and, by Outcome, returns the last
 * result, nothing, or a copy kept in the slot. CScriptCall wraps one run of a function object,
 * evaluating its arguments and writing its result into the call site's slot.
 */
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
  // Assigning a group to itself would drop its parses for nothing, so it returns first.
  if (&other == this) return;
  CScriptObject::assign(other);
  dropParses();
  // The text is taken only from another group; any other object passes on only what the base class
  // copies.
  if (auto* list = dynamic_cast<CScriptListInterface*>(&other)) setValueText(list->valueText());
}

void CScriptListInterface::setValue(const std::string& text) {
  // While a parse is recording, the change is noted first; parses of the old text are dropped
  // before the new text is stored.
  if (CScriptParse::recording()) CScriptParse::recordGroup();
  treeChanged();
  dropParses();
  setValueText(text);
}

void CScriptListInterface::clear() {
  CScriptObject::clear();
  dropParses();
}

void CScriptListInterface::prepare() {
  CScriptState& elements = elementsIn(ownState());
  for (std::size_t i = 0; i < countIn(elements); ++i) elementIn(elements, i)->prepare();
  CScriptObject::prepare();
}

void CScriptListInterface::dropMadeParses() {
  code_.reset();
  // Ends the nested hold and then constructs an empty copied parse reference in place, leaving
  // nothing made from the old text.
  nested_.~CScriptNestedHold();
  new (&copied_) CScriptParseRef();
}

const CScriptParseRef& CScriptListInterface::makeOwnParse() {
  // A copied parse is used only if it was made under the current prototype generation; otherwise
  // the text is parsed anew.
  const bool original = copied_ && copied_->generation() == CScriptPrototype::generation();
  CScriptParseRef parse = original ? copied_ : CScriptParse::of(valueText(), getLine());
  // A text that does not parse raises here and keeps nothing.
  parse->replay();
  // After this, only code_ and an empty nested hold remain.
  copied_.~CScriptParseRef();
  new (&nested_) CScriptNestedHold();
  code_ = std::move(parse);
  return code_;
}

const CScriptNestedHold& CScriptListInterface::makeNestedCode() {
  // Each call replaces any earlier nested code with a fresh one.
  nested_ = std::__make_shared<CScriptNestedCode, __gnu_cxx::_S_single>();
  return nested_;
}

CScriptParseRef CScriptListInterface::makeCopyParse(const CScriptParse* around, CScriptNestedCode* code) const {
  // Inside an enclosing parse the group's parse comes from it by this object's slot; otherwise the
  // text is parsed alone.
  CScriptParseRef parse =
      around ? around->groupParse(slot(), valueText(), getLine()) : CScriptParse::of(valueText(), getLine());
  parse->replay();
  // Stored in the node so later runs through the same nested code find this parse.
  if (code) code->parse = parse;
  return parse;
}

inline CScriptState& CScriptListInterface::newElements(CScriptState& state, CScriptSlot& slot, CScriptParseRef parse) {
  const bool once = state.onceFor(*this);
  // Only a record that runs once is made new to serve again (in a call
  // frame): what a replay may skip then is worked out for it alone.
  const CScriptParseRef& around = state.known ? state.known : state.sharedParse();
  // known is passed on only when this record runs once and the parse's locals are among the
  // enclosing parse's; otherwise it is cleared so a reused record drops the old one.
  const bool among = once && around && parse->localsAmong(*around);
  CScriptState* inner = slot.inner.get();
  // A record made new takes the parse in place (its slots serve again).
  if (inner && inner->once == once) {
    inner->makeNewFor(std::move(parse));
    inner->replayDone();
  } else {
    slot.inner = std::make_unique<CScriptState>(std::move(parse), once);
    inner = slot.inner.get();
  }
  if (among)
    inner->known = around;
  else
    inner->known.reset();
  // Stored so makeElements can compare it with the scope at the next run.
  inner->localNames = localScopeNames();
  return *inner;
}

CScriptState& CScriptListInterface::makeElements(CScriptState& state, CScriptSlot& slot) {
  if (!isFrozen() || state.code) return standingElements(state, slot);
  // A copy's group. A record made new (a call frame taken again) serves
  // again with its parse while that is this group's (none: it was made new
  // for another parse's slot) under the registry in force: a new copy's
  // group parses at its first run, sharing only a parse made under the
  // same definitions.
  CScriptState* inner = slot.inner.get();
  const CScriptParse* had = inner ? inner->parse() : nullptr;
  // The kept record serves again only if its parse was made under the current generation; replay
  // may skip work only when the record has a known parse and the nonzero local names still match.
  if (had && had->generation() == CScriptPrototype::generation()) {
    const std::uint64_t names = localScopeNames();
    had->replay(inner->known && state.localNames != 0 && state.localNames == names);
    inner->replayDone();
    inner->localNames = names;
    return *inner;
  }
  return copyElements(state, slot);
}

CScriptState& CScriptListInterface::copyElements(CScriptState& state, CScriptSlot& slot) {
  return newElements(state, slot, makeCopyParse(state.parse(), nullptr));
}

CScriptState& CScriptListInterface::standingElements(CScriptState& state, CScriptSlot& slot) {
  // A group standing alone, or one inside it: the parse that object keeps.
  CScriptParseRef parse;
  CScriptNestedHold code;
  if (!isFrozen()) {
    parse = ownParse();
    // Only a group whose record is made again for each run of it (a stored
    // value's frames) needs its groups' parses kept apart from the records;
    // a runner's sentence runs once.
    if (!state.once && parse->hasGroups()) code = nestedCode();
  } else {
    // A frozen group under nested code takes its node by slot, sized to the enclosing parse's slot
    // count.
    CScriptNestedCode& node = state.code->at(this->slot(), state.parse()->slotCount());
    parse = copyParse(state.parse(), &node);
    code = CScriptNestedHold(state.code, &node);
  }
  CScriptState& elements = newElements(state, slot, std::move(parse));
  // Set after newElements, which does not touch code.
  elements.code = std::move(code);
  return elements;
}

std::unique_ptr<CScriptState> CScriptListInterface::Held::record() const {
  // The record runs once and gets the group's nested code when there is one.
  auto record = std::make_unique<CScriptState>(parse, true);
  if (group) record->code = group->nestedCode();
  return record;
}

void CScriptListInterface::runHeld(const char* location) {
  if (!isFrozen()) {
    // The frame outlives this group should a run let go of it (it is
    // retired then); nothing here reads the group after its elements run.
    CScriptTreeFrames::Run run(framedRoot());
    runElements(run.frame(), location, Outcome::ignored);
    return;
  }
  // The record lives only for this call, so nothing from the run stays in any slot.
  const Held held = heldRun();
  const std::unique_ptr<CScriptState> elements = held.record();
  CScriptDepthGuard guard(getLine(), location, CScriptDepthGuard::Level::group);
  const CScriptParse& parse = *held.parse;
  for (std::size_t i = 0; i < parse.size(); ++i) parse.runElement(i, *elements);
}

// Joins the elements' formulas with ":", so a group of a=1 and b gives "a=1:b".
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
    // Every element but the last runs only for its effects.
    for (std::size_t i = 0; i + 1 < count; ++i) parse.runElement(i, elements);
    CScriptObject* element = parse.element(count - 1);
    CScriptObject* result = parse.runElement(count - 1, elements);
    if (outcome == Outcome::ignored) return nullptr;
    // An element whose run is not its result, such as an assignment, is asked for its result in
    // the record instead.
    last = element->runGivesResult() ? result : element->resultIn(elements);
  }
  if (outcome == Outcome::used) return last;
  if (outcome == Outcome::ignored) return nullptr;
  // Outcome::kept stores a copy in this group's slot of the outer state; an empty group reaches
  // here with last null.
  std::unique_ptr<CScriptObject>& held = state.slot(this->slot()).written();
  keepCopyOrNull(held, last);
  return held.get();
}

// ---- list

CScriptListObject::CScriptListObject() {
  // A list's run gives the list object itself as its value.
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
    // For a list {a, b=2}, the name "b" finds index 1 through the assignment's variable.
    CScriptObject* variable = element->getKind() == kindVariable ? element : element->resultIn(elements);
    if (kindOf(variable) == kindVariable && variable->getName() == name) return i;
  }
  return kNone;
}

CScriptObject* CScriptListObject::getValueObject(CScriptObject* key) {
  CScriptState& own = ownState();
  CScriptState& elements = elementsIn(own);
  const std::size_t found = findElement(*elements.parse(), key, [&]() -> CScriptState& { return elements; });
  // A key matching no element falls back to the list's held result.
  return found != kNone ? elementIn(elements, found) : heldIn(own);
}

void CScriptListObject::writeElement(CScriptState& elements, std::size_t index, CScriptObject* value) {
  // The index is 1-based; out-of-range indexes and elements that are not variables are left
  // unwritten.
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
  // A run giving no object leaves the Argument at its defaults.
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
  // Any non-number result raises the not-a-number error at the call's line.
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
  if (result && !result->hasPlainText()) CScriptObject::noteRoomTaken();
  std::unique_ptr<CScriptObject>& held = slot_.written();
  held = std::move(result);
  return held.get();
}

CScriptObject* CScriptCall::keepResult(CScriptObject* value) {
  std::unique_ptr<CScriptObject>& held = slot_.written();
  // A held result that can take the value in place is updated without a new object; otherwise it
  // is replaced by a copy or null.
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
  // A copy keeps the user-function category, so functions made by "procedure" stay marked as such.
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
    // Only the first token is kept: "(a+b)" is stored as "a+b"; a text giving only the end marker
    // is kept whole.
    if (lexer.getTokenType() == ctSentenceEnd) token.clear();
  } catch (const CScriptException&) {
    token.clear();
  }
  CScriptListInterface::setValue(token.empty() ? text : token);
}

// Numbers are stored through their text, so they parse like any written value.
void CScriptListInterface::setValue(double value) { setValue(plat::floatToStr(value)); }
void CScriptListInterface::setValue(long value) { setValue(plat::intToStr(value)); }
void CScriptListInterface::setValue(int value) { setValue(plat::intToStr(value)); }

CScriptObject* CScriptFunctionObject::run(CScriptState& state) {
  // Each run binds a new CScriptCall to this call site's slot in the given state.
  CScriptCall c(*this, state);
  return call(c);
}

void CScriptFunctionObject::writeIn(CScriptState& state, CScriptObject* value) {
  CScriptCall c(*this, state);
  assigned(c, value);
}

// The default call returns the held result, and the default assignment ignores its value.
CScriptObject* CScriptFunctionObject::call(CScriptCall& c) { return c.held(); }
void CScriptFunctionObject::assigned(CScriptCall&, CScriptObject*) {}

}  // namespace Script
