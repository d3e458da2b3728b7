#include "Src/DBModuleV2/CListDataReadDB.h"

#include <exception>
#include <memory>
#include <utility>

#include "Src/DBModuleV2/CDBAccess.h"
#include "Src/DBModuleV2/CDatabaseModule.h"
#include "dataitems/CLineData.h"
#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/KindCodes.h"
#include "foundation/CException.h"
#include "foundation/OnScopeExit.h"
#include "platform/errors.h"
#include "platform/eventloop.h"
#include "platform/msgbox.h"
#include "platform/numtext.h"
#include "platform/ui.h"

namespace VantrelDBModuleV2 {

namespace {

// RefProductID of a line whose item always lives in the database "9900",
// whatever its attribute; and the mark of a line whose item is missing.
const char* const kCommonProductID = "9900";
const char* const kMissingMark = "####";
constexpr std::uint8_t kNoStandInCategory = 8;  // "LL" lines

// A standard exception that is none of the program's own.
void showForeign(const std::exception& e) {
  plat::showMessage("C++例外", plat::exceptionMessage(e), plat::MsgIcon::Warning);
}

// Runs the action; the program's own exceptions and standard ones are shown
// and end there.
template <class Action>
void shownOnFailure(Action&& action) {
  try {
    action();
  } catch (CException& e) {
    e.show();
  } catch (const std::exception& e) {
    showForeign(e);
  }
}

// The line takes the item as its reference; an item it hands back dies here.
void link(CLineData& line, std::unique_ptr<CDataItem> item) {
  const std::unique_ptr<CDataItem> handedBack = line.setReference(std::move(item));
}

}  // namespace

CListDataReadDB::CListDataReadDB(Lock lock, CTankahyouData* root, CDBAccess* access, int startDepth)
    : lock_(lock), root_(root), access_(access), startDepth_(startDepth) {}

void CListDataReadDB::read() {
  if (access_ == nullptr || root_ == nullptr) return;
  std::unique_ptr<plat::IBusyIndicator> busy;
  if (lock_ == Lock::Window) busy = plat::createBusyIndicator(true);

  shownOnFailure([&] {
    groupCodeL_ = root_->getFieldText(fid::GroupCodeL);
    groupCodeM_ = root_->getFieldText(fid::GroupCodeM);
    groupCodeS_ = root_->getFieldText(fid::GroupCodeS);
    dataCode_ = root_->getFieldText(fid::DataCode);
    depth_ = startDepth_;
    readItem(*root_);
    done_ = true;
  });
}

void CListDataReadDB::readItem(CTankahyouData& item) {
  if (++depth_ > kDepthLimit) {
    --depth_;
    plat::showMessage("データ読み込み:階層の上限",
                      "データ読み込みの際、階層が上限の " + plat::intToStr(kDepthLimit) +
                          " を越えましたので、読み込みを中断します。",
                      plat::MsgIcon::Error);
    return;
  }
  OnScopeExit leave([this] { --depth_; });
  shownOnFailure([&] {
    readLines(item);
    CDataList& rows = item.getRows();
    for (std::size_t i = 0; i < rows.count(); ++i) {
      // A share keeps the row alive whatever the message queue does to
      // the list meanwhile.
      const std::shared_ptr<CDataItem> row = rows.sharedAt(i);
      resolveLine(dynamic_cast<CLineData*>(row.get()));
      plat::processMessages();
    }
  });
}

void CListDataReadDB::readLines(CTankahyouData& item) {
  CDatabaseModule* module = access_->findModule("ST", "Sheets");
  if (module == nullptr) return;
  shownOnFailure([&] {
    module->commitRetaining();
    module->useDB(item.getFieldText(fid::ProductID));
    module->setGroupCodeL(item.getFieldText(fid::GroupCodeL));
    module->setGroupCodeM(item.getFieldText(fid::GroupCodeM));
    module->setGroupCodeS(item.getFieldText(fid::GroupCodeS));
    module->setDataCode(item.getFieldText(fid::DataCode));
    module->runSelectMulti();
    while (!module->eof()) {
      auto line = std::make_shared<CLineData>();
      module->getCurrentData(*line);
      item.getRows().add(std::move(line));
      module->next();
      plat::processMessages();
    }
    module->commitRetaining();
  });
}

bool CListDataReadDB::refersToRoot(const CLineData& line) const {
  if (groupCodeL_.empty() && groupCodeM_.empty() && groupCodeS_.empty() && dataCode_.empty()) return false;
  return line.getFieldText(fid::RefGroupCodeL) == groupCodeL_ && line.getFieldText(fid::RefGroupCodeM) == groupCodeM_ &&
         line.getFieldText(fid::RefGroupCodeS) == groupCodeS_ && line.getFieldText(fid::RefDataCode) == dataCode_;
}

void CListDataReadDB::resolveLine(CLineData* line) {
  if (line == nullptr) return;
  if (refersToRoot(*line)) {
    plat::showMessage("データ読み込み:自己参照構造の発見",
                      "呼び出し元データと明細下のデータが同一の箇所を発見しました。\n"
                      "無限にデータを読み込むことになるので、この箇所のデータ読み込みを中断します。",
                      plat::MsgIcon::Error);
    return;
  }
  // The override is no setting the save keeps; without putting it back, a
  // "9900" line would leave every later read of the accessor's owner on
  // that database.
  const std::string override = access_->getDBCodeOverride();
  shownOnFailure([&] {
    access_->commitAll();
    access_->pushSettings();
    OnScopeExit restore([&] {
      access_->popSettings();
      access_->setDBCodeOverride(override);
    });
    resolveReference(*line);
  });
}

void CListDataReadDB::resolveReference(CLineData& line) {
  CDBAccess& a = *access_;
  a.setAttribute(line.getFieldText(fid::Attribute));
  if (line.getFieldText(fid::RefProductID) == kCommonProductID) {
    a.setDBCodeOverride(kCommonProductID);
  } else {
    a.setDBCodeOverride(std::string());
    line.setFieldText(fid::ProductID, a.getDBCodeOfAttribute());
  }
  const std::string l = line.getFieldText(fid::RefGroupCodeL);
  const std::string m = line.getFieldText(fid::RefGroupCodeM);
  const std::string s = line.getFieldText(fid::RefGroupCodeS);
  const std::string dataCode = line.getFieldText(fid::RefDataCode);
  a.setTableName("Datas");
  a.setGroupCodeL(l);
  a.setGroupCodeM(m);
  a.setGroupCodeS(s);
  a.setDataCode(dataCode);

  std::unique_ptr<CDataItem> item;
  {
    // A sheet read for this line starts one level below the reading.
    const int outer = a.getReadingDepth();
    a.setReadingDepth(depth_);
    OnScopeExit back([&] { a.setReadingDepth(outer); });
    item = a.getItem();
  }
  if (item) {
    link(line, std::move(item));
    return;
  }
  if (!(l + m + s).empty() && !dataCode.empty()) {
    line.setFieldText(fid::RefProductID, kMissingMark);
    return;
  }
  const std::uint8_t category = kindCategory(line.getKind());
  if (category == kNoStandInCategory) return;
  auto standIn = std::make_unique<CStdData>(category);
  line.fillRecord(standIn.get());
  link(line, std::move(standIn));
}

}  // namespace VantrelDBModuleV2
