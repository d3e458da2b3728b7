// "if", "procedure" and the functions it defines.
#include "macro/CScriptFunctions.h"
#include "macro/CScriptPrototype.h"
#include "macro/CScriptVariables.h"
#include "macro/ScriptValues.h"
#include "macro/private/PooledFirstRun.h"
#include "macro/private/ScriptOpSupport.h"
#include "macro/private/ScriptParseCache.h"

namespace Script {

using namespace detail;

VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionIfObject, "if")
VT_SCRIPT_FUNCTION_BASICS(CScriptFunctionFunctionObject, "procedure")

CScriptObject* CScriptFunctionIfObject::exec() {
  static const char* const kWhere = "CScriptFunctionIfObject::exec()";
  createArgumentList();
  std::size_t n = getCount();
  requireCount(n == 2 || n == 3, kWhere);
  CScriptObject* condition = getElement(0);
  condition->exec();
  CScriptObject* truth = condition->getResult();
  if (kindOf(truth) != kindBool) raise(kNotBool, kWhere);
  CScriptObject* branch = truth->getBool() ? getElement(1) : n == 3 ? getElement(2) : nullptr;
  // No branch taken: the result of an earlier run stays.
  if (branch)
    if (CScriptObject* outcome = branch->exec()) replaceResult(outcome->clone());
  return getResult();
}

CScriptObject* CScriptFunctionFunctionObject::exec() {
  static const char* const kWhere = "CScriptFunctionFunctionObject::exec()";
  createArgumentList();
  std::size_t n = getCount();
  requireCount(n == 4 || n == 5, kWhere);
  // The arguments are literals, tested by their own kind and not run.
  const std::uint8_t kinds[] = {kindString, kindString, kindList, kindClosure, kindString};
  for (std::size_t i = 0; i < n; ++i) requireCount(kindOf(getElement(i)) == kinds[i], kWhere);
  std::string name = getElement(0)->getValue();
  // A definition may take a function's name, never a word of the language
  // itself, and must be callable as a word.
  requireCount(CScriptPrototype::getInstance()->canDefineFunction(name), kWhere);

  auto function = std::make_unique<CScriptFunctionUserFuncObject>(name);
  function->resultVariable_ = getElement(1)->getValue();
  function->parameters_.reset(static_cast<CScriptListObject*>(getElement(2)->clone().release()));
  function->body_.reset(static_cast<CScriptClosureObject*>(getElement(3)->clone().release()));
  if (n == 5) function->setNote(getElement(4)->getValue());
  // Every call site's body is a copy of this one: they share its search.
  function->body_->rememberParse();
  std::unique_ptr<CScriptObject> prototype = function->clone();
  replaceResult(std::move(function));
  CScriptPrototype::getInstance()->registerPrototype(name, std::move(prototype));
  return getResult();
}

CScriptFunctionUserFuncObject::CScriptFunctionUserFuncObject(const std::string& functionName)
    : parameters_(std::make_shared<CScriptListObject>()),
      body_(std::make_unique<CScriptClosureObject>()),
      functionName_(functionName) {
  setName(functionName);
  setCategory(categoryUserFunction);
}

CScriptFunctionUserFuncObject::CScriptFunctionUserFuncObject(const CScriptFunctionUserFuncObject& other)
    : CScriptBuiltinFunction(other),
      resultVariable_(other.resultVariable_),
      parameters_(other.parameters_),
      body_(static_cast<CScriptClosureObject*>(other.body_->clone().release())),
      functionName_(other.functionName_) {}

CScriptFunctionUserFuncObject::~CScriptFunctionUserFuncObject() = default;

std::unique_ptr<CScriptObject> CScriptFunctionUserFuncObject::clone() const {
  return std::make_unique<CScriptFunctionUserFuncObject>(*this);
}

CScriptObject* CScriptFunctionUserFuncObject::exec() {
  static const char* const kWhere = "CScriptFunctionUserFuncObject::exec()";
  // A call level: unbounded recursion ends in a macro error.
  CScriptDepthGuard depth(getLine(), kWhere, CScriptDepthGuard::Level::call);
  // Asked before this call marks the site called.
  const bool onlyCall = BodyPools::onlyCall(*this);
  createOwnListTakingPooled();
  std::size_t n = getCount();
  // The argument values go when the call ends, however it ends.
  struct ArgumentsCleared {
    CScriptElements& values;
    ~ArgumentsCleared() { values.clear(); }
  } cleared{argumentValues_};
  argumentValues_.clear();
  // The one argument's plain value, copied into its parameter as it is:
  // nothing runs in between that could change it.
  auto run = [this](std::size_t i) {
    CScriptObject* argument = getElement(i);
    argument->exec();
    return argument->getResult();
  };
  auto keep = [this](CScriptObject* value) {
    argumentValues_.push_back(value ? value->clone() : std::make_unique<CScriptNullObject>());
  };
  CScriptObject* single = nullptr;
  if (n == 1) {
    CScriptObject* value = run(0);
    if (value && value->hasPlainText())
      single = value;
    else
      keep(value);
  } else {
    for (std::size_t i = 0; i < n; ++i) keep(run(i));
  }

  // The body sees only its own parameters and locals.
  CScriptVariableManager* locals = localVariables();
  locals->pushScope();
  struct ScopePopped {
    CScriptVariableManager* locals;
    ~ScopePopped() { locals->popScope(); }
  } popped{locals};
  // Mostly a copy's first call with one plain argument for one bare local
  // parameter: the write names it (see below).
  std::size_t count = parameters_->getCount();
  CScriptObject* first = single && !called_ && count == 1 ? parameters_->getElement(0) : nullptr;
  if (first && isBareLocal(*first)) {
    called_ = true;
    static_cast<CScriptVariableObject*>(first)->writeCopy(*single);
  } else {
    // A copy's first call parses its parameters, naming their variables in
    // the call's scope; one parse serves every copy, so the later copies
    // name them here. A bare local about to take a plain value needs no
    // naming: the write creates it, and nothing runs in between.
    if (!called_ && count > 0) {
      for (std::size_t i = 0; i < count; ++i) {
        CScriptObject* element = parameters_->getElement(i);
        if (count == n && (single || argumentValues_[i]->hasPlainText()) && isBareLocal(*element)) continue;
        detail::ParsedTexts::declareVariables(*element);
      }
    } else {
      parameters_->exec();
      count = parameters_->getCount();
    }
    called_ = true;
    if (count != n) raise(kArgumentCount, kWhere);
    // The argument values are this call's own: a variable takes its value
    // itself, not a copy.
    for (std::size_t i = 0; i < n; ++i) {
      CScriptObject* element = parameters_->getElement(i);
      auto* variable = element->getKind() == kindVariable ? static_cast<CScriptVariableObject*>(element) : nullptr;
      if (single && variable && variable->isLocal())
        variable->writeCopy(*single);
      else if (single)
        variable ? variable->writeOwned(single->clone()) : parameters_->writeElement(i + 1, single);
      else if (variable)
        variable->writeOwned(argumentValues_.take(i));
      else
        parameters_->writeElement(i + 1, argumentValues_[i]);
    }
  }
  // The body's outcome is not the call's: the result variable is.
  if (!onlyCall || !BodyPools::runOnly(*this)) {
    if (mode_ == BodyMode::undecided) mode_ = BodyPools::share(*this) ? BodyMode::shared : BodyMode::own;
    if (mode_ == BodyMode::shared)
      BodyPools::run(*this);
    else
      body_->execIgnoringOutcome();
  }
  // Unset, the result variable leaves the result of the previous call.
  if (!resultSymbol_) resultSymbol_ = stx::ansistring_symbol::lookup(resultVariable_);
  if (resultSymbol_ && !resultVariable_.empty())
    if (CScriptVariableMap* scope = locals->currentMap())
      if (CScriptVariableMap::Slot* at = scope->newestSlot(*resultSymbol_)) takeResultFrom(*scope, *at);
  return heldResult();
}

bool CScriptFunctionUserFuncObject::isBareLocal(CScriptObject& element) {
  return element.getKind() == kindVariable && !element.getLeft() && !element.getRight() &&
         static_cast<CScriptVariableObject&>(element).isLocal();
}

void CScriptFunctionUserFuncObject::takeResultFrom(CScriptVariableMap& locals, CScriptVariableMap::Slot& at) {
  // The call's scope goes right after: a plain value of its own becomes
  // the result as it is, or is copied into the result held from the last
  // call when that is of its class. Anything else is cloned.
  CScriptObject* value = locals.valueIn(at);
  if (value->hasPlainText()) {
    if (CScriptObject* held = heldResultIfMade()) {
      // Mostly a number like the one held from the last call: the two
      // trade places, the old one left in the frame for the name's next
      // value.
      if (!detail::isRunning(value) && tradeHeldResult(at)) return;
      if (takePlainValueInPlace(*held, *value) || takeValueInPlace(*held, *value)) return;
    }
    if (std::unique_ptr<CScriptObject> own = locals.takePlainAtPop(at)) {
      setResult(std::move(own));
      return;
    }
  }
  replaceResult(value->clone());
}

}  // namespace Script
