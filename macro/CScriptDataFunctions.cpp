/*
 * Keeps the process-wide host objects of the data functions in file-local pointers and flags.
 * These are one decorator slot for each of eight row-reaching function classes, one object for
 * each of edit and rec_edit, the parent object, update's database accessor and two debug-box
 * flags. setDataFunctionDecorators fills all eight decorator slots at once. forgetDataFunctionHost
 * clears only the slots that still hold a host that is going. resetDataFunctionHosts empties every
 * slot and makes both debug boxes due again. None of these pointers is owned.
 */
#include "macro/CScriptDataFunctions.h"

namespace Script {

// The keyword is stored as the object's name; the qualified call goes straight to CScriptObject's
// setName.
CScriptDataFunctionObject::CScriptDataFunctionObject(const char* keyword) { CScriptObject::setName(keyword); }

namespace {
// The hosts handed over by the estimate data; not owned.
CDataObject* parentObject = nullptr;
// Set only through setDBAccess; null until then and after resetDataFunctionHosts.
VantrelDBModuleV2::CDBAccess* updateAccess = nullptr;
// Both flags start false and are set by claim; only resetDataFunctionHosts clears them again.
bool updateBoxShown = false;
bool reconnectBoxShown = false;

// True only on the call that flips the flag. With the flag false, the first call sets it and
// returns true, and every later call returns false until a reset.
bool claim(bool& shown) {
  if (shown) return false;
  shown = true;
  return true;
}
}  // namespace

// Gives each data function a constructor that passes its keyword to the base and a clone made with
// the defaulted copy constructor.
#define VT_DEFINE_DATA_FUNCTION_BODY(Name, keyword)                                                 \
  Name::Name() : CScriptDataFunctionObject(keyword) {}                                              \
  std::unique_ptr<CScriptObject> Name::clone() const { return std::make_unique<Name>(*this); }

// Each expansion makes its own file-local pointer, so every class keeps a separate decorator slot
// even when all are handed the same decorator.
#define VT_DEFINE_DATA_FUNCTION(Name, keyword)                                                     \
  VT_DEFINE_DATA_FUNCTION_BODY(Name, keyword)                                                      \
  namespace {                                                                                      \
  CDataListDecorator* decoratorOf##Name = nullptr;                                                 \
  }                                                                                                \
  void Name::setDataListDecorator(CDataListDecorator* decorator) { decoratorOf##Name = decorator; } \
  CDataListDecorator* Name::getDataListDecorator() { return decoratorOf##Name; }

// Eight classes get decorator slots; parent gets only the constructor and clone, because its host
// is the shared parentObject.
VT_DEFINE_DATA_FUNCTION(CScriptFunctionCellObject, "cell")
VT_DEFINE_DATA_FUNCTION(CScriptFunctionVCellObject, "vcell")
VT_DEFINE_DATA_FUNCTION(CScriptFunctionCellMObject, "cellm")
VT_DEFINE_DATA_FUNCTION(CScriptFunctionKingakuObject, "kingaku")
VT_DEFINE_DATA_FUNCTION(CScriptFunctionUpdateObject, "update")
VT_DEFINE_DATA_FUNCTION(CScriptFunctionSendObject, "send")
VT_DEFINE_DATA_FUNCTION(CScriptFunctionReconnectObject, "reconnect")
VT_DEFINE_DATA_FUNCTION(CScriptFunctionRSumObject, "rsum")
VT_DEFINE_DATA_FUNCTION_BODY(CScriptFunctionParentObject, "parent")

#define VT_DEFINE_OBJECT_DATA_FUNCTION(Name, keyword)                                    \
  VT_DEFINE_DATA_FUNCTION_BODY(Name, keyword)                                            \
  namespace {                                                                            \
  CDataObject* objectOf##Name = nullptr;                                                 \
  }                                                                                      \
  CDataObject* Name::setEditObject(CDataObject* object) { return objectOf##Name = object; } \
  CDataObject* Name::getEditObject() { return objectOf##Name; }

VT_DEFINE_OBJECT_DATA_FUNCTION(CScriptFunctionEditObject, "edit")
VT_DEFINE_OBJECT_DATA_FUNCTION(CScriptFunctionRecEditObject, "rec_edit")

#undef VT_DEFINE_OBJECT_DATA_FUNCTION
#undef VT_DEFINE_DATA_FUNCTION
#undef VT_DEFINE_DATA_FUNCTION_BODY

void CScriptFunctionUpdateObject::setDBAccess(VantrelDBModuleV2::CDBAccess* access) { updateAccess = access; }
VantrelDBModuleV2::CDBAccess* CScriptFunctionUpdateObject::getDBAccess() { return updateAccess; }
// Once true for update and once for reconnect, each on its own flag, until resetDataFunctionHosts.
bool CScriptFunctionUpdateObject::claimDebugBox() { return claim(updateBoxShown); }
bool CScriptFunctionReconnectObject::claimDebugBox() { return claim(reconnectBoxShown); }

// Returns the pointer just stored, null included.
CDataObject* CScriptFunctionParentObject::setParentObject(CDataObject* object) {
  parentObject = object;
  return parentObject;
}
CDataObject* CScriptFunctionParentObject::getParentObject() { return parentObject; }

// Touches only the eight decorator slots; the parent and edit objects and update's accessor keep
// their values.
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

// Each slot is compared on its own. If cell holds decorator A and send holds B, forgetting A
// clears cell's slot only, and send keeps B.
void forgetDataFunctionHost(const CDataListDecorator* decorator, const CDataObject* object) {
  if (decorator != nullptr) {
    // The generic lambda takes each class's static getter and setter, so one rule covers all eight
    // slots.
    const auto forget = [decorator](auto get, auto set) {
      if (get() == decorator) set(nullptr);
    };
    forget(CScriptFunctionCellObject::getDataListDecorator, CScriptFunctionCellObject::setDataListDecorator);
    forget(CScriptFunctionCellMObject::getDataListDecorator, CScriptFunctionCellMObject::setDataListDecorator);
    forget(CScriptFunctionVCellObject::getDataListDecorator, CScriptFunctionVCellObject::setDataListDecorator);
    forget(CScriptFunctionSendObject::getDataListDecorator, CScriptFunctionSendObject::setDataListDecorator);
    forget(CScriptFunctionKingakuObject::getDataListDecorator, CScriptFunctionKingakuObject::setDataListDecorator);
    forget(CScriptFunctionUpdateObject::getDataListDecorator, CScriptFunctionUpdateObject::setDataListDecorator);
    forget(CScriptFunctionRSumObject::getDataListDecorator, CScriptFunctionRSumObject::setDataListDecorator);
    forget(CScriptFunctionReconnectObject::getDataListDecorator,
           CScriptFunctionReconnectObject::setDataListDecorator);
  }
  // The object is checked against parent, edit and rec_edit separately; a null object, like a null
  // decorator, skips its whole block.
  if (object != nullptr) {
    if (parentObject == object) parentObject = nullptr;
    if (CScriptFunctionEditObject::getEditObject() == object) CScriptFunctionEditObject::setEditObject(nullptr);
    if (CScriptFunctionRecEditObject::getEditObject() == object) CScriptFunctionRecEditObject::setEditObject(nullptr);
  }
}

// Empties every host slot, so later calls see no decorator, object or accessor until the host sets
// them again.
void resetDataFunctionHosts() {
  setDataFunctionDecorators(nullptr);
  CScriptFunctionParentObject::setParentObject(nullptr);
  CScriptFunctionEditObject::setEditObject(nullptr);
  CScriptFunctionRecEditObject::setEditObject(nullptr);
  CScriptFunctionUpdateObject::setDBAccess(nullptr);
  // Rearms both debug boxes, so the next claimDebugBox of each returns true.
  updateBoxShown = false;
  reconnectBoxShown = false;
}

}  // namespace Script
