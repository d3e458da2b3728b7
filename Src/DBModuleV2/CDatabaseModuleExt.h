#pragma once
// The key and filter properties that the table modules' selects bind to
// parameters of the same names.
#include <memory>
#include <string>

#include "Src/DBModuleV2/TAbstractDatabaseModule.h"

namespace VantrelDBModuleV2 {

class CDatabaseModuleExt : public TAbstractDatabaseModule {
 public:
  using TAbstractDatabaseModule::TAbstractDatabaseModule;
  ~CDatabaseModuleExt() override = default;

  virtual void reservedExt() {}

  // The code (ProductID) of the database the module last opened (openDB).
  const std::string& getDBCode() const { return dbCode_; }
  void setDBCode(const std::string& code) { dbCode_ = code; }
  const std::string& getGroupCodeL() const { return groupCodeL_; }
  void setGroupCodeL(const std::string& v) { groupCodeL_ = v; }
  const std::string& getGroupCodeM() const { return groupCodeM_; }
  void setGroupCodeM(const std::string& v) { groupCodeM_ = v; }
  const std::string& getGroupCodeS() const { return groupCodeS_; }
  void setGroupCodeS(const std::string& v) { groupCodeS_ = v; }
  const std::string& getDataCode() const { return dataCode_; }
  void setDataCode(const std::string& v) { dataCode_ = v; }
  const std::string& getLocateCode() const { return locateCode_; }
  void setLocateCode(const std::string& v) { locateCode_ = v; }
  const std::string& getLocateCode2() const { return locateCode2_; }
  void setLocateCode2(const std::string& v) { locateCode2_ = v; }
  // 1 large, 2 middle, 3 small group; bound as decimal text.
  int getTreeLevel() const { return treeLevel_; }
  void setTreeLevel(int level) { treeLevel_ = level; }
  const std::string& getDBCode2() const { return dbCode2_; }
  void setDBCode2(const std::string& v) { dbCode2_ = v; }

  // Nothing in this program sets these; modules that bind them bind "".
  const std::string& getHash() const { return hash_; }
  const std::string& getTanaLCode() const { return tanaLCode_; }
  const std::string& getTanaSCode() const { return tanaSCode_; }
  const std::string& getJokenCode() const { return jokenCode_; }
  const std::string& getElementItemCode() const { return itemCode_; }
  const std::string& getCombination() const { return combination_; }
  const std::string& getCategoryL() const { return categoryL_; }
  const std::string& getCategoryM() const { return categoryM_; }

 private:
  std::string dbCode_;
  std::string groupCodeL_, groupCodeM_, groupCodeS_;
  std::string dataCode_;
  std::string locateCode_, locateCode2_;
  int treeLevel_ = 0;
  std::string hash_;
  std::string dbCode2_;
  std::string tanaLCode_, tanaSCode_;
  std::string jokenCode_;
  std::string itemCode_;
  std::string combination_;
  std::string categoryL_, categoryM_;
};

}  // namespace VantrelDBModuleV2
