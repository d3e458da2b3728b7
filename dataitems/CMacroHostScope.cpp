/*
 * Saves the data functions' macro host when a scope starts and puts it back when the scope ends,
 * with the scopes linked from innermost outward. leave removes a destroyed object both from the
 * live host and from every saved copy.
 */
#include "dataitems/CMacroHostScope.h"

#include "macro/CScript.h"
#include "macro/CScriptDataFunctions.h"

namespace {

// The innermost running scope; scopes nest strictly (they live on the
// stack of one thread).
CMacroHostScope* innermost = nullptr;

}  // namespace

CMacroHostScope::CMacroHostScope()
    : decorator_(Script::CScriptFunctionCellObject::getDataListDecorator()),
      parent_(Script::CScriptFunctionParentObject::getParentObject()),
      messages_(isScriptMessageEnabled()),
      outer_(innermost) {
  innermost = this;
}

CMacroHostScope::~CMacroHostScope() {
  innermost = outer_;
  Script::setDataFunctionDecorators(decorator_);
  setScriptParentObject(parent_);
  setScriptMessageEnabled(messages_);
}

void CMacroHostScope::leave(const CDataListDecorator* decorator, const CDataObject* parent) {
  Script::forgetDataFunctionHost(decorator, parent);
  // Walks from the innermost scope out, clearing matching saved pointers so no destructor restores
  // a freed object.
  for (CMacroHostScope* s = innermost; s != nullptr; s = s->outer_) {
    if (decorator != nullptr && s->decorator_ == decorator) s->decorator_ = nullptr;
    if (parent != nullptr && s->parent_ == parent) s->parent_ = nullptr;
  }
}
