#pragma once
// The data functions of the estimate data: their keywords, result objects
// and the process-wide host objects they work on. These classes are the
// registry's own prototypes, whose call yields NULL; the estimate data
// registers subclasses under the same keywords that read and write rows
// (see CScriptPrototype::addExtraTable). The host objects stay here, so the
// host interface reaches them whichever prototypes are registered.
#include <memory>

#include "macro/CScriptListInterface.h"

class CDataListDecorator;
class CDataObject;
namespace VantrelDBModuleV2 {
class CDBAccess;
}

namespace Script {

// A data function named by its keyword.
class CScriptDataFunctionObject : public CScriptFunctionObject {
 public:
  explicit CScriptDataFunctionObject(const char* keyword);
  CScriptDataFunctionObject(const CScriptDataFunctionObject& other) = default;
  void hook() override {}
};

// A data function's class: prototype constructor, copy, clone and the
// static members given after its name.
#define VT_DECLARE_DATA_FUNCTION(Name, ...)                \
  class Name : public CScriptDataFunctionObject {          \
   public:                                                 \
    Name();                                                \
    Name(const Name& other) = default;                     \
    std::unique_ptr<CScriptObject> clone() const override; \
    __VA_ARGS__                                            \
  };

// The process-wide decorator of a function that reaches rows.
#define VT_DATA_FUNCTION_DECORATOR                                  \
  static void setDataListDecorator(CDataListDecorator* decorator); \
  static CDataListDecorator* getDataListDecorator();

VT_DECLARE_DATA_FUNCTION(CScriptFunctionCellObject, VT_DATA_FUNCTION_DECORATOR)
VT_DECLARE_DATA_FUNCTION(CScriptFunctionVCellObject, VT_DATA_FUNCTION_DECORATOR)
VT_DECLARE_DATA_FUNCTION(CScriptFunctionCellMObject, VT_DATA_FUNCTION_DECORATOR)
VT_DECLARE_DATA_FUNCTION(CScriptFunctionKingakuObject, VT_DATA_FUNCTION_DECORATOR)
VT_DECLARE_DATA_FUNCTION(CScriptFunctionSendObject, VT_DATA_FUNCTION_DECORATOR)

// "update" reads items through the database item accessor (none at start,
// not owned). Its "simulation mode" debug box and reconnect's split debug
// box show once per process each: claimDebugBox is true the first time
// only.
VT_DECLARE_DATA_FUNCTION(CScriptFunctionUpdateObject, VT_DATA_FUNCTION_DECORATOR
                         static void setDBAccess(VantrelDBModuleV2::CDBAccess* access);
                         static VantrelDBModuleV2::CDBAccess* getDBAccess();
                         static bool claimDebugBox();)
VT_DECLARE_DATA_FUNCTION(CScriptFunctionReconnectObject, VT_DATA_FUNCTION_DECORATOR
                         static bool claimDebugBox();)

// "edit" and "rec_edit" each work on an object of their own (none at
// start, may be none, not owned; an item that goes leaves them, as it
// leaves parent: forgetDataFunctionHost).
#define VT_DATA_FUNCTION_EDIT_OBJECT                       \
  static CDataObject* setEditObject(CDataObject* object); \
  static CDataObject* getEditObject();

VT_DECLARE_DATA_FUNCTION(CScriptFunctionEditObject, VT_DATA_FUNCTION_EDIT_OBJECT)
VT_DECLARE_DATA_FUNCTION(CScriptFunctionRecEditObject, VT_DATA_FUNCTION_EDIT_OBJECT)

#undef VT_DATA_FUNCTION_EDIT_OBJECT
#undef VT_DATA_FUNCTION_DECORATOR
#undef VT_DECLARE_DATA_FUNCTION

// "rsum" also holds two option texts, empty at first.
class CScriptFunctionRSumObject : public CScriptDataFunctionObject {
 public:
  CScriptFunctionRSumObject();
  CScriptFunctionRSumObject(const CScriptFunctionRSumObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  static void setDataListDecorator(CDataListDecorator* decorator);
  static CDataListDecorator* getDataListDecorator();
  const std::string& getOption1() const { return option1_; }
  const std::string& getOption2() const { return option2_; }

 private:
  std::string option1_;
  std::string option2_;
};

// "parent" reads and writes the fields of one data object (may be none).
class CScriptFunctionParentObject : public CScriptDataFunctionObject {
 public:
  CScriptFunctionParentObject();
  CScriptFunctionParentObject(const CScriptFunctionParentObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  static CDataObject* setParentObject(CDataObject* object);
  static CDataObject* getParentObject();
};

// Hands the decorator to every data function that reaches rows through one
// (cell, cellm, vcell, send, kingaku, update, rsum, reconnect).
void setDataFunctionDecorators(CDataListDecorator* decorator);
// A host object that goes: each function that holds it (each decorator on
// its own, as a host may hand them out one by one; the objects of parent,
// edit and rec_edit) holds none. A none argument changes nothing.
void forgetDataFunctionHost(const CDataListDecorator* decorator, const CDataObject* object);
// Test isolation: every data function's host object (decorators, the
// objects of parent, edit and rec_edit, update's accessor) back to none and
// both once-per-process debug boxes due again.
void resetDataFunctionHosts();

}  // namespace Script
