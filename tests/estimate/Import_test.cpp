// The container's import of foreign items into registered sheets and node
// lines, and the refresh of a line-node row from an item.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataitems/CLineData.h"
#include "dataitems/CTankahyouData.h"
#include "tests/estimate/container_fixture.h"

using namespace estimate_test;

namespace {

// A priced record of a kind.
std::unique_ptr<CStdData> record(const std::string& kind, const std::string& name, const std::string& price,
                                 const std::string& price2 = std::string()) {
  // Every record carries the same product ID "PX" and locate code "LC", so a test can tell values
  // copied from the record from values set elsewhere.
  auto item = std::make_unique<CStdData>(1);
  item->setFieldText(fid::Attribute, kind);
  item->setFieldText(fid::Meisyou, name);
  item->setFieldText(fid::Tanka, price);
  // Left empty unless a second price is passed, so only the priced line of unitPriceSheet has a
  // second price, 80.
  item->setFieldText(fid::Tanka2, price2);
  item->setFieldText(fid::ProductID, "PX");
  item->setFieldText(fid::LocateCode, "LC");
  return item;
}

// A record that fails when its group code is read, once armed.
class FailingRecord : public CStdData {
 public:
  FailingRecord() : CStdData(1) {}
  // Starts unarmed so that any read made while the record is built and handed to a line passes;
  // the test arms it only once the line holds it.
  bool armed = false;
  std::string getFieldText(int id) const override {
    // A plain std::runtime_error; the import test expects the caller to see a RunTimeException
    // located in _convList instead.
    if (armed && id == fid::GroupCodeL) throw std::runtime_error("unreadable record");
    return CStdData::getFieldText(id);
  }
};

// A breakdown line of a kind referring to the item (none: no reference).
std::shared_ptr<CLineData> line(const std::string& kind, std::unique_ptr<CDataItem> reference,
                                const std::string& quantity = "2") {
  auto made = std::make_shared<CLineData>();
  if (reference) {
    // The line takes ownership of the reference; on a fresh line setReference is expected to hand
    // nothing back, and an EXPECT failure here is charged to the calling test.
    EXPECT_EQ(made->setReference(std::move(reference)), nullptr);
  }
  made->setFieldText(fid::Attribute, kind);
  // The default quantity "2" is what the mode-D import expects in split 0 of the priced node.
  made->setFieldText(fid::Suuryou, quantity);
  return made;
}

// A unit-price sheet: an "SD" line priced 100 (80 in the second price), a
// row that is no breakdown line, an "LL" line.
std::unique_ptr<CTankahyouData> unitPriceSheet() {
  auto sheet = std::make_unique<CTankahyouData>();
  sheet->setFieldText(fid::Attribute, "ST");
  sheet->setFieldText(fid::Meisyou, "単価表");
  std::shared_ptr<CLineData> priced = line("SD", record("SD", "材料", "100", "80"));
  // The prices are set on the line as well as on its referenced record, so both sources agree on
  // 100 and 80.
  priced->setFieldText(fid::Tanka, "100");
  priced->setFieldText(fid::Tanka2, "80");
  sheet->getRows().add(priced);
  // A plain CStdData row, not a CLineData: the import must step over it without giving it a node
  // or a number.
  sheet->getRows().add(record("SD", "not a line", "1"));
  std::shared_ptr<CLineData> list = line("LL", nullptr);
  // The list line's name is the only source of the list sheet's name, which the first test expects
  // handed down.
  list->setFieldText(fid::Meisyou, "小計");
  sheet->getRows().add(list);
  return sheet;
}

}  // namespace

TEST_F(ContainerTest, AUnitPriceSheetBecomesASheetTree) {
  // The sheet is handed over by unique_ptr, so the container owns it from here; the returned
  // pointer is the new registered sheet tree.
  CSekisanData* s = complex_->convertData(std::unique_ptr<CDataItem>(unitPriceSheet()));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(complex_->isRegistered(s));
  EXPECT_EQ(s->getFieldText(fid::Meisyou), "単価表");
  EXPECT_EQ(s->getFieldText(fid::Attribute), "ST");
  std::vector<CNormalSekisanNodeData*> nodes = nodesOf(s);
  // Three rows but two nodes, one per CLineData row.
  ASSERT_EQ(nodes.size(), 2u);
  // Numbered by breakdown lines only: the plain row is stepped over.
  EXPECT_EQ(nodes[0]->getFieldText(fid::Hash), "005h01");
  EXPECT_EQ(nodes[1]->getFieldText(fid::Hash), "005h02");

  CSekisanData* priced = nodes[0]->getSubSheet();
  ASSERT_NE(priced, nullptr);
  EXPECT_TRUE(complex_->isRegistered(priced));
  EXPECT_EQ(priced->getFieldText(fid::Meisyou), "材料");
  // In the default mode only split 1 receives the price, its backup copy and the record's product
  // ID; split 0 stays blank and is not calculated, which the mode-D test below reverses.
  EXPECT_EQ(splitValue(*priced, 1, fid::Tanka), "100");
  EXPECT_EQ(splitValue(*priced, 1, fid::BkupTanka), "100");
  EXPECT_EQ(splitValue(*priced, 1, fid::RefProductID), "PX");
  EXPECT_EQ(splitValue(*priced, 0, fid::Tanka), "");
  EXPECT_EQ(splitValue(*priced, 0, fid::BkupTanka), "");
  EXPECT_FALSE(priced->splitAt(0)->isCalcEnabled());
  EXPECT_EQ(splitValue(*nodes[0], 1, fid::Tanka), "100");
  // The node's locate code is expected to be "LOCN", not the record's "LC".
  EXPECT_EQ(splitValue(*nodes[0], 1, fid::RefLocateCode), "LOCN");
  for (int id : {fid::Suuryou, fid::Tanka, fid::BkupTanka, fid::Kingaku})
    EXPECT_EQ(splitValue(*nodes[0], 0, id), "") << id;
  EXPECT_FALSE(nodes[0]->splitAt(0)->isCalcEnabled());

  CSekisanData* list = nodes[1]->getSubSheet();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(complex_->isRegistered(list));
  EXPECT_EQ(list->getFieldText(fid::Attribute), "LL");
  EXPECT_EQ(list->getFieldText(fid::Meisyou), "小計");  // handed down by the node
  // An imported list sheet is expected to start with Rate and TaniSuuryou at 1 in both splits.
  for (int split : {0, 1})
    for (int id : {fid::Rate, fid::TaniSuuryou}) EXPECT_EQ(splitValue(*list, split, id), "1") << split << " " << id;
}

TEST_F(ContainerTest, ModeDFillsTheBlankSplitToo) {
  // In this mode split 0 is filled from the second price: 80 on the node and on its sub-sheet,
  // where the default mode leaves it blank.
  setMode(" D ");
  CSekisanData* s = complex_->convertData(std::unique_ptr<CDataItem>(unitPriceSheet()));
  ASSERT_NE(s, nullptr);
  std::vector<CNormalSekisanNodeData*> nodes = nodesOf(s);
  ASSERT_EQ(nodes.size(), 2u);
  CNormalSekisanNodeData& sd = *nodes[0];
  EXPECT_EQ(splitValue(sd, 1, fid::Tanka), "100");
  EXPECT_EQ(splitValue(sd, 0, fid::Tanka), "80");  // still, after its link
  EXPECT_EQ(splitValue(sd, 0, fid::Suuryou), "2");
  CSekisanData* priced = sd.getSubSheet();
  ASSERT_NE(priced, nullptr);
  EXPECT_EQ(splitValue(*priced, 1, fid::Tanka), "100");
  EXPECT_EQ(splitValue(*priced, 0, fid::Tanka), "80");
  EXPECT_EQ(splitValue(*priced, 0, fid::BkupTanka), "80");
  // Split 0's product ID is expected to be "P0", not the record's "PX" that split 1 carries.
  EXPECT_EQ(splitValue(*priced, 0, fid::RefProductID), "P0");
  // Unlike the default mode, split 0 of the priced sheet is calculated.
  EXPECT_TRUE(priced->splitAt(0)->isCalcEnabled());
  CSekisanData* list = nodes[1]->getSubSheet();
  ASSERT_NE(list, nullptr);
  for (int split : {0, 1})
    for (int id : {fid::Rate, fid::TaniSuuryou}) EXPECT_EQ(splitValue(*list, split, id), "1") << split << " " << id;
}

TEST_F(ContainerTest, TheSheetOfAnItemForANode) {
  CNormalSekisanData* registered = sheet("ST", "registered");
  // A sheet already registered is returned as it is, with no copy made.
  EXPECT_EQ(complex_->convertData(static_cast<const CDataItem*>(registered)), registered);
  std::shared_ptr<CNormalSekisanData> foreign = makeSheet();
  {
    // The guard lives only inside the braces, so it covers just these two header writes.
    CForceEdit force;
    foreign->setFieldText(fid::Meisyou, "foreign");
    foreign->setFieldText(fid::IndexCaption, "cap");
  }
  // An unregistered sheet yields a distinct registered copy carrying its name and caption; the
  // foreign one stays unregistered and still owned by the test.
  CSekisanData* copy = complex_->convertData(static_cast<const CDataItem*>(foreign.get()));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, foreign.get());
  EXPECT_TRUE(complex_->isRegistered(copy));
  EXPECT_FALSE(complex_->isRegistered(foreign.get()));
  EXPECT_EQ(copy->getFieldText(fid::Meisyou), "foreign");
  EXPECT_EQ(copy->getFieldText(fid::IndexCaption), "cap");
  // A single record: a new sheet, the caller's item untouched.
  std::unique_ptr<CStdData> single = record("SD", "単品", "30");
  // Converting by const pointer leaves ownership with the caller, so single is still readable
  // afterwards.
  CSekisanData* made = complex_->convertData(static_cast<const CDataItem*>(single.get()));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getFieldText(fid::Meisyou), "単品");
  EXPECT_EQ(single->getFieldText(fid::Meisyou), "単品");
  // A null pointer and an empty unique_ptr both give nullptr.
  EXPECT_EQ(complex_->convertData(static_cast<const CDataItem*>(nullptr)), nullptr);
  EXPECT_EQ(complex_->convertData(std::unique_ptr<CDataItem>()), nullptr);
}

// Every field a line hands its node: from the line's cell of the same
// field unless the row says otherwise, read with split 1 active.
TEST_F(ContainerTest, AnImportedLineHandsOverItsHeaderFields) {
  struct Field {
    int id;
    std::string onLine;    // the line's value (none: not set on the line)
    std::string expected;  // the node's
  };
  // Each row gives the value set on the line and the value the node must show; an empty onLine
  // means the field is left unset and its expected value comes from elsewhere.
  const Field fields[] = {
      {fid::RowIndex, "7", "7"},
      {fid::WorksFlag, "2", "2"},
      {fid::Meisyou, "名称", "名称"},
      {fid::Kikaku, "規格", "規格"},
      {fid::Tani, "式", "式"},
      {fid::Abstract, "摘要", "摘要"},
      {fid::RefMemo, "備考", "備考"},
      {fid::Attribute, "LL", "LL"},
      {fid::Material, "M9", "M9"},
      {fid::MarkupFlag, "3", "3"},
      {fid::ExtFlag, "4", "4"},
      {fid::DataType, "17", "17"},
      {fid::Confidence, "5", "5"},
      {fid::Suuryou, "2", "2"},
      {fid::TaniSuuryou, "6", "6"},
      {fid::Tanka, "100", "100"},
      {fid::Kingaku, "200", "200"},
      {fid::Rate, "0.5", "0.5"},
      {fid::RefGroupCodeL, "GL", "GL"},
      {fid::RefGroupCodeM, "GM", "GM"},
      {fid::RefGroupCodeS, "GS", "GS"},
      {fid::RefDataCode, "RD", "RD"},
      {fid::RefProductID, "RP", "RP"},
      {fid::GUIScript, "gs", "gs"},
      {fid::GUIBinSource, "gb", "gb"},
      {fid::CellScript, "cs", "cs"},
      {fid::BkupTanka, "", "100"},        // the line's Tanka
      {fid::RefLocateCode, "", "LOCN"},   // the container's node locate code
      {fid::Script, "", "line macro"},    // the line's own text
  };
  CNormalSekisanData* target = sheet("ST", "target");
  auto made = std::make_shared<CLineData>();
  // Only fields with a line value are written, so BkupTanka, RefLocateCode and Script reach the
  // node solely through the import's own derivations.
  for (const Field& f : fields)
    if (!f.onLine.empty()) made->setFieldText(f.id, f.onLine);
  // The line's own text is what the node's Script field and getText are expected to return.
  made->setText("line macro");
  std::shared_ptr<CNormalSekisanNodeData> n = complex_->importLine(target, made.get(), 1);
  ASSERT_NE(n, nullptr);
  for (const Field& f : fields) EXPECT_EQ(n->getFieldText(f.id), f.expected) << "field " << f.id;
  EXPECT_EQ(n->getText(), "line macro");

  // An empty WorksFlag becomes "0".
  made->setFieldText(fid::WorksFlag, "");
  // Importing the same line again, with WorksFlag now empty, checks the default on its own.
  n = complex_->importLine(target, made.get(), 2);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->getFieldText(fid::WorksFlag), "0");
}

// The unit of an imported list line reaches its node and the list sheet
// the node hands its header to.
TEST_F(ContainerTest, AnImportedListLineKeepsItsUnit) {
  auto unitSheet = std::make_unique<CTankahyouData>();
  unitSheet->setFieldText(fid::Attribute, "ST");
  // An "LL" line without a reference, alone on the sheet, so its unit can only come from the line
  // itself.
  std::shared_ptr<CLineData> list = line("LL", nullptr);
  list->setFieldText(fid::Tani, "式");
  unitSheet->getRows().add(list);
  CSekisanData* s = complex_->convertData(std::unique_ptr<CDataItem>(std::move(unitSheet)));
  ASSERT_NE(s, nullptr);
  std::vector<CNormalSekisanNodeData*> nodes = nodesOf(s);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0]->getFieldText(fid::Tani), "式");
  ASSERT_NE(nodes[0]->getSubSheet(), nullptr);
  // The unit travels twice: line to node, then node to the list sheet it links.
  EXPECT_EQ(nodes[0]->getSubSheet()->getFieldText(fid::Tani), "式");
}

TEST_F(ContainerTest, AFailingLineOfAForeignSheetIsNamedByItsNumber) {
  std::shared_ptr<CNormalSekisanData> foreign = makeSheet();
  foreign->getLines().add(makeNode());  // no breakdown line: not counted
  foreign->getLines().add(line("SD", record("SD", "one", "1")));
  foreign->getLines().add(line("SD", record("SD", "two", "2")));
  auto failing = std::make_unique<FailingRecord>();
  failing->setFieldText(fid::Attribute, "SD");
  FailingRecord* armed = failing.get();
  // The line owns the failing record from here; armed stays valid as long as foreign holds the
  // line.
  foreign->getLines().add(line("SD", std::move(failing)));
  // Armed only now, so building the line above did not throw.
  armed->armed = true;
  CNormalSekisanData* target = sheet("ST", "target");
  try {
    // Called directly on a target sheet, which lets the test inspect the nodes left behind after
    // the throw.
    complex_->_convList(target, foreign.get());
    FAIL() << "no exception";
  } catch (const RunTimeException& e) {
    // rfind with position 0 is a prefix test: the message must start with the fixed text naming 3,
    // since the node row is not counted and the failing line is the third breakdown line; what
    // follows "line = " is left unchecked.
    EXPECT_EQ(e.getMessage().rfind("諸経費明細3行目でデータコンバートのエラーが発生しました。\r\nattr = 1\r\nline = ", 0),
              0u)
        << e.getMessage();
    // The location is the converter's: the record's std::runtime_error is expected to arrive as a
    // RunTimeException.
    EXPECT_EQ(e.getLocation(), "CSekisanDataComplex::_convList");
  }
  // What was made so far stays: the two lines linked, the third's node.
  std::vector<CNormalSekisanNodeData*> nodes = nodesOf(target);
  // No rollback: the third node exists though its item never converted.
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0]->getSubSheet()->getFieldText(fid::Meisyou), "one");
  EXPECT_EQ(nodes[1]->getSubSheet()->getFieldText(fid::Meisyou), "two");
  EXPECT_EQ(nodes[2]->getSubSheet(), nullptr);
}

TEST_F(ContainerTest, AListLineOfAForeignSheetLinksTheSheetOfItsItem) {
  std::shared_ptr<CNormalSekisanData> foreign = makeSheet();
  std::shared_ptr<CLineData> list = line("LL", record("SD", "referred", "7"));
  // The layer set on the line is expected to reach the node unchanged.
  list->setFieldText(fid::Layer, "3");
  foreign->getLines().add(list);
  CNormalSekisanData* target = sheet("ST", "target");
  // Counting registered sheets before the import lets the test show that exactly one sheet, the
  // referenced item's, was added.
  const std::size_t sheets = complex_->getCodeMap().count();
  complex_->_convList(target, foreign.get());
  std::vector<CNormalSekisanNodeData*> nodes = nodesOf(target);
  ASSERT_EQ(nodes.size(), 1u);
  ASSERT_NE(nodes[0]->getSubSheet(), nullptr);
  EXPECT_EQ(nodes[0]->getSubSheet()->getFieldText(fid::Meisyou), "referred");
  EXPECT_EQ(nodes[0]->getFieldText(fid::Layer), "3");
  EXPECT_EQ(complex_->getCodeMap().count(), sheets + 1);  // no list sheet of its own
}

// ------------------------------------------------------------- the refresh

TEST_F(ContainerTest, ANodeRowRefreshedFromARecordLinksANewSavedSheet) {
  CNormalSekisanData* a = sheet("ST", "a");
  std::shared_ptr<CNormalSekisanNodeData> n = node(a, "SD");
  // Saving first and then clearing the log leaves only the refresh's own writes in log_.
  complex_->saveSheet(a);
  log_.clear();
  a->getLines().seek(0);
  // With a container, updateCurrent consumes the record and returns nothing; in the container-less
  // test below the item comes back.
  EXPECT_EQ(a->getLines().updateCurrent(std::unique_ptr<CDataItem>(record("SD", "rec", "50"))), nullptr);
  CSekisanData* linked = n->getSubSheet();
  ASSERT_NE(linked, nullptr);
  EXPECT_TRUE(complex_->isRegistered(linked));
  EXPECT_EQ(linked->getFieldText(fid::Meisyou), "rec");
  EXPECT_EQ(n->getFieldText(fid::Meisyou), "rec");
  // The sheet is saved before the node.
  const std::string sheetWrite = "sheet write S:" + code(linked);
  const std::string nodeWrite = "node write " + logName(*n);
  ASSERT_TRUE(std::find(log_.begin(), log_.end(), sheetWrite) != log_.end());
  ASSERT_TRUE(std::find(log_.begin(), log_.end(), nodeWrite) != log_.end());
  // Both writes must be present before their positions are compared; the sheet write must come
  // first.
  EXPECT_LT(std::find(log_.begin(), log_.end(), sheetWrite), std::find(log_.begin(), log_.end(), nodeWrite));
  // The node's save clears its modified state.
  EXPECT_FALSE(n->isAnyModified());

  // The caller's registered sheet is linked as it is; the one before goes.
  CNormalSekisanData* b = sheet("ST", "b");
  const std::string before = code(linked);
  a->getLines().seek(0);
  // Passed by const pointer, the registered sheet b is linked itself rather than copied.
  a->getLines().updateCurrent(static_cast<const CDataItem*>(b));
  EXPECT_EQ(n->getSubSheet(), b);
  EXPECT_EQ(complex_->findSheet(before), nullptr);
}

TEST_F(ContainerTest, WithoutAContainerANodeRowStaysAsItIs) {
  CNormalSekisanData* a = sheet("ST", "a");
  std::shared_ptr<CNormalSekisanNodeData> n = node(a, "SD");
  // With the container removed, the row is expected not to be refreshed from an item.
  setSekisanDataComplex(nullptr);
  a->getLines().seek(0);
  // The item comes back to the caller unconsumed, its name intact.
  std::unique_ptr<CDataItem> back = a->getLines().updateCurrent(std::unique_ptr<CDataItem>(record("SD", "rec", "50")));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getFieldText(fid::Meisyou), "rec");
  std::unique_ptr<CStdData> kept = record("SD", "kept", "5");
  // The const-pointer form likewise changes nothing: no link, no new name, no extra row.
  a->getLines().updateCurrent(static_cast<const CDataItem*>(kept.get()));
  EXPECT_EQ(n->getSubSheet(), nullptr);
  EXPECT_NE(n->getFieldText(fid::Meisyou), "rec");
  EXPECT_EQ(a->getLines().count(), 1u);
}
