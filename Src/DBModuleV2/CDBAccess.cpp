/*
 * Reads one item through the registered table module picked by the current attribute and table
 * name, handing the accessor's keys to that module before a single-row select. getItem commits
 * retaining around each phase: a select failure is passed on after a best-effort commit, while a
 * failure while the item is built or its lines read is shown and the item so far is returned. A
 * standard record of kind ST and the sheet type becomes a CTankahyouData whose lines a
 * CListDataReadDB reads, starting at the accessor's reading depth. pushSettings and popSettings
 * save and restore twelve settings by position in one vector.
 */
#include "Src/DBModuleV2/CDBAccess.h"

#include <exception>
#include <utility>

#include "Src/DBModuleV2/CDatabaseModule.h"
#include "Src/DBModuleV2/CListDataReadDB.h"
#include "dataitems/CDataItem.h"
#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/KindCodes.h"
#include "foundation/CException.h"
#include "platform/errors.h"

namespace VantrelDBModuleV2 {

namespace {

bool isKindST(const CDataItem& item) { return item.getKind() == kindOfCode("ST"); }

// The level counts set group codes from L down and stops at the first empty one: ("A", "", "X")
// gives 1, and an empty L gives 0 whatever M and S hold.
int treeLevelOf(const std::string& l, const std::string& m, const std::string& s) {
  if (l.empty()) return 0;
  if (m.empty()) return 1;
  if (s.empty()) return 2;
  return 3;
}

// The Tankahyou "Datas" rows come as standard records of the sheet type
// (so they keep their texts byte for byte on a round trip); a reader needs
// the sheet itself, holding the record's cells and own text.
std::unique_ptr<CDataItem> asUnitPriceSheet(std::unique_ptr<CDataItem> item) {
  // Only a plain CStdData of kind ST and the sheet type is rebuilt; a record that is already a
  // sheet, or of any other class, passes through unchanged.
  if (!isKindST(*item) || item->getDataType() != CTankahyouData::kDataType) return item;
  if (dynamic_cast<CTankahyouData*>(item.get()) != nullptr) return item;
  if (dynamic_cast<CStdData*>(item.get()) == nullptr) return item;
  auto sheet = std::make_unique<CTankahyouData>();
  sheet->mergeItem(*item);
  return sheet;
}

}  // namespace

void CDBAccess::addModule(const std::string& attribute, CDatabaseModule* module) {
  modules_.emplace_back(attribute, module);
}

CDatabaseModule* CDBAccess::findModule(const std::string& attribute, const std::string& table) const {
  for (const auto& [code, module] : modules_)
    if (code == attribute && module != nullptr && module->getName() == table) return module;
  return nullptr;
}

std::string CDBAccess::getDBCodeOfAttribute() const {
  if (attribute_ == "SD") return dbCodeSD_;
  if (attribute_ == "ST") return dbCodeST_;
  if (attribute_ == "UT" || attribute_ == "SU" || attribute_ == "ZZ" || attribute_ == "SZ") return dbCodeUT_;
  return std::string();
}

void CDBAccess::pushSettings() {
  if (!saved_.empty()) return;
  // The order here must match the targets in popSettings, which restores by position.
  saved_ = {dbCodeSD_,   dbCodeUT_,  dbCodeST_,   groupCodeL_, groupCodeM_, groupCodeS_,
            dataCode_,   locateCode_, attribute_, tableName_,  dbCode2_,    locateCode2_};
}

void CDBAccess::popSettings() {
  if (saved_.empty()) return;
  std::string* const targets[] = {&dbCodeSD_,   &dbCodeUT_,   &dbCodeST_,  &groupCodeL_, &groupCodeM_, &groupCodeS_,
                                  &dataCode_,   &locateCode_, &attribute_, &tableName_,  &dbCode2_,    &locateCode2_};
  for (std::size_t i = 0; i < saved_.size(); ++i) *targets[i] = std::move(saved_[i]);
  saved_.clear();
}

void CDBAccess::commitAll() {
  for (const auto& entry : modules_)
    if (entry.second != nullptr) entry.second->commitRetaining();
}

std::unique_ptr<CDataItem> CDBAccess::getItem() {
  const std::string code = getDBCodeOfAttribute();
  CDatabaseModule* module = findModule(attribute_, tableName_);
  if (module == nullptr) return nullptr;

  try {
    module->commitRetaining();
    // A set override wins, so even an attribute whose code is "" can reach a database.
    module->useDB(dbCodeOverride_.empty() ? code : dbCodeOverride_);
    if (module->getDBCode().empty()) return nullptr;  // it never found a database
    module->setDBCode2(dbCode2_);
    module->setGroupCodeL(groupCodeL_);
    module->setGroupCodeM(groupCodeM_);
    module->setGroupCodeS(groupCodeS_);
    module->setDataCode(dataCode_);
    module->setLocateCode(locateCode_);
    module->setLocateCode2(locateCode2_);
    module->setTreeLevel(treeLevelOf(groupCodeL_, groupCodeM_, groupCodeS_));
    if (!module->runSelectSingle()) return nullptr;
  } catch (...) {
    try {
      module->commitRetaining();
    } catch (...) {
      // The select's failure is the one the caller must hear of.
    }
    throw;
  }

  std::unique_ptr<CDataItem> item;
  try {
    item = module->createItem();
    module->commitRetaining();
    // createItem may give null, and asUnitPriceSheet dereferences its argument, so the call is
    // guarded.
    if (item) item = asUnitPriceSheet(std::move(item));
    if (auto* sheet = dynamic_cast<CTankahyouData*>(item.get()); sheet != nullptr && isKindST(*sheet)) {
      // Starting at the current depth keeps levels counting across readers nested through this
      // accessor.
      CListDataReadDB reader(CListDataReadDB::Lock::None, sheet, this, readingDepth_);
      reader.read();
    }
  } catch (CException& e) {
    e.show();
  } catch (const std::exception& e) {
    plat::showPlatformException(e);
  }
  // This runs also after a shown failure, so the transaction is committed retaining however the
  // read ended.
  module->commitRetaining();
  return item;
}

}  // namespace VantrelDBModuleV2
