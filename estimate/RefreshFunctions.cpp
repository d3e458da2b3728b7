// update and reconnect: a row of the current list refreshed from the
// databases, and the owner sheet's place in the tree handed to a row's
// sub-sheet.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "Src/DBModuleV2/CDBAccess.h"
#include "dataitems/CDataList.h"
#include "dataitems/CDataListDecorator.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanNodeData.h"
#include "estimate/DataFunctionObjects.h"
#include "estimate/DataFunctions.h"
#include "estimate/EstimateWalks.h"
#include "estimate/private/DataFunctionSupport.h"
#include "foundation/CScriptException.h"
#include "foundation/OnScopeExit.h"
#include "macro/CScriptVariables.h"
#include "platform/cp932.h"
#include "platform/msgbox.h"
#include "platform/numtext.h"

namespace EstimateDataFunctions {

using namespace detail;
using Script::CScriptObject;
using VantrelDBModuleV2::CDBAccess;

namespace {

constexpr const char* kUpdateWhere = "CScriptFunctionUpdateObject::exec()";
constexpr const char* kReconnectWhere = "CScriptFunctionReconnectObject::exec()";
constexpr const char* kNoDecorator = "\n\nCDataListDecorator not found.";

bool isRowArgument(const ArgumentValue& value) {
  return value.kind == Script::kindNumber || value.kind == Script::kindString;
}

// The row an update or reconnect names: a NUMBER is a 1-based row number
// (its text must be an integer: EConvertError otherwise), a STRING the first
// row of that DataType. The row at the list's cursor once the decorator
// moved there; null when it could not (a failed setRow still moves it:
// callers hold a SavedPosition).
CDataItem* moveToRow(CDataListDecorator& decorator, const ArgumentValue& row) {
  if (row.kind != Script::kindNumber) return decorator.setRowByDataType(row.text) ? decorator.currentItem() : nullptr;
  const std::int64_t number = plat::strToInt(row.text);
  const int index = number < 1 ? -1 : static_cast<int>(std::min<std::int64_t>(number - 1, INT_MAX));
  return decorator.setRow(index) ? decorator.currentItem() : nullptr;
}

std::string trimmed(const CDataItem& item, int id) { return plat::cp932::trim(item.getFieldText(id)); }

// Bytes from..from+count of the text, as far as it reaches.
std::string part(const std::string& text, std::size_t from, std::size_t count) {
  return from < text.size() ? text.substr(from, count) : std::string();
}

// The accessor's settings that update changes, put back on every way out.
// Taken by value rather than through the accessor's own single saved set,
// which a caller of the accessor may hold already.
class SavedAccessSettings {
 public:
  explicit SavedAccessSettings(CDBAccess& access)
      : access_(access),
        table_(access.getTableName()),
        attribute_(access.getAttribute()),
        l_(access.getGroupCodeL()),
        m_(access.getGroupCodeM()),
        s_(access.getGroupCodeS()),
        data_(access.getDataCode()),
        locate_(access.getLocateCode()) {}
  ~SavedAccessSettings() {
    access_.setTableName(table_);
    access_.setAttribute(attribute_);
    access_.setGroupCodeL(l_);
    access_.setGroupCodeM(m_);
    access_.setGroupCodeS(s_);
    access_.setDataCode(data_);
    access_.setLocateCode(locate_);
  }
  SavedAccessSettings(const SavedAccessSettings&) = delete;
  SavedAccessSettings& operator=(const SavedAccessSettings&) = delete;

 private:
  CDBAccess& access_;
  std::string table_, attribute_, l_, m_, s_, data_, locate_;
};

// A row update leaves alone: one cleared of its reference, a fixed one, and
// one that already refers to the requested item.
bool keepsItsReference(const CDataItem& row, const std::string& attribute, const std::string& groupCode,
                       const std::string& dataCode) {
  if (trimmed(row, fid::RefProductID) == "ClearRef" && trimmed(row, fid::RefDataCode) == "ClearRef") return true;
  if (row.isFixed(fid::FixedFlag) || row.isFixed(fid::UserFixedFlag)) return true;
  const std::string refGroup = plat::cp932::trim(row.getFieldText(fid::RefGroupCodeL) +
                                                 row.getFieldText(fid::RefGroupCodeM) +
                                                 row.getFieldText(fid::RefGroupCodeS));
  return trimmed(row, fid::Attribute) == plat::cp932::trim(attribute) &&
         refGroup == plat::cp932::trim(groupCode) && trimmed(row, fid::RefDataCode) == plat::cp932::trim(dataCode);
}

std::string notFoundMessage(const CDBAccess& access) {
  return "指定されたデータコード\n\nAttribute :  " + access.getAttribute() +
         "\nProductID :  " + access.getDBCodeOfAttribute() + "\nGroupCode :  " + access.getGroupCodeL() +
         access.getGroupCodeM() + access.getGroupCodeS() + "\nDataCode :  " + access.getDataCode() +
         "\nLocateCode :  " + access.getLocateCode() + "\n\nが示すデータは、データベースにありません。";
}

void showDebugBox(const char* text) { plat::showMessage("Debug", text, plat::MsgIcon::None, plat::MsgButtons::Ok); }

}  // namespace

CScriptObject* CUpdateFunction::call(Script::CScriptCall& c) {
  if (getActiveSplit() == 0) return c.held();
  if (Script::getSystemVariable("$SysCalcMode") != nullptr && Script::getTrimmedSystemVariable("$SysCalcMode") == "1") {
    if (claimDebugBox()) showDebugBox("$CalcMode is NOT NULL (= Simulation Mode)");
    return c.held();
  }
  HeldDecorator rows(getDataListDecorator(), c, kUpdateWhere, std::string(kFatal) + kNoDecorator);
  CDBAccess* access = getDBAccess();
  if (access == nullptr) raiseRuntime(*this, std::string(kFatal) + "\n\nCDataItemAccessor not found.", kUpdateWhere);

  SavedPosition saved(rows);
  std::vector<ArgumentValue> args;
  for (std::size_t i = 0; i < c.count(); ++i) args.push_back(rows.run(i));
  const bool fits = (args.size() == 4 || args.size() == 5) && isRowArgument(args[0]) &&
                    std::all_of(args.begin() + 1, args.end(),
                                [](const ArgumentValue& a) { return a.kind == Script::kindString; });
  if (!fits) raiseRuntime(*this, kNotValue, kUpdateWhere);

  SavedAccessSettings settings(*access);
  const std::string& groupCode = args[2].text;
  access->setTableName("Datas");
  access->setAttribute(args[1].text);
  access->setGroupCodeL(plat::cp932::trim(part(groupCode, 0, 3)));
  access->setGroupCodeM(plat::cp932::trim(part(groupCode, 3, 2)));
  access->setGroupCodeS(plat::cp932::trim(part(groupCode, 5, 3)));
  access->setDataCode(args[3].text);
  if (args.size() == 5) access->setLocateCode(args[4].text);

  CDataListDecorator& decorator = rows.get();
  CDataItem* target = moveToRow(decorator, args[0]);
  if (target == nullptr) {
    if (debugLevelHas("__UPDATE_CHECK")) raiseRuntime(*this, "update[] で更新すべき行が見つかりません.", kUpdateWhere);
    return c.held();
  }
  std::optional<SavedPosition> atTarget(std::in_place, rows);
  if (keepsItsReference(*target, args[1].text, groupCode, args[3].text)) return c.held();

  std::unique_ptr<CDataItem> item;
  try {
    item = access->getItem();
  } catch (const std::exception&) {
    raiseRuntime(*this, "DBAccess->getItem() で例外発生.", kUpdateWhere);
  }
  if (!item) throw ScriptDatabaseRecordNotFound(notFoundMessage(*access), getLine(), kUpdateWhere);
  atTarget.reset();
  // What the row does not take is freed here.
  std::unique_ptr<CDataItem> refused = decorator.updateCurrent(std::move(item));
  writeDataFunctionConsole("update[].exec() は実行されました:update[" + groupText() + "]");
  return c.held();
}

CScriptObject* CReconnectFunction::call(Script::CScriptCall& c) {
  if (getActiveSplit() == 0) {
    if (claimDebugBox()) showDebugBox("ActiveSplit = High");
    return c.held();
  }
  // Re-pointing may release the owner, and with it this decorator and its
  // list (a running calculation of the owner keeps it until it returns):
  // the position goes back only while it is there.
  HeldDecorator rows(getDataListDecorator(), c, kReconnectWhere, std::string(kFatal) + kNoDecorator);
  SavedPosition saved(rows);
  std::vector<ArgumentValue> args;
  for (std::size_t i = 0; i < c.count(); ++i) args.push_back(rows.run(i));
  if (args.size() != 2 || !isRowArgument(args[0]) || args[1].kind != Script::kindString)
    raiseRuntime(*this, kNotValue, kReconnectWhere);

  CDataListDecorator& decorator = rows.get();
  CDataItem* row = moveToRow(decorator, args[0]);
  if (row == nullptr && debugLevelHas("__UPDATE_CHECK"))
    raiseRuntime(*this, "reconnect[] で移動すべき行が見つかりません.", kReconnectWhere);
  if (args[1].text != "parent") raiseRuntime(*this, "第2引数のパラメータが不正です。", kReconnectWhere);
  CDataItem* owner = decorator.getOwner();
  if (owner == nullptr) raiseRuntime(*this, "移動先の親データがありません。", kReconnectWhere);
  auto* ownerSheet = dynamic_cast<CSekisanData*>(owner);
  auto* node = dynamic_cast<CSekisanNodeData*>(row);
  if (ownerSheet == nullptr || node == nullptr) return c.held();

  const std::shared_ptr<CDataItem> keepRow = estimate_walks::shareOf(node);
  CSekisanData* subSheet = node->getSubSheet();
  node->unlinkChecked();
  CDataList linking;
  OnScopeExit emptied([&linking] { linking.clear(); });
  for (CLinkageInterface* linker : ownerSheet->getLinkingNodes())
    if (auto share = estimate_walks::shareOf(linker)) linking.addShared(std::move(share));
  for (std::size_t i = 0; i < linking.count(); ++i) {
    CDataItem* linker = linking.at(i);
    auto* sheet = dynamic_cast<CSekisanData*>(linker->getParent());
    if (sheet == nullptr) continue;
    const std::shared_ptr<CDataItem> keepSheet = estimate_walks::shareOf(sheet);
    CDataList& lines = sheet->getLines();
    lines.pushPosition();
    OnScopeExit back([&lines] { lines.popPosition(); });
    if (lines.find(linker)) lines.updateCurrent(subSheet);
  }
  return c.held();
}

}  // namespace EstimateDataFunctions
