// "if", "procedure" and the functions it defines.
#include <vector>

#include "macro/CScriptFunctions.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"
#include "macro/private/ScriptOpSupport.h"

namespace Script {

using namespace detail;

VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionIfObject, "if")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionFunctionObject, "procedure")

CScriptObject* CScriptFunctionIfObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionIfObject::exec()";
  const std::size_t n = c.count();
  c.requireCount(n == 2 || n == 3, kWhere);
  CScriptObject* truth = c.run(0);
  if (kindOf(truth) != kindBool) c.raise(kNotBool, kWhere);
  const bool taken = truth->getBool();
  // No branch taken: the result of an earlier run stays.
  if (taken || n == 3) {
    CScriptObject* branch = c.element(taken ? 1 : 2);
    if (CScriptObject* outcome = branch->run(c.arguments())) c.keepResult(outcome);
  }
  return c.held();
}

CScriptObject* CScriptFunctionFunctionObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionFunctionObject::exec()";
  const std::size_t n = c.count();
  c.requireCount(n == 4 || n == 5, kWhere);
  // The arguments are literals, tested by their own kind and not run.
  const std::uint8_t kinds[] = {kindString, kindString, kindList, kindClosure, kindString};
  for (std::size_t i = 0; i < n; ++i) c.requireCount(kindOf(c.element(i)) == kinds[i], kWhere);
  const std::string name = c.element(0)->getValue();
  // A definition may take a function's name, never a word of the language
  // itself, and must be callable as a word.
  c.requireCount(CScriptPrototype::getInstance()->canDefineFunction(name), kWhere);

  auto definition = std::make_shared<CScriptUserFunction>();
  definition->name = name;
  definition->resultVariable = c.element(1)->getValue();
  definition->resultSymbol = stx::ansistring_symbol(definition->resultVariable);
  auto& parameters = static_cast<CScriptListInterface&>(*c.element(2));
  definition->parameters = parameters.groupText();
  definition->parametersLine = parameters.getLine();
  auto& body = static_cast<CScriptListInterface&>(*c.element(3));
  definition->body = body.groupText();
  definition->bodyLine = body.getLine();
  auto function = std::make_unique<CScriptFunctionUserFuncObject>(std::move(definition));
  if (n == 5) function->setNote(c.element(4)->getValue());
  std::unique_ptr<CScriptObject> prototype = function->clone();
  c.replaceResult(std::move(function));
  CScriptPrototype::getInstance()->registerPrototype(name, std::move(prototype));
  return c.held();
}

CScriptFunctionUserFuncObject::CScriptFunctionUserFuncObject(std::shared_ptr<const CScriptUserFunction> definition)
    : definition_(std::move(definition)) {
  setName(definition_->name);
  setCategory(categoryUserFunction);
}

std::unique_ptr<CScriptObject> CScriptFunctionUserFuncObject::clone() const {
  return std::make_unique<CScriptFunctionUserFuncObject>(*this);
}

namespace {

// What a call site keeps between its calls: the parse of its parameter list
// (its names made in the call's scope) and, for a site that may call again,
// its body's record, each taken on the site's first call after it was made
// new; and the argument values of the call in progress.
struct UserCall : CScriptSlotExtra {
  // The parses of the parameter list and the body, kept over makeNew (the
  // site's definition never changes) for the registry they were made under.
  CScriptParseRef parametersCode, bodyCode;
  CScriptParseRef parameters;
  std::unique_ptr<CScriptState> body;
  // The argument values of the call in progress: mostly a few, in place.
  static constexpr std::size_t kInPlace = 3;
  std::unique_ptr<CScriptObject> inPlace[kInPlace];
  std::vector<std::unique_ptr<CScriptObject>> more;
  std::unique_ptr<CScriptObject>& argument(std::size_t i) {
    if (i < kInPlace) return inPlace[i];
    if (more.size() <= i - kInPlace) more.resize(i - kInPlace + 1);
    return more[i - kInPlace];
  }
  void makeNew() override {
    parameters.reset();
    releaseState(std::move(body));
  }
  // The plain argument values kept for the next call to fill let go of
  // their texts.
  void releaseValues() override {
    makeNew();
    auto release = [](std::unique_ptr<CScriptObject>& value) {
      if (value && !value->releaseText()) value.reset();
    };
    for (auto& value : inPlace) release(value);
    for (auto& value : more) release(value);
  }
};

// The parse of a definition's text under the registry in force, kept by
// the site; a parse that parsed is also known to the definition while it lives.
const CScriptParseRef& codeOf(CScriptParseRef& kept, auto& last, const std::string& text, std::int32_t line) {
  const std::uint64_t generation = CScriptPrototype::generation();
  if (kept && kept->generation() == generation) return kept;
  if (kept = last.lock(); !kept || kept->generation() != generation) kept = CScriptParse::of(text, line);
  if (kept->parsed()) last = kept;
  return kept;
}

// The parameters named in the call's scope and given the argument values
// (`last`: the plain last one as it is).
void setParameters(CScriptCall& c, const CScriptUserFunction& f, UserCall& site, CScriptObject* last, std::size_t n) {
  if (!site.parameters) {
    CScriptParseRef parse = codeOf(site.parametersCode, f.parametersCode, f.parameters, f.parametersLine);
    parse->replay(parse->bareLocals() && parse->size() == n);
    site.parameters = std::move(parse);
  }
  const CScriptParse& parameters = *site.parameters;
  if (parameters.size() != n) c.raise(kArgumentCount, "CScriptFunctionUserFuncObject::exec()");
  for (std::size_t i = 0; last && i + 1 < n; ++i) {
    CScriptObject* parameter = parameters.element(i);
    if (parameter->getKind() == kindVariable &&
        static_cast<CScriptVariableObject*>(parameter)->scopeTag() != scopeLocal) {
      keepCopyOrNull(site.argument(n - 1), last);
      last = nullptr;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    CScriptObject* value = last && i + 1 == n ? last : site.argument(i).get();
    CScriptObject* parameter = parameters.element(i);
    if (parameter->getKind() != kindVariable) continue;
    if (value->hasPlainText())
      static_cast<CScriptVariableObject*>(parameter)->writeValue(*value);
    else
      parameter->writeIn(CScriptState::empty(), value);
  }
}

// The record a call runs the body in, its names made: kept by the site,
// or for a site that cannot run again in its record the call frame of its
// depth, for this call only (`taken`). Out of line: the call's frame stays
// small for deep recursions.
[[gnu::noinline]] CScriptState* bodyRecord(const CScriptUserFunction& f, UserCall& site, bool once,
                                           std::unique_ptr<CScriptState>& taken) {
  // The names the body makes made (a body that does not parse raises its
  // error, and is tried again next time).
  CScriptParseRef parse = codeOf(site.bodyCode, f.bodyCode, f.body, f.bodyLine);
  parse->replay();
  std::unique_ptr<CScriptState>& kept = once ? taken : site.body;
  kept = once ? CScriptCallFrames::take(CScriptDepthGuard::calls(), std::move(parse))
              : std::make_unique<CScriptState>(std::move(parse));
  CScriptState* body = kept.get();
  body->localNames = localScopeNames();
  return body;
}

}  // namespace

CScriptObject* CScriptFunctionUserFuncObject::call(CScriptCall& c) {
  static const char* const kWhere = "CScriptFunctionUserFuncObject::exec()";
  // A call level: unbounded recursion ends in a macro error.
  CScriptDepthGuard depth(getLine(), kWhere, CScriptDepthGuard::Level::call);
  const CScriptUserFunction& f = *definition_;
  const std::size_t n = c.count();
  UserCall& site = c.extra<UserCall>();
  // The argument values go when the call ends, however it ends (plain
  // ones stay for the next call to fill).
  struct ArgumentsCleared {
    UserCall& site;
    std::size_t count = 0;
    ~ArgumentsCleared() {
      for (std::size_t i = 0; i < count; ++i) {
        std::unique_ptr<CScriptObject>& value = site.argument(i);
        if (value && !value->hasPlainText()) value.reset();
      }
    }
  } cleared{site};
  // Each argument value is copied, as a later argument may change what it
  // read; a plain last one is used as it is unless a parameter written
  // before it is a variable of a shared scope (which may hold that value).
  CScriptObject* last = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    cleared.count = i + 1;
    CScriptObject* value = c.run(i);
    if (i + 1 == n && value && value->hasPlainText())
      last = value;
    else
      keepCopyOrNull(site.argument(i), value);
  }

  // The body sees only its own parameters and locals.
  CScriptVariableManager* locals = localVariables();
  locals->pushScope();
  struct ScopePopped {
    CScriptVariableManager* locals;
    ~ScopePopped() { locals->popScope(); }
  } popped{locals};
  setParameters(c, f, site, last, n);
  // A site that cannot run again in its record keeps no body: the records
  // below it would pile up with every call of a recursion. Its call takes
  // the call frame of its depth and gives it back.
  struct Taken {
    std::unique_ptr<CScriptState> record;
    ~Taken() {
      if (record) CScriptCallFrames::give(CScriptDepthGuard::calls(), std::move(record));
    }
  } taken;
  CScriptState* body = site.body ? site.body.get() : bodyRecord(f, site, c.state().onceFor(*this), taken.record);
  {
    CScriptDepthGuard group(f.bodyLine, "CScriptClosureObject::exec()", CScriptDepthGuard::Level::group);
    const CScriptParse& code = *body->parse();
    for (std::size_t i = 0; i < code.size(); ++i) code.runElement(i, *body);
  }
  // Unset, the result variable leaves the result of the previous call.
  if (CScriptObject* value = locals->current().find(f.resultSymbol)) c.keepResult(value);
  return c.held();
}

}  // namespace Script
