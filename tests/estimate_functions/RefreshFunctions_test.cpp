// update refreshing rows from the databases through the item accessor, and
// reconnect handing the owner sheet's place to a row's sub-sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Src/DBModuleV2/CDBAccess.h"
#include "dataitems/CLineData.h"
#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/ItemState.h"
#include "macro/CScriptDataFunctions.h"
#include "tests/estimate/container_fixture.h"
#include "tests/estimate_functions/function_fixture.h"

namespace {

using namespace estimate_functions_test;
using namespace fid;

const std::string kUpdate = "CScriptFunctionUpdateObject::exec()";
const std::string kReconnect = "CScriptFunctionReconnectObject::exec()";

Outcome notFound(int line, const std::string& message) {
  return {"notfound at " + kUpdate + " line " + std::to_string(line), message};
}

// The container's host with an item accessor for update: one "Datas"
// module of attribute SD on database "K1" holding the record 010-01-010
// "0001" (a price of 100), and the console line captured.
class RefreshFunctions : public estimate_test::ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    access_.addModule("SD", &datas_);
    access_.setDBCodeSD("K1");
    datas_.addDatabase("K1");
    auto record = std::make_unique<CStdData>(1);
    record->setFieldText(GroupCodeL, "010");
    record->setFieldText(GroupCodeM, "01");
    record->setFieldText(GroupCodeS, "010");
    record->setFieldText(DataCode, "0001");
    record->setFieldText(ProductID, "K1");
    record->setFieldText(Attribute, "SD");
    record->setFieldText(Meisyou, "杭");
    record->setFieldText(Tanka, "100");
    datas_.addRow("K1", std::move(record));
    Script::CScriptFunctionUpdateObject::setDBAccess(&access_);
    setDataFunctionConsole([this](const std::string& line) { console_.push_back(line); });
  }
  void TearDown() override {
    setDataFunctionConsole(nullptr);
    ContainerTest::TearDown();
  }


  // A unit-price sheet, the macro host: a breakdown line (DataType "L")
  // referring to another record, then a plain row (DataType "P").
  void fillUnitSheet() {
    line_ = std::make_shared<CLineData>();
    for (auto [id, text] : {std::pair{Attribute, "SD"}, {DataType, "L"}, {RefGroupCodeL, "020"},
                            {RefDataCode, "0002"}, {Meisyou, "old"}, {Suuryou, "2"}, {Tanka, "100"}})
      set(*line_, id, text);
    plain_ = std::make_shared<CStdData>();
    for (auto [id, text] : {std::pair{DataType, "P"}, {Suuryou, "3"}, {Tanka, "10"}}) set(*plain_, id, text);
    unitSheet_.getRows().add(line_);
    unitSheet_.getRows().add(plain_);
    setScriptDataListDecorator(&unitSheet_.getDecorator());
  }
  // The accessor's settings as one text, to see them come back.
  std::string accessSettings() const {
    return access_.getTableName() + "|" + access_.getAttribute() + "|" + access_.getGroupCodeL() + "|" +
           access_.getGroupCodeM() + "|" + access_.getGroupCodeS() + "|" + access_.getDataCode() + "|" +
           access_.getLocateCode();
  }

  vt_test::StandInModule datas_{"Datas"};
  VantrelDBModuleV2::CDBAccess access_;
  std::vector<std::string> console_;
  CTankahyouData unitSheet_;
  std::shared_ptr<CLineData> line_;
  std::shared_ptr<CStdData> plain_;
};

TEST_F(RefreshFunctions, UpdateRefreshesABreakdownLineOnce) {
  fillUnitSheet();
  CDataListDecorator& decorator = unitSheet_.getDecorator();
  decorator.setRow(1);
  access_.setTableName("Sheets");
  access_.setAttribute("ST");
  access_.setLocateCode("LOC");
  const std::string before = accessSettings();
  access_.pushSettings();  // a set the accessor's owner keeps: update leaves it

  const std::string macro = "update[1 : \"SD\" : \"01001010\" : \"0001\"]";
  EXPECT_EQ(outcomeOf(macro), (Outcome{"NULL", ""}));
  EXPECT_EQ(line_->getFieldText(Meisyou), "杭");
  EXPECT_EQ(line_->getFieldText(RefGroupCodeL) + line_->getFieldText(RefGroupCodeM) +
                line_->getFieldText(RefGroupCodeS) + "/" + line_->getFieldText(RefDataCode),
            "01001010/0001");
  ASSERT_EQ(datas_.selects().size(), 1u);
  const vt_test::StandInModule::Select& select = datas_.selects()[0];
  EXPECT_EQ(select.dbCode + "|" + select.groupCodeL + "|" + select.groupCodeM + "|" + select.groupCodeS + "|" +
                select.dataCode + "|" + select.locateCode,
            "K1|010|01|010|0001|LOC");  // no fifth argument: the locate code as it was
  EXPECT_EQ(console_, std::vector<std::string>{"update[].exec() は実行されました:update[1 : \"SD\" : \"01001010\" : \"0001\"]"});
  EXPECT_EQ(decorator.getRow(), 1);
  EXPECT_EQ(decorator.currentItem(), plain_.get());
  EXPECT_EQ(accessSettings(), before);

  // The line refers to that record now: the same call reads nothing, also
  // with blanks around the codes and the row named by its DataType.
  for (const char* again : {"update[1 : \"SD\" : \"01001010\" : \"0001\"]", "update[\"L\" : \" SD\" : \"01001010 \" : \"0001 \"]"})
    EXPECT_EQ(outcomeOf(again), (Outcome{"NULL", ""})) << again;
  EXPECT_EQ(datas_.selects().size(), 1u);
  EXPECT_EQ(console_.size(), 1u);

  // The group code is cut at 3 and 5; a fifth argument is the locate code.
  const struct {
    const char* macro;
    const char* keys;
  } cuts[] = {
      {"update[\"L\" : \"SD\" : \"0200102\" : \"0002\" : \"L9\"]", "020|01|02|0002|L9"},
      {"update[2 : \"SD\" : \"02\" : \"0002\"]", "02|||0002|LOC"},
      {"update[2 : \"SD\" : \" 1  2  3 \" : \"0002\"]", "1|2|3|0002|LOC"},
  };
  for (const auto& c : cuts) {
    const Outcome outcome = outcomeOf(c.macro);
    EXPECT_EQ(outcome.kind, "notfound at " + kUpdate + " line 1") << c.macro;
    const vt_test::StandInModule::Select& s = datas_.selects().back();
    EXPECT_EQ(s.groupCodeL + "|" + s.groupCodeM + "|" + s.groupCodeS + "|" + s.dataCode + "|" + s.locateCode, c.keys)
        << c.macro;
  }
  EXPECT_EQ(accessSettings(), before);
  EXPECT_TRUE(access_.hasSavedSettings());
  EXPECT_EQ(decorator.getRow(), 1);
  EXPECT_EQ(decorator.currentItem(), plain_.get());
}

TEST_F(RefreshFunctions, UpdateLeavesRowsAloneAndReportsWhatIsMissing) {
  fillUnitSheet();
  CDataListDecorator& decorator = unitSheet_.getDecorator();
  const std::string request = " : \"SD\" : \"01001010\" : \"0001\"]";
  auto leftAlone = [&](const std::string& what) {
    EXPECT_EQ(line_->getFieldText(Meisyou), "old") << what;
    EXPECT_TRUE(datas_.selects().empty()) << what;
    EXPECT_TRUE(console_.empty()) << what;
  };
  // Rows that keep their reference, and rows that are not there.
  for (auto [id, text] : {std::pair{FixedFlag, "2"}, {UserFixedFlag, "3"}}) {
    set(*line_, id, text);
    EXPECT_EQ(outcomeOf("update[1" + request), (Outcome{"NULL", ""}));
    set(*line_, id, "0");
    leftAlone(text);
  }
  set(*line_, RefProductID, "ClearRef");
  set(*line_, RefDataCode, "ClearRef");
  EXPECT_EQ(outcomeOf("update[1" + request), (Outcome{"NULL", ""}));
  leftAlone("ClearRef");
  set(*line_, RefDataCode, "0002");
  for (const char* row : {"0", "3", "-1", "\"none\""})
    EXPECT_EQ(outcomeOf("update[" + std::string(row) + request), (Outcome{"NULL", ""})) << row;
  leftAlone("missing rows");
  {
    CPushPopActiveSplit keep;
    setActiveSplit(0);
    EXPECT_EQ(outcomeOf("update[1" + request), (Outcome{"NULL", ""}));
  }
  leftAlone("split 0");
  EXPECT_EQ(decorator.getRow(), 0);
  decorator.setRow(1);

  setSystemVariable("$DebugLevel", "\"__UPDATE_CHECK\"");
  const std::string noRow = "update[] で更新すべき行が見つかりません.";
  expectOutcomes({
      {"update[3" + request, runtimeError(kUpdate, 1, noRow)},
      {"\nupdate[\"none\"" + request, runtimeError(kUpdate, 2, noRow)},
      {"update[1 : \"SD\" : \"01001010\"]", runtimeError(kUpdate, 1, kNotValue)},
      {"update[1 : \"SD\" : \"01001010\" : \"0001\" : \"L\" : \"X\"]", runtimeError(kUpdate, 1, kNotValue)},
      {"update[true" + request, runtimeError(kUpdate, 1, kNotValue)},
      {"update[1 : 5 : \"01001010\" : \"0001\"]", runtimeError(kUpdate, 1, kNotValue)},
      {"update[1 : \"SD\" : 1001010 : \"0001\"]", runtimeError(kUpdate, 1, kNotValue)},
      {"update[1 : \"SD\" : \"01001010\" : 1]", runtimeError(kUpdate, 1, kNotValue)},
      {"update[1 : \"SD\" : \"01001010\" : \"0001\" : 2]", runtimeError(kUpdate, 1, kNotValue)},
      {"update[1 : \"SD\" : \"01001010\" : \"0009\" : \"L2\"]",
       notFound(1,
                "指定されたデータコード\n\nAttribute :  SD\nProductID :  K1\nGroupCode :  01001010\nDataCode :  "
                "0009\nLocateCode :  L2\n\nが示すデータは、データベースにありません。")},
      {"update[1 : \"ZZ\" : \"01001010\" : \"0001\"]",  // no module of that attribute
       notFound(1,
                "指定されたデータコード\n\nAttribute :  ZZ\nProductID :  \nGroupCode :  01001010\nDataCode :  "
                "0001\nLocateCode :  \n\nが示すデータは、データベースにありません。")},
  });
  // A failing read of the platform's kind, and a row number that is no
  // integer (the conversion error reaches the macro runner as it is).
  datas_.failNextSelect([] { throw std::runtime_error("connection lost"); });
  EXPECT_EQ(outcomeOf("update[1" + request), runtimeError(kUpdate, 1, "DBAccess->getItem() で例外発生."));
  const Outcome notInteger = outcomeOf("update[1.5" + request);
  EXPECT_EQ(notInteger.kind, "runtime at CScript::exec() line 1");
  EXPECT_NE(notInteger.text.find("C++例外が発生しました。"), std::string::npos) << notInteger.text;

  EXPECT_EQ(line_->getFieldText(Meisyou), "old");
  EXPECT_EQ(decorator.getRow(), 1);
  EXPECT_EQ(decorator.currentItem(), plain_.get());
  EXPECT_EQ(accessSettings(), "||||||");
  EXPECT_TRUE(console_.empty());

  Script::CScriptFunctionUpdateObject::setDBAccess(nullptr);
  EXPECT_EQ(outcomeOf("update[1" + request),
            runtimeError(kUpdate, 1, std::string(kFatal) + "\n\nCDataItemAccessor not found."));
  Script::setDataFunctionDecorators(nullptr);
  EXPECT_EQ(outcomeOf("update[1" + request),
            runtimeError(kUpdate, 1, std::string(kFatal) + "\n\nCDataListDecorator not found."));
}

TEST_F(RefreshFunctions, SimulationModeShowsItsBoxOnceAndDoesNothing) {
  fillUnitSheet();
  const std::string macro = "update[1 : \"SD\" : \"01001010\" : \"0001\"]";
  setSystemVariable("$SysCalcMode", "\" 1 \"");
  Script::setDataFunctionDecorators(nullptr);  // not reached
  EXPECT_EQ(outcomeOf(macro), (Outcome{"NULL", ""}));
  EXPECT_EQ(outcomeOf(macro), (Outcome{"NULL", ""}));
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_EQ(box_->shown()[0].caption, "Debug");
  EXPECT_EQ(box_->shown()[0].text, "$CalcMode is NOT NULL (= Simulation Mode)");
  EXPECT_EQ(box_->shown()[0].buttons, plat::MsgButtons::Ok);

  setScriptDataListDecorator(&unitSheet_.getDecorator());
  setSystemVariable("$SysCalcMode", "\"0\"");
  EXPECT_EQ(outcomeOf(macro), (Outcome{"NULL", ""}));
  EXPECT_EQ(line_->getFieldText(Meisyou), "杭");
  EXPECT_EQ(box_->shown().size(), 1u);
}

// In a sheet calculation the second row's macro refreshes the first row;
// the third row's price, the amounts above it, still sees the rows above.
TEST_F(RefreshFunctions, UpdateInARowsMacroKeepsTheCalculationsRow) {
  fillUnitSheet();
  auto last = std::make_shared<CStdData>();
  set(*last, Suuryou, "1");
  last->setFieldSource(Tanka, "kingaku[\"!\"]");
  unitSheet_.getRows().add(last);
  plain_->setText("update[1 : \"SD\" : \"01001010\" : \"0001\"]");
  unitSheet_.evaluate();
  EXPECT_EQ(line_->getFieldText(Meisyou), "杭");
  EXPECT_EQ(console_.size(), 1u);
  EXPECT_EQ(last->getFieldText(Tanka), "230");
  EXPECT_EQ(unitSheet_.getFieldText(Total), "460");
  EXPECT_TRUE(box_->shown().empty());
}

// A line-node row is refreshed through the container: the node links the
// sheet made from the record, which is saved before the node.
TEST_F(RefreshFunctions, UpdateOfANodeRowLinksTheSheetMadeFromTheRecord) {
  CNormalSekisanData* owner = sheet("SD", "owner");
  auto row = node(owner, "SD");
  setScriptDataListDecorator(&owner->getDecorator());
  EXPECT_EQ(outcomeOf("update[1 : \"SD\" : \"01001010\" : \"0001\"]"), (Outcome{"NULL", ""}));
  CSekisanData* made = row->getSubSheet();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getFieldText(Meisyou), "杭");
  EXPECT_EQ(complex_->findSheet(code(made)), made);
  const auto at = [&](const std::string& entry) { return std::find(log_.begin(), log_.end(), entry) - log_.begin(); };
  const auto sheetWrite = at("sheet write S:" + code(made));
  const auto nodeWrite = at("node write " + estimate_test::logName(*row));
  EXPECT_LT(sheetWrite, nodeWrite);
  EXPECT_LT(nodeWrite, static_cast<std::ptrdiff_t>(log_.size()));
  EXPECT_EQ(console_.size(), 1u);
}

// Two sheets link the owner; the owner's first row links the sheet that
// takes its place.
class Reconnect : public RefreshFunctions {
 protected:
  void SetUp() override {
    RefreshFunctions::SetUp();
    build();
  }
  // A tree of its own: the owner, the sheet that takes its place, the two
  // linking sheets.
  void build() {
    owner_ = sheet("SD", "owner");
    sub_ = sheet("SD", "sub");
    linkers_.clear();
    for (const char* name : {"P", "Q"}) {
      CNormalSekisanData* parent = sheet("SD", name);
      linkers_.push_back(node(parent, "SD", owner_));
    }
    row_ = node(owner_, "SD", sub_);
    other_ = node(owner_, "SD");
  }
  void TearDown() override {
    Script::setDataFunctionDecorators(nullptr);
    RefreshFunctions::TearDown();
  }
  void expectReconnected(const CItemRef& owner) {
    for (const auto& linker : linkers_) EXPECT_EQ(linker->getSubSheet(), sub_);
    EXPECT_EQ(sub_->linkingCount(), 2u);
    EXPECT_EQ(row_->getSubSheet(), nullptr);
    EXPECT_EQ(owner.get(), nullptr);  // released once nothing linked it
    EXPECT_EQ(complex_->findSheet(ownerCode_), nullptr);
  }

  CNormalSekisanData* owner_ = nullptr;
  CNormalSekisanData* sub_ = nullptr;
  std::string ownerCode_;
  std::vector<std::shared_ptr<CNormalSekisanNodeData>> linkers_;
  std::shared_ptr<CNormalSekisanNodeData> row_, other_;
};

// The owner's own macro re-points its linking nodes and lets the owner go:
// its calculation holds it until it returns, so a function whose own
// argument did it goes on with the owner's rows (gone with the owner's
// records: nothing to sum).
TEST_F(Reconnect, TheRunningOwnerHandsItsPlaceToTheRowsSheet) {
  for (const char* text : {"reconnect[1 : \"parent\"]", "$k = kingaku[merge[reconnect[1 : \"parent\"] : \"*\"]]"}) {
    build();
    set(*other_, Kingaku, "40");
    ownerCode_ = code(owner_);
    const CItemRef owner(owner_);
    const std::size_t deletes = std::count(log_.begin(), log_.end(), "sheet delete S:" + ownerCode_);
    owner_->setText(text);
    owner_->evaluate();
    expectReconnected(owner);
    EXPECT_TRUE(box_->shown().empty()) << text;
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "sheet delete S:" + ownerCode_), deletes + 1) << text;
  }
  EXPECT_EQ(systemVariable("$k"), "0");
}

// Called from outside a calculation the owner goes at once; the decorator,
// gone with it, is left alone.
TEST_F(Reconnect, AnOwnerReleasedOutsideACalculationGoesAtOnce) {
  ownerCode_ = code(owner_);
  const CItemRef owner(owner_);
  setScriptDataListDecorator(&owner_->getDecorator());
  EXPECT_EQ(outcomeOf("reconnect[\"none\" : \"parent\"]"), (Outcome{"NULL", ""}));  // no such row
  EXPECT_NE(owner.get(), nullptr);
  EXPECT_EQ(outcomeOf("reconnect[1 : \"parent\"]"), (Outcome{"NULL", ""}));
  expectReconnected(owner);
}

TEST_F(Reconnect, ArgumentsRowsAndOwnersThatDoNothingOrFail) {
  CDataListDecorator& decorator = owner_->getDecorator();
  setScriptDataListDecorator(&decorator);
  decorator.setRow(0);
  const std::string wrongParameter = "第2引数のパラメータが不正です。";
  expectOutcomes({
      {"reconnect[1]", runtimeError(kReconnect, 1, kNotValue)},
      {"reconnect[1 : \"parent\" : 2]", runtimeError(kReconnect, 1, kNotValue)},
      {"reconnect[true : \"parent\"]", runtimeError(kReconnect, 1, kNotValue)},
      {"\nreconnect[1 : 2]", runtimeError(kReconnect, 2, kNotValue)},
      {"reconnect[1 : \"Parent\"]", runtimeError(kReconnect, 1, wrongParameter)},
      {"reconnect[9 : \"x\"]", runtimeError(kReconnect, 1, wrongParameter)},  // checked without a row too
      {"reconnect[9 : \"parent\"]", {"NULL", ""}},
      {"reconnect[2 : \"parent\"]", {"NULL", ""}},  // its node links nothing: nothing to hand on
  });
  setSystemVariable("$DebugLevel", "\"__UPDATE_CHECK\"");
  EXPECT_EQ(outcomeOf("reconnect[9 : \"parent\"]"),
            runtimeError(kReconnect, 1, "reconnect[] で移動すべき行が見つかりません."));
  EXPECT_EQ(decorator.getRow(), 0);
  EXPECT_EQ(decorator.currentItem(), row_.get());
  for (const auto& linker : linkers_) EXPECT_EQ(linker->getSubSheet(), owner_);
  EXPECT_EQ(row_->getSubSheet(), sub_);

  // Split 0: a box once, nothing else.
  {
    CPushPopActiveSplit keep;
    setActiveSplit(0);
    EXPECT_EQ(outcomeOf("reconnect[1 : \"parent\"]"), (Outcome{"NULL", ""}));
    EXPECT_EQ(outcomeOf("reconnect[1 : \"parent\"]"), (Outcome{"NULL", ""}));
  }
  ASSERT_EQ(box_->shown().size(), 1u);
  EXPECT_EQ(box_->shown()[0].caption, "Debug");
  EXPECT_EQ(box_->shown()[0].text, "ActiveSplit = High");
  EXPECT_EQ(row_->getSubSheet(), sub_);

  // A list of no owner, and an owner that is no estimate sheet.
  CDataList bare;
  bare.add(std::make_shared<CStdData>());
  CDataListDecorator bareDecorator(&bare);
  setScriptDataListDecorator(&bareDecorator);
  EXPECT_EQ(outcomeOf("reconnect[1 : \"parent\"]"), runtimeError(kReconnect, 1, "移動先の親データがありません。"));
  fillUnitSheet();
  EXPECT_EQ(outcomeOf("reconnect[1 : \"parent\"]"), (Outcome{"NULL", ""}));
  Script::setDataFunctionDecorators(nullptr);
  EXPECT_EQ(outcomeOf("reconnect[1 : \"parent\"]"),
            runtimeError(kReconnect, 1, std::string(kFatal) + "\n\nCDataListDecorator not found."));
}

// The host runs a macro directly (no calculation holds the owner) in which
// a reconnect inside another function's own argument releases the owner,
// and the owner's rows' view with it. The function fails as it does without
// a view, once, and touches nothing of what went; the owner's place is
// handed on all the same.
TEST_F(Reconnect, AFunctionWhoseOwnArgumentReleasesTheOwnerFails) {
  const std::string released = "reconnect[1 : \"parent\"]";
  const auto fatalAt = [](const std::string& location, const std::string& detail = "") {
    return runtimeError(location, 1, kFatal + detail);
  };
  const std::string noView = "\n\nCDataListDecorator not found.";
  const struct {
    std::string macro;
    Outcome outcome;
  } cases[] = {
      {"rsum[merge[" + released + " : \"=E1\"]]", fatalAt("CScriptFunctionRSumObject::exec")},
      {"rsum[\"=E1\" : 0 : merge[" + released + " : \"AllRound\"]]", fatalAt("CScriptFunctionRSumObject::exec")},
      {"kingaku[" + released + "]", fatalAt("CScriptFunctionKingakuObject::exec()")},
      {"kingaku[\"=M\" : " + released + "]", fatalAt("CScriptFunctionKingakuObject::exec()")},
      {"cell[" + released + " : \"A\"]", fatalAt("CScriptFunctionCellObject::exec()")},
      {"cell[1 : merge[" + released + " : \"A\"]] = 5", fatalAt("CScriptFunctionCellObject::execWrite()")},
      {"vcell[merge[" + released + " : \"D\"]]", fatalAt("CScriptFunctionVCellObject::exec()")},
      {"vcell[1 : merge[" + released + " : \"D\"]] = 5", fatalAt("CScriptFunctionVCellObject::execWrite()")},
      {"cellm[2 : merge[" + released + " : \"A\"]]", fatalAt("CScriptFunctionCellMObject::exec()")},
      {"cellm[merge[" + released + " : \"A\"]] = \"x\"", fatalAt("CScriptFunctionCellMObject::execWrite()")},
      {"update[1 : \"SD\" : \"010\" : merge[" + released + " : \"0001\"]]",
       fatalAt("CScriptFunctionUpdateObject::exec()", noView)},
      {"send[merge[" + released + " : \"W\"] : 1]",
       fatalAt("CScriptFunctionSendObject::execWrite()", "\n\nDataListDecorator is not found.")},
      {"reconnect[merge[" + released + " : 2] : \"parent\"]", fatalAt("CScriptFunctionReconnectObject::exec()", noView)},
      {"parent[merge[" + released + " : \"A\"]]", fatalAt("CScriptFunctionParentObject::exec()")},
      {"parent[\"GUI\" : merge[" + released + " : \"W\"]] = 1", fatalAt("CScriptFunctionParentObject::execWrite()")},
      {"edit[merge[" + released + " : \"A\"]]", fatalAt("CScriptFunctionEditObject::exec()")},
      {"rec_edit[merge[" + released + " : \"A\"]] = \"x\"", fatalAt("CScriptFunctionRecEditObject::execWrite()")},
      // The host's objects went with the owner: later functions find none.
      {released + " : edit[\"A\"]", fatalAt("CScriptFunctionEditObject::exec()")},
      {released + " : rec_edit[\"A\"]", fatalAt("CScriptFunctionRecEditObject::exec()")},
      {released + " : parent[\"A\"] = 1", fatalAt("CScriptFunctionParentObject::execWrite()")},
      {released + " : cell[\"A\"]", fatalAt("CScriptFunctionCellObject::exec()")},
  };
  for (const auto& c : cases) {
    build();
    ownerCode_ = code(owner_);
    const CItemRef owner(owner_);
    setScriptDataListDecorator(&owner_->getDecorator());
    setScriptParentObject(owner_);
    Script::CScriptFunctionEditObject::setEditObject(owner_);
    Script::CScriptFunctionRecEditObject::setEditObject(owner_);
    const std::size_t deletes = std::count(log_.begin(), log_.end(), "sheet delete S:" + ownerCode_);

    EXPECT_EQ(outcomeOf(c.macro), c.outcome) << c.macro;
    expectReconnected(owner);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "sheet delete S:" + ownerCode_), deletes + 1) << c.macro;
    EXPECT_EQ(Script::CScriptFunctionRSumObject::getDataListDecorator(), nullptr) << c.macro;
    EXPECT_EQ(Script::CScriptFunctionParentObject::getParentObject(), nullptr) << c.macro;
    EXPECT_EQ(Script::CScriptFunctionEditObject::getEditObject(), nullptr) << c.macro;
    EXPECT_EQ(Script::CScriptFunctionRecEditObject::getEditObject(), nullptr) << c.macro;
    EXPECT_TRUE(box_->shown().empty()) << c.macro;
    EXPECT_TRUE(console_.empty()) << c.macro;
  }
}

// Each function lets go of a decorator that goes, also one handed to it
// alone, and every function lets go of an item that goes.
TEST_F(Reconnect, EveryHostObjectThatGoesLeavesEveryFunction) {
  CDataList bare;
  bare.add(std::make_shared<CStdData>());
  CDataListDecorator bareRows(&bare);
  setScriptDataListDecorator(&owner_->getDecorator());
  Script::CScriptFunctionCellObject::setDataListDecorator(&bareRows);
  const CItemRef owner(owner_);
  EXPECT_EQ(outcomeOf("reconnect[1 : \"parent\"]"), (Outcome{"NULL", ""}));
  ASSERT_EQ(owner.get(), nullptr);
  expectOutcomes({
      {"rsum[\"=E1\"]", runtimeError("CScriptFunctionRSumObject::exec", 1, kFatal)},
      {"kingaku[\"*\"]", runtimeError("CScriptFunctionKingakuObject::exec()", 1, kFatal)},
      {"cell[\"A\"]", string("")},  // its own view stays
  });
  {
    auto view = std::make_unique<CDataListDecorator>(&bare);
    setScriptDataListDecorator(view.get());
  }
  EXPECT_EQ(outcomeOf("cellm[\"A\"]"), runtimeError("CScriptFunctionCellMObject::exec()", 1, kFatal));

  auto item = std::make_unique<CStdData>();
  set(*item, Meisyou, "item");
  setScriptParentObject(item.get());
  Script::CScriptFunctionEditObject::setEditObject(item.get());
  Script::CScriptFunctionRecEditObject::setEditObject(item.get());
  EXPECT_EQ(outcomeOf("edit[\"A\"]"), string("item"));
  item.reset();
  expectOutcomes({
      {"parent[\"A\"]", runtimeError("CScriptFunctionParentObject::exec()", 1, kFatal)},
      {"edit[\"A\"]", runtimeError("CScriptFunctionEditObject::exec()", 1, kFatal)},
      {"rec_edit[\"A\"] = 1", runtimeError("CScriptFunctionRecEditObject::execWrite()", 1, kFatal)},
  });
}

}  // namespace
