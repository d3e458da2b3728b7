#pragma once
// The item accessor: reads one item from the kit databases by a set of text
// settings (attribute, keys, table, which database per attribute) through
// table modules registered by attribute code. A unit-price sheet read this
// way comes back with its breakdown lines, each resolved to the item it
// refers to (CListDataReadDB).
//
// The accessor does not own its modules (their manager does) and creates
// none; its owner registers them and sets the database codes per attribute.
// A reader expects at least ("ST", module of "Sheets") and a "Datas" module
// for every attribute it meets.
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDataItem;

namespace VantrelDBModuleV2 {

class CDatabaseModule;

class CDBAccess {
 public:
  CDBAccess() = default;
  CDBAccess(const CDBAccess&) = delete;
  CDBAccess& operator=(const CDBAccess&) = delete;

  // ---- filled by the owner
  // Several modules may share one attribute code; the first registered
  // wins in findModule. Not owned.
  void addModule(const std::string& attribute, CDatabaseModule* module);
  void setDBCodeSD(const std::string& code) { dbCodeSD_ = code; }
  void setDBCodeST(const std::string& code) { dbCodeST_ = code; }
  // The one code of the attributes UT, SU, ZZ and SZ.
  void setDBCodeUT(const std::string& code) { dbCodeUT_ = code; }
  void setDBCode2(const std::string& code) { dbCode2_ = code; }
  void setLocateCode2(const std::string& code) { locateCode2_ = code; }
  const std::string& getDBCodeSD() const { return dbCodeSD_; }
  const std::string& getDBCodeST() const { return dbCodeST_; }
  const std::string& getDBCodeUT() const { return dbCodeUT_; }
  const std::string& getDBCode2() const { return dbCode2_; }
  const std::string& getLocateCode2() const { return locateCode2_; }

  // The first module registered under the attribute whose table name is
  // the given one (both exact); null when none.
  CDatabaseModule* findModule(const std::string& attribute, const std::string& table) const;
  // The database code of the current Attribute: SD, ST, or the shared one
  // of UT/SU/ZZ/SZ; "" for any other Attribute.
  std::string getDBCodeOfAttribute() const;

  // ---- settings of the item to read
  const std::string& getGroupCodeL() const { return groupCodeL_; }
  const std::string& getGroupCodeM() const { return groupCodeM_; }
  const std::string& getGroupCodeS() const { return groupCodeS_; }
  void setGroupCodeL(const std::string& code) { groupCodeL_ = code; }
  void setGroupCodeM(const std::string& code) { groupCodeM_ = code; }
  void setGroupCodeS(const std::string& code) { groupCodeS_ = code; }
  const std::string& getDataCode() const { return dataCode_; }
  void setDataCode(const std::string& code) { dataCode_ = code; }
  const std::string& getLocateCode() const { return locateCode_; }
  void setLocateCode(const std::string& code) { locateCode_ = code; }
  const std::string& getAttribute() const { return attribute_; }
  void setAttribute(const std::string& code) { attribute_ = code; }
  const std::string& getTableName() const { return tableName_; }
  void setTableName(const std::string& name) { tableName_ = name; }
  // When not empty, used in place of the attribute's database code.
  const std::string& getDBCodeOverride() const { return dbCodeOverride_; }
  void setDBCodeOverride(const std::string& code) { dbCodeOverride_ = code; }

  // One saved set only: a push while a set is saved does nothing, and the
  // first pop restores the outermost set and empties the save. The override
  // is not part of the set.
  void pushSettings();
  void popSettings();
  bool hasSavedSettings() const { return !saved_.empty(); }

  // Commits retaining the transaction of every registered module, in order.
  void commitAll();

  // Reads the item the settings name; the caller owns it. Null when no
  // module matches, when the module never found a database, or when no row
  // matches. A failing select commits retaining and passes its exception
  // on. A unit-price sheet comes back with its breakdown lines read; a
  // failure while they are read is shown and the item read so far is still
  // the result.
  std::unique_ptr<CDataItem> getItem();

  // The depth of the line reading in progress (0 outside one): the reader
  // that getItem makes for a sheet starts there, so levels count across
  // nested readers. Set by the reader around each line it resolves.
  int getReadingDepth() const { return readingDepth_; }
  void setReadingDepth(int depth) { readingDepth_ = depth; }

 private:
  std::vector<std::pair<std::string, CDatabaseModule*>> modules_;
  std::string dbCodeSD_, dbCodeST_, dbCodeUT_, dbCode2_;
  std::string groupCodeL_, groupCodeM_, groupCodeS_;
  std::string dataCode_;
  std::string locateCode_, locateCode2_;
  std::string attribute_;
  std::string tableName_;
  std::string dbCodeOverride_;
  std::vector<std::string> saved_;
  int readingDepth_ = 0;
};

}  // namespace VantrelDBModuleV2
