// parent, edit, rec_edit, send, update, reconnect and rsum: their classes and
// assignment rules (see DataFunctionObjects.h).
#include "estimate/DataFunctionObjects.h"

namespace EstimateDataFunctions {

using Script::CScriptObject;

std::unique_ptr<CScriptObject> CParentFunction::clone() const { return std::make_unique<CParentFunction>(*this); }
std::unique_ptr<CScriptObject> CEditFunction::clone() const { return std::make_unique<CEditFunction>(*this); }
std::unique_ptr<CScriptObject> CRecEditFunction::clone() const { return std::make_unique<CRecEditFunction>(*this); }
std::unique_ptr<CScriptObject> CSendFunction::clone() const { return std::make_unique<CSendFunction>(*this); }
std::unique_ptr<CScriptObject> CUpdateFunction::clone() const { return std::make_unique<CUpdateFunction>(*this); }
std::unique_ptr<CScriptObject> CReconnectFunction::clone() const {
  return std::make_unique<CReconnectFunction>(*this);
}
std::unique_ptr<CScriptObject> CRSumFunction::clone() const { return std::make_unique<CRSumFunction>(*this); }

void CRSumFunction::write(CScriptObject* value) {
  replaceResult(value != nullptr ? value->clone() : std::make_unique<Script::CScriptNullObject>());
}

}  // namespace EstimateDataFunctions
