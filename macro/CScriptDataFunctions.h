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

#define VT_DECLARE_DATA_FUNCTION(Name)                                \
  class Name : public CScriptDataFunctionObject {                     \
   public:                                                            \
    Name();                                                           \
    Name(const Name& other) = default;                                \
    std::unique_ptr<CScriptObject> clone() const override;            \
    static void setDataListDecorator(CDataListDecorator* decorator);  \
    static CDataListDecorator* getDataListDecorator();                \
  };

VT_DECLARE_DATA_FUNCTION(CScriptFunctionCellObject)
VT_DECLARE_DATA_FUNCTION(CScriptFunctionVCellObject)
VT_DECLARE_DATA_FUNCTION(CScriptFunctionCellMObject)
VT_DECLARE_DATA_FUNCTION(CScriptFunctionKingakuObject)
VT_DECLARE_DATA_FUNCTION(CScriptFunctionSendObject)

#undef VT_DECLARE_DATA_FUNCTION

// "update" reads items through the database item accessor (none at start,
// not owned). Its "simulation mode" debug box shows once per process:
// claimDebugBox is true the first time only.
class CScriptFunctionUpdateObject : public CScriptDataFunctionObject {
 public:
  CScriptFunctionUpdateObject();
  CScriptFunctionUpdateObject(const CScriptFunctionUpdateObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  static void setDataListDecorator(CDataListDecorator* decorator);
  static CDataListDecorator* getDataListDecorator();
  static void setDBAccess(VantrelDBModuleV2::CDBAccess* access);
  static VantrelDBModuleV2::CDBAccess* getDBAccess();
  static bool claimDebugBox();
};

// "reconnect": its split debug box shows once per process, as update's.
class CScriptFunctionReconnectObject : public CScriptDataFunctionObject {
 public:
  CScriptFunctionReconnectObject();
  CScriptFunctionReconnectObject(const CScriptFunctionReconnectObject& other) = default;
  std::unique_ptr<CScriptObject> clone() const override;
  static void setDataListDecorator(CDataListDecorator* decorator);
  static CDataListDecorator* getDataListDecorator();
  static bool claimDebugBox();
};

// "edit" and "rec_edit" each work on an object of their own (none at
// start, may be none, not owned).
#define VT_DECLARE_OBJECT_DATA_FUNCTION(Name)                  \
  class Name : public CScriptDataFunctionObject {              \
   public:                                                     \
    Name();                                                    \
    Name(const Name& other) = default;                         \
    std::unique_ptr<CScriptObject> clone() const override;     \
    static CDataObject* setEditObject(CDataObject* object);    \
    static CDataObject* getEditObject();                       \
  };

VT_DECLARE_OBJECT_DATA_FUNCTION(CScriptFunctionEditObject)
VT_DECLARE_OBJECT_DATA_FUNCTION(CScriptFunctionRecEditObject)

#undef VT_DECLARE_OBJECT_DATA_FUNCTION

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
// Test isolation: every data function's host object (decorators, the
// objects of parent, edit and rec_edit, update's accessor) back to none and
// both once-per-process debug boxes due again.
void resetDataFunctionHosts();

}  // namespace Script
