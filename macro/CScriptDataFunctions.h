#pragma once
// The data functions of the estimate data: their keywords, result objects
// and the process-wide host objects they work on. What they read and write
// comes with the estimate data; until then a call yields NULL.
#include <memory>

#include "macro/CScriptListInterface.h"

class CDataListDecorator;
class CDataObject;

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
VT_DECLARE_DATA_FUNCTION(CScriptFunctionUpdateObject)
VT_DECLARE_DATA_FUNCTION(CScriptFunctionSendObject)
VT_DECLARE_DATA_FUNCTION(CScriptFunctionReconnectObject)

#undef VT_DECLARE_DATA_FUNCTION

#define VT_DECLARE_PLAIN_DATA_FUNCTION(Name)               \
  class Name : public CScriptDataFunctionObject {          \
   public:                                                 \
    Name();                                                \
    Name(const Name& other) = default;                     \
    std::unique_ptr<CScriptObject> clone() const override; \
  };

VT_DECLARE_PLAIN_DATA_FUNCTION(CScriptFunctionEditObject)
VT_DECLARE_PLAIN_DATA_FUNCTION(CScriptFunctionRecEditObject)

#undef VT_DECLARE_PLAIN_DATA_FUNCTION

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
// Test isolation: every data function's host object back to none.
void resetDataFunctionHosts();

}  // namespace Script
