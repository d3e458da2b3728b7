#include "macro/CScriptDataFunctions.h"

namespace Script {

CScriptDataFunctionObject::CScriptDataFunctionObject(const char* keyword) { CScriptObject::setName(keyword); }

namespace {
// The hosts handed over by the estimate data; not owned.
CDataObject* parentObject = nullptr;
}  // namespace

#define VT_DEFINE_DATA_FUNCTION_BODY(Name, keyword)                                                 \
  Name::Name() : CScriptDataFunctionObject(keyword) {}                                              \
  std::unique_ptr<CScriptObject> Name::clone() const { return std::make_unique<Name>(*this); }

#define VT_DEFINE_DATA_FUNCTION(Name, keyword)                                                     \
  VT_DEFINE_DATA_FUNCTION_BODY(Name, keyword)                                                      \
  namespace {                                                                                      \
  CDataListDecorator* decoratorOf##Name = nullptr;                                                 \
  }                                                                                                \
  void Name::setDataListDecorator(CDataListDecorator* decorator) { decoratorOf##Name = decorator; } \
  CDataListDecorator* Name::getDataListDecorator() { return decoratorOf##Name; }

VT_DEFINE_DATA_FUNCTION(CScriptFunctionCellObject, "cell")
VT_DEFINE_DATA_FUNCTION(CScriptFunctionVCellObject, "vcell")
VT_DEFINE_DATA_FUNCTION(CScriptFunctionCellMObject, "cellm")
VT_DEFINE_DATA_FUNCTION(CScriptFunctionKingakuObject, "kingaku")
VT_DEFINE_DATA_FUNCTION(CScriptFunctionUpdateObject, "update")
VT_DEFINE_DATA_FUNCTION(CScriptFunctionSendObject, "send")
VT_DEFINE_DATA_FUNCTION(CScriptFunctionReconnectObject, "reconnect")
VT_DEFINE_DATA_FUNCTION(CScriptFunctionRSumObject, "rsum")
VT_DEFINE_DATA_FUNCTION_BODY(CScriptFunctionEditObject, "edit")
VT_DEFINE_DATA_FUNCTION_BODY(CScriptFunctionRecEditObject, "rec_edit")
VT_DEFINE_DATA_FUNCTION_BODY(CScriptFunctionParentObject, "parent")

#undef VT_DEFINE_DATA_FUNCTION
#undef VT_DEFINE_DATA_FUNCTION_BODY

CDataObject* CScriptFunctionParentObject::setParentObject(CDataObject* object) {
  parentObject = object;
  return parentObject;
}
CDataObject* CScriptFunctionParentObject::getParentObject() { return parentObject; }

void setDataFunctionDecorators(CDataListDecorator* decorator) {
  CScriptFunctionCellObject::setDataListDecorator(decorator);
  CScriptFunctionCellMObject::setDataListDecorator(decorator);
  CScriptFunctionVCellObject::setDataListDecorator(decorator);
  CScriptFunctionSendObject::setDataListDecorator(decorator);
  CScriptFunctionKingakuObject::setDataListDecorator(decorator);
  CScriptFunctionUpdateObject::setDataListDecorator(decorator);
  CScriptFunctionRSumObject::setDataListDecorator(decorator);
  CScriptFunctionReconnectObject::setDataListDecorator(decorator);
}

void resetDataFunctionHosts() {
  setDataFunctionDecorators(nullptr);
  CScriptFunctionParentObject::setParentObject(nullptr);
}

}  // namespace Script
