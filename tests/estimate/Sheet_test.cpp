// Estimate sheets: the calculation, the read-only calculation, the macro
// host, the tree walks, comparison, records and copies.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataitems/CLineData.h"
#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "foundation/CException.h"
#include "foundation/CRound.h"
#include "macro/CScriptDataFunctions.h"
#include "platform/datetime.h"
#include "tests/estimate/estimate_fixture.h"

namespace {

using namespace fid;

// A plain row of a kind that records its row calculations and may act in
// the middle of one.
class ProbeRow : public CStdData {
 public:
  // Attribute takes the kind and Meisyou the name, so a row made with "ST" is the kind the sheet
  // tests use for a row whose calculation they watch.
  explicit ProbeRow(const std::string& kind, const std::string& name = "probe") {
    setFieldText(Attribute, kind);
    setFieldText(Meisyou, name);
  }
  // Logs each context the row is calculated with, then runs the hook, which may throw or drop the
  // last owner of a sheet partway through a calculation; the empty result leaves the row's own
  // outcome blank.
  std::string calculateRow(const std::string& context) override {
    contexts.push_back(context);
    if (onCalculate) onCalculate();
    return std::string();
  }
  std::vector<std::string> contexts;
  std::function<void()> onCalculate;
};

// Half-up rounding applied to both quantity and amount; the unit price cases show it turns a unit
// quantity of 2.6 into 3 and 0.4 into 0.
CRoundDecorator halfUpToWhole() {
  CRound rule;
  rule.setMethod(CRound::kHalfUp);
  rule.setPositionMode(CRound::kDecimalPosition);
  rule.setDigits(1);
  CRoundDecorator rounding(0);
  rounding.setRule(rule);
  return rounding;
}

class Sheet : public estimate_test::EstimateTest {
 protected:
  // A node on the sheet with a quantity and a price (split 1); none for an
  // empty text.
  static std::shared_ptr<CNormalSekisanNodeData> valueNode(CNormalSekisanData& sheet, const std::string& suuryou,
                                                           const std::string& tanka) {
    // Places the node one past the current line count, so each call appends a new last line.
    auto node = placeNode(sheet, "", static_cast<int>(sheet.getLines().count()) + 1);
    // An empty text leaves the field unset rather than setting it to "", so the node has nothing
    // to multiply.
    if (!suuryou.empty()) node->setFieldText(Suuryou, suuryou);
    if (!tanka.empty()) node->setFieldText(Tanka, tanka);
    return node;
  }
  // Reads the macro functions' shared host; tests compare it with the host installed before a
  // calculation to check it was put back.
  static CDataListDecorator* host() { return Script::CScriptFunctionCellObject::getDataListDecorator(); }
  static CDataObject* parentObject() { return Script::CScriptFunctionParentObject::getParentObject(); }
};

// Amounts are quantity times price (2 × 100 = 200, 3 × 50 = 150). Total is their sum, 350, and
// Tanka is total over the unit quantity "2", giving 175. The sheet macro "1 + 1" supplies the
// result "2".
TEST_F(Sheet, NodesAreCalculatedAndTotalledIntoTotalAndTanka) {
  auto sheet = makeTestSheet("S", "LL", "2");
  sheet->setText("1 + 1");
  auto a = valueNode(*sheet, "2", "100");
  auto b = valueNode(*sheet, "3", "50");
  // A line with neither quantity nor price still gets a Kingaku atom, left empty.
  auto empty = valueNode(*sheet, "", "");
  auto other = makeTestSheet("O", "LL");
  // Another sheet is host before the calculation, so the checks below can see the host and parent
  // object restored afterwards.
  other->installMacroHost();

  EXPECT_EQ(sheet->evaluate(), "2");
  EXPECT_EQ(a->getFieldText(Kingaku), "200");
  EXPECT_EQ(b->getFieldText(Kingaku), "150");
  ASSERT_NE(empty->findAtom(Kingaku), nullptr);
  EXPECT_EQ(empty->getFieldText(Kingaku), "");
  EXPECT_EQ(sheet->getFieldText(Total), "350");
  EXPECT_EQ(sheet->getFieldText(Tanka), "175");
  EXPECT_TRUE(sheet->isCalculated());
  EXPECT_FALSE(sheet->needsRecalc());
  // Everything the calculation changed on the way is back.
  EXPECT_EQ(getCalcLevel(), 1u);
  EXPECT_EQ(CDataStack::getInstance()->depth(), 0u);
  EXPECT_EQ(host(), &other->getDecorator());
  EXPECT_EQ(parentObject(), other.get());
  EXPECT_TRUE(box_->shown().empty());
}

TEST_F(Sheet, UnitPrice) {
  struct Case {
    const char* what;
    std::string unitQuantity;
    std::vector<std::string> prices;  // one line each, quantity 1; "" an empty line
    bool roundWhole;
    std::string total, tanka;
  };
  // Tanka is Total divided by the unit quantity. It is 0 for a missing, zero or tiny quantity, and
  // for a quantity rounded to 0. "1,000" is read as 1000 (1000 / 1000 = 1). 300 / round(2.6) = 300
  // / 3 = 100. With no lines the preset Total of 77 stays.
  const Case cases[] = {
      {"no unit quantity", "", {"100"}, false, "100", "0"},
      {"unit quantity 0", "0", {"100"}, false, "100", "0"},
      {"unit quantity at the limit", "0.0000001", {"100"}, false, "100", "0"},
      {"two lines and an empty one", "2", {"100", "250", ""}, false, "350", "175"},
      {"thousands separator", "1,000", {"1000"}, false, "1000", "1"},
      {"divided by the rounded quantity", "2.6", {"300"}, true, "300", "100"},
      {"quantity rounded to 0", "0.4", {"300"}, true, "300", "0"},
      {"no lines keep the total", "2", {}, false, "77", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto sheet = makeTestSheet("S", "LL", c.unitQuantity);
    // Preset so that a sheet without lines shows whether the calculation keeps or overwrites the
    // total.
    sheet->setFieldText(Total, "77");
    if (c.roundWhole) {
      sheet->setQuantityRounding(halfUpToWhole());
      sheet->setAmountRounding(halfUpToWhole());
    }
    // An empty price makes a line with no quantity either, so it adds nothing to the sum.
    for (const std::string& price : c.prices) valueNode(*sheet, price.empty() ? "" : "1", price);
    sheet->evaluate();
    EXPECT_EQ(sheet->getFieldText(Total), c.total);
    EXPECT_EQ(sheet->getFieldText(Tanka), c.tanka);
  }
}

TEST_F(Sheet, ReadOnlySheetRecalculatesItsLinesButRunsNoMacroOfItsOwn) {
  struct Case {
    std::string unitQuantity, tanka;
  };
  // Tanka comes from the recalculated line, 3 × 50 = 150 over 2 = 75, not from the kept Total of
  // 5. Here "1,000" yields 0, unlike the ordinary calculation.
  for (const Case& c : {Case{"2", "75"}, Case{"1,000", "0"}}) {  // no separators read here
    SCOPED_TRACE(c.unitQuantity);
    auto sheet = makeTestSheet("S", "LL", c.unitQuantity);
    sheet->setText("$own = 1");
    auto line = valueNode(*sheet, "3", "50");
    sheet->setFieldText(Total, "5");
    // Read-only blocks the sheet's own macro and leaves its Total alone, while its lines are still
    // recalculated.
    sheet->setReadOnly(true);
    EXPECT_EQ(sheet->evaluate(), "");
    EXPECT_EQ(line->getFieldText(Kingaku), "150");
    EXPECT_EQ(sheet->getFieldText(Total), "5");
    EXPECT_EQ(sheet->getFieldText(Tanka), c.tanka);
    EXPECT_TRUE(sheet->isReadOnly());
    // The split's read-only flag follows the sheet's.
    EXPECT_TRUE(sheet->splitAt(1)->isReadOnly());
    EXPECT_EQ(systemVariable("$own"), "");
    EXPECT_EQ(getCalcLevel(), 1u);
  }
}

TEST_F(Sheet, ClosingMacroRunsAfterTheLinesAndItsErrorIsShown) {
  auto sheet = makeTestSheet("S", "LL", "1");
  // The &Finally block runs after every line's macro, so the line's "L" comes first and "F" is
  // appended: "LF".
  sheet->setText("&Finally <- ($seq = $seq + \"F\")");
  valueNode(*sheet, "1", "40")->setText("$seq = \"L\"");
  sheet->evaluate();
  EXPECT_EQ(systemVariable("$seq"), "LF");
  EXPECT_TRUE(box_->shown().empty());

  // A syntax error in the closing block does not throw; it is reported through the message box.
  sheet->setText("&Finally <- ($none = 1 +)");
  sheet->evaluate();
  ASSERT_FALSE(box_->shown().empty());
  EXPECT_EQ(box_->shown()[0].caption, "マクロの注意またはエラー");
  EXPECT_EQ(box_->shown()[0].text,
            "\r\n1: sheet S　←\r\n\r\n\nの &Finally マクロ\n\n\n\nで、マクロの注意またはエラー発生");
}

TEST_F(Sheet, ANotCalculableSplitLeavesTheSheetAsItIs) {
  auto sheet = makeTestSheet("S", "LL", "1");
  sheet->setText("$own = 1");
  auto line = valueNode(*sheet, "2", "10");
  // Turning calculation off for split 1 makes evaluate return "" without creating Total or line
  // amounts and without running the sheet macro.
  sheet->getImp()->setCalcEnabled(1, false);
  EXPECT_EQ(sheet->evaluate(), "");
  EXPECT_FALSE(sheet->hasField(Total));
  EXPECT_FALSE(line->findAtom(Kingaku));
  EXPECT_FALSE(sheet->isCalculated());
  EXPECT_EQ(systemVariable("$own"), "");
}

TEST_F(Sheet, AFailingLineEndsTheCalculationAndRestoresEverything) {
  // One exception of the library's own type and one foreign exception. The first is caught and
  // rethrown with the sheet title and row position added to its location; the second passes
  // through unchanged.
  const std::vector<std::function<void()>> failures = {
      [] { throw RunTimeException("題名", "壊れた", "Probe::calculateRow"); },
      [] { throw std::runtime_error("not ours"); },
  };
  for (std::size_t i = 0; i < failures.size(); ++i) {
    SCOPED_TRACE(i);
    auto other = makeTestSheet("O", "LL");
    other->installMacroHost();
    auto sheet = makeTestSheet("S", "LL", "1");
    sheet->setFieldText(Tanka, "9");
    valueNode(*sheet, "1", "5");
    // The failing row is second on the sheet, which is why its location reads row [2] with its
    // name R2.
    auto failing = std::make_shared<ProbeRow>("ST", "R2");
    failing->onCalculate = failures[i];
    sheet->getLines().add(failing);
    // A later row that must never be calculated once an earlier row throws.
    auto after = std::make_shared<ProbeRow>("ST", "R3");
    sheet->getLines().add(after);
    if (i == 0) {
      try {
        sheet->evaluate();
        ADD_FAILURE() << "no exception";
      } catch (const RunTimeException& e) {
        EXPECT_EQ(e.getTitle(), "題名");
        EXPECT_EQ(e.getMessage(), "壊れた");
        EXPECT_EQ(e.getLocation(), "表題:sheet S\r\n行番号[2]:R2\r\nProbe::calculateRow");
      }
    } else {
      EXPECT_THROW(sheet->evaluate(), std::runtime_error);
    }
    // After the throw, every piece of shared state is restored: calc level, data stack, host,
    // parent object and the line cursor. The sheet keeps its preset Tanka and gets no Total.
    EXPECT_TRUE(after->contexts.empty());
    EXPECT_EQ(getCalcLevel(), 1u);
    EXPECT_EQ(CDataStack::getInstance()->depth(), 0u);
    EXPECT_EQ(host(), &other->getDecorator());
    EXPECT_EQ(parentObject(), other.get());
    EXPECT_EQ(sheet->getLines().current(), failing.get());  // the cursor is back on the line
    EXPECT_FALSE(sheet->hasField(Total));
    EXPECT_EQ(sheet->getFieldText(Tanka), "9");
    EXPECT_FALSE(sheet->isCalculated());
  }
}

TEST_F(Sheet, LinesOnASheetWithEvaluationOff) {
  auto sheet = makeTestSheet("S", "LL", "1");
  // With evaluation off, only the ZZ row's macro runs. The other rows' macros, RefScript and cell
  // sources are skipped, but calculateRow is still called.
  sheet->setEvaluationOff(true, FixedFlag);
  auto zz = std::make_shared<CStdData>();
  zz->setFieldText(Attribute, "ZZ");
  zz->setText("$zz = 1");
  auto plain = std::make_shared<CStdData>();
  plain->setText("$plain = 1");
  auto list = std::make_shared<ProbeRow>("ST");
  list->setText("$list = 1");
  list->setFieldSource(RefScript, "$ref = 1");
  list->setFieldSource(Kingaku, "$cell = 1");
  for (const auto& row : std::initializer_list<std::shared_ptr<CDataItem>>{zz, plain, list})
    sheet->getLines().add(row);
  sheet->evaluate();
  EXPECT_EQ(systemVariable("$zz"), "1");
  EXPECT_EQ(systemVariable("$plain"), "");
  EXPECT_EQ(systemVariable("$list"), "");
  EXPECT_EQ(systemVariable("$ref"), "");
  EXPECT_EQ(systemVariable("$cell"), "");
  // The context names the sheet and the row's position 3 and name probe.
  EXPECT_EQ(list->contexts, std::vector<std::string>{"表題[ sheet S ]:明細[ 3 : probe ]"});
}

TEST_F(Sheet, TheCalculationKeepsTheSheetAliveWhenItsLastShareGoes) {
  auto holder = makeTestSheet("S", "LL", "1");
  std::weak_ptr<CNormalSekisanData> watch = holder;
  CNormalSekisanData* sheet = holder.get();
  auto row = std::make_shared<ProbeRow>("ST");
  // Drops the only owning pointer mid-calculation. The sheet must survive until evaluate returns,
  // and be freed right after.
  row->onCalculate = [&] { holder.reset(); };
  sheet->getLines().add(row);
  valueNode(*sheet, "1", "8");
  sheet->evaluate();
  EXPECT_TRUE(watch.expired());
  // The sheet was host only during its own calculation and no host was found beforehand, so none
  // remains.
  EXPECT_EQ(host(), nullptr);
}

// A sheet a breakdown line owns, calculated on its own: a row there lets
// the sheet holding the line go, and with it the line. The sheet lives
// until its calculation ends.
TEST_F(Sheet, TheCalculationKeepsALinesSheetAliveWhenTheLinesHolderGoes) {
  auto holder = makeTestSheet("H", "LL");
  auto line = std::make_shared<CLineData>();
  // The line takes ownership of a copy; setReference returning null is taken as success.
  std::unique_ptr<CNormalSekisanData> owned = makeSheetCopy(makeTestSheet("S", "LL", "1").get());
  CNormalSekisanData* sheet = owned.get();
  ASSERT_EQ(line->setReference(std::move(owned)), nullptr);
  holder->getLines().add(line);
  // CItemRef reads null once its item is destroyed, which lets the test watch lifetimes without
  // owning anything.
  const CItemRef lineRef(line.get());
  // After this the holder sheet is the line's only owner, so dropping the holder frees the line
  // and the sheet it owns.
  line.reset();
  const CItemRef sheetRef(sheet);
  bool aliveInside = false;
  auto row = std::make_shared<ProbeRow>("ST");
  row->onCalculate = [&] {
    holder.reset();
    aliveInside = sheetRef.get() != nullptr;
  };
  sheet->getLines().add(row);
  valueNode(*sheet, "1", "8");
  sheet->evaluate();
  EXPECT_EQ(lineRef.get(), nullptr);
  EXPECT_TRUE(aliveInside);
  EXPECT_EQ(sheetRef.get(), nullptr);  // let go when the calculation ended
  EXPECT_EQ(row->contexts.size(), 1u);
  EXPECT_EQ(host(), nullptr);
}

// The sheet's total is 300 over unit quantity 2, so 150 each. The line takes that as Tanka and
// multiplies by its own quantity 3, giving 450.
TEST_F(Sheet, ABreakdownLineTakesTheEstimateSheetsPrice) {
  auto sheet = makeTestSheet("S", "ST", "2");
  valueNode(*sheet, "1", "300");
  CLineData line;
  ASSERT_EQ(line.setReference(makeSheetCopy(sheet.get())), nullptr);
  line.setFieldText(Suuryou, "3");
  line.calculateRow("");
  EXPECT_EQ(line.getFieldText(Tanka), "150");
  EXPECT_EQ(line.getFieldText(Kingaku), "450");
}

TEST_F(Sheet, TheMacroHost) {
  // A sheet freed while it is the host leaves it.
  auto gone = makeTestSheet("G", "LL");
  gone->installMacroHost();
  EXPECT_EQ(host(), &gone->getDecorator());
  // Freeing the host sheet clears both the host and the parent object, so neither dangles.
  gone.reset();
  EXPECT_EQ(host(), nullptr);
  EXPECT_EQ(parentObject(), nullptr);

  // The host a calculation found is put back, unless it was freed meanwhile.
  auto outer = makeTestSheet("O", "LL");
  outer->installMacroHost();
  auto sheet = makeTestSheet("S", "LL", "1");
  auto row = std::make_shared<ProbeRow>("ST");
  // The host recorded at the start of the calculation is freed meanwhile, so afterwards no host is
  // set instead of a freed one.
  row->onCalculate = [&] { outer.reset(); };
  sheet->getLines().add(row);
  sheet->evaluate();
  EXPECT_EQ(host(), nullptr);
  EXPECT_EQ(parentObject(), nullptr);

  // Nested calculations run with messages off and put the caller's switch back.
  setScriptMessageEnabled(false);
  sheet->evaluate();
  EXPECT_FALSE(isScriptMessageEnabled());
}

TEST_F(Sheet, DirtinessClimbsToEverySheetAbove) {
  auto top1 = makeTestSheet("T1", "LL");
  auto top2 = makeTestSheet("T2", "LL");
  auto sub = makeTestSheet("S", "ST");
  // The sub sheet is linked from two top sheets, so dirtiness must reach both parents and their
  // linking nodes.
  auto n1 = linkedNode(*top1, "SD", *sub);
  auto n2 = linkedNode(*top2, "SD", *sub);
  auto line = placeNode(*sub, "", 1);
  for (CDataItem* item :
       std::initializer_list<CDataItem*>{top1.get(), top2.get(), sub.get(), n1.get(), n2.get(), line.get()})
    item->clearDirty();
  // One setDirty on the sub sheet makes every item listed, its own line included, report
  // needsRecalc.
  sub->setDirty();
  for (CDataItem* item :
       std::initializer_list<CDataItem*>{top1.get(), top2.get(), sub.get(), n1.get(), n2.get(), line.get()})
    EXPECT_TRUE(item->needsRecalc());

  // Down the tree as well.
  for (CDataItem* item : std::initializer_list<CDataItem*>{top1.get(), sub.get(), line.get()}) item->clearDirty();
  // markTreeDirty works downward from the top, reaching a sheet two links below and its line.
  top1->markTreeDirty();
  EXPECT_TRUE(sub->needsRecalc());
  EXPECT_TRUE(line->needsRecalc());
}

TEST_F(Sheet, ContainsSheet) {
  auto top = makeTestSheet("T", "LL");
  auto middle = makeTestSheet("M", "LL");
  auto bottom = makeTestSheet("B", "SD");
  auto unrelated = makeTestSheet("U", "SD");
  linkedNode(*top, "LL", *middle);
  linkedNode(*middle, "SD", *bottom);
  // A sheet contains itself and any sheet reachable through its linked nodes. It does not contain
  // unrelated sheets, a sheet above it, or a record that is not a sheet.
  EXPECT_TRUE(top->containsSheet(top.get()));
  EXPECT_TRUE(top->containsSheet(bottom.get()));
  EXPECT_FALSE(top->containsSheet(unrelated.get()));
  EXPECT_FALSE(bottom->containsSheet(top.get()));
  CStdData record(6);
  EXPECT_FALSE(top->containsSheet(&record));
}

TEST_F(Sheet, CompareSheets) {
  struct Case {
    const char* what;
    std::function<void(CNormalSekisanData&)> change;
    bool same;
  };
  // Texts are compared with surrounding blanks trimmed, and prices within a small tolerance count
  // as equal. A different price in split 0 still makes the sheets differ.
  const Case cases[] = {
      {"equal", [](CNormalSekisanData&) {}, true},
      {"blanks around the texts", [](CNormalSekisanData& s) { s.setFieldText(Kikaku, " wide  "); }, true},
      {"price within the tolerance", [](CNormalSekisanData& s) { s.setFieldText(Tanka, "100.00000005"); }, true},
      {"other price", [](CNormalSekisanData& s) { s.setFieldText(Tanka, "101"); }, false},
      {"other price in the blank split", [](CNormalSekisanData& s) { setSplitValue(s, 0, Tanka, "3"); }, false},
      {"other kind", [](CNormalSekisanData& s) { s.setFieldText(Attribute, "ST"); }, false},
      {"other name", [](CNormalSekisanData& s) { s.setFieldText(Meisyou, "x"); }, false},
  };
  auto make = [] {
    auto s = makeTestSheet("S", "SD", "1");
    s->setFieldText(Kikaku, "wide");
    s->setFieldText(Tanka, "100");
    return s;
  };
  auto base = make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto other = make();
    c.change(*other);
    EXPECT_EQ(base->compareSheets(other.get()), c.same);
    EXPECT_EQ(base->isSameItem(other.get()), c.same);
  }
  // A null or non-sheet argument compares as different rather than failing.
  EXPECT_FALSE(base->compareSheets(nullptr));
  EXPECT_FALSE(base->isSameSheet(makeNode().get()));
}

TEST_F(Sheet, Records) {
  auto ll = makeTestSheet("L", "LL");
  // An LL sheet gives no record at all.
  EXPECT_EQ(ll->toRecord(), nullptr);

  auto sd = makeTestSheet("D", "SD", "4");
  sd->setFieldText(ExtFlag, "200");
  sd->setFieldText(Confidence, "300");
  sd->setFieldText(RefDataCode, "R1");
  sd->setText("own text");
  std::unique_ptr<CDataItem> record = sd->toRecord();
  ASSERT_NE(record, nullptr);
  // The record's unit quantity is "1.0", not the sheet's 4. ExtFlag 200 comes back as -56 (200 −
  // 256), while Confidence 300 is unchanged. RefDataCode becomes DataCode, and the sheet text
  // fills both Script and the text.
  EXPECT_EQ(record->getDataType(), 1);
  EXPECT_EQ(record->getFieldText(TaniSuuryou), "1.0");
  EXPECT_EQ(record->getFieldText(ExtFlag), "-56");
  EXPECT_EQ(record->getFieldText(Confidence), "300");
  EXPECT_EQ(record->getFieldText(DataCode), "R1");
  EXPECT_EQ(record->getFieldText(fid::Script), "own text");
  EXPECT_EQ(record->getText(), "own text");
  EXPECT_EQ(record->getFieldText(UpdateDate), plat::DateTime::today().toDateText());

  auto st = makeTestSheet("T", "ST");
  EXPECT_NE(dynamic_cast<CTankahyouData*>(st->toRecord().get()), nullptr);

  auto su = makeTestSheet("U", "SU");
  su->setFieldText(RefGroupCodeL, "01");
  su->setFieldText(RefGroupCodeM, "02");
  record = su->toRecord();
  // An SU sheet becomes a type 9 record whose DataCode joins the L and M group codes ("01" + "02"
  // = "0102") at tree level 2, with quantity "1.0".
  EXPECT_EQ(record->getDataType(), 9);
  EXPECT_EQ(record->getFieldText(TreeLevel), "2");
  EXPECT_EQ(record->getFieldText(DataCode), "0102");
  EXPECT_EQ(record->getFieldText(Suuryou), "1.0");
}

TEST_F(Sheet, FixedGUIDatas) {
  auto sheet = makeTestSheet("S", "ST");
  EXPECT_FALSE(sheet->isFixedGUIDatas());
  // The flag is kept as a key in the Datas text. Setting and clearing it must leave other keys
  // such as Other untouched.
  sheet->setFieldText(Datas, "Other=\"x\"");
  sheet->setFixedGUIDatas(true);
  EXPECT_TRUE(sheet->isFixedGUIDatas());
  sheet->setFixedGUIDatas(false);
  EXPECT_FALSE(sheet->isFixedGUIDatas());
  CExtDatas datas;
  datas.setText(sheet->getFieldText(Datas));
  EXPECT_EQ(datas.getValue("Other"), "x");
  EXPECT_EQ(datas.getValue("FixedGUIDatas"), "");
}

// Fixing a tree or turning its evaluation off reaches every sheet below,
// but stops at a sheet of the kinds "SU", "SZ" and "ZZ": that sheet and the
// sheets below it keep their flags, set or cleared.
TEST_F(Sheet, FlagsOverTheTreeStopAtSUSZAndZZSheets) {
  // Each entry pairs the tree-wide setter with the single-item setter and getter for one flag, so
  // the same checks run for fixed and evaluation off.
  struct Flag {
    const char* name;
    void (CSekisanData::*overTree)(bool);
    void (CDataItem::*set)(bool, int);
    bool (CDataItem::*isSet)(int) const;
  };
  const Flag flags[] = {
      {"fixed", &CSekisanData::setFixedTree, &CDataItem::setFixed, &CDataItem::isFixed},
      {"evaluation off", &CSekisanData::setEvaluationOffTree, &CDataItem::setEvaluationOff,
       &CDataItem::isEvaluationOff},
  };
  for (const Flag& flag : flags) {
    for (const char* stopKind : {"SU", "SZ", "ZZ"}) {
      SCOPED_TRACE(std::string(flag.name) + " " + stopKind);
      // top -> a -> b, and top -> stop -> c
      auto top = makeTestSheet("T", "LL");
      auto a = makeTestSheet("A", "LL");
      auto b = makeTestSheet("B", "SD");
      auto stop = makeTestSheet("Z", stopKind);
      auto c = makeTestSheet("C", "SD");
      linkedNode(*top, "LL", *a);
      linkedNode(*a, "SD", *b);
      linkedNode(*top, "LL", *stop);
      linkedNode(*stop, "SD", *c);
      // Reads the flag under FixedFlag, the same index the single setter uses below.
      auto flagged = [&](const std::shared_ptr<CNormalSekisanData>& sheet) {
        return ((*sheet).*flag.isSet)(FixedFlag);
      };

      ((*top).*flag.overTree)(true);
      EXPECT_TRUE(flagged(top));
      EXPECT_TRUE(flagged(a));
      EXPECT_TRUE(flagged(b));
      EXPECT_FALSE(flagged(stop));
      EXPECT_FALSE(flagged(c));

      ((*stop).*flag.set)(true, FixedFlag);
      ((*c).*flag.set)(true, FixedFlag);
      ((*top).*flag.overTree)(false);
      EXPECT_FALSE(flagged(top));
      EXPECT_FALSE(flagged(a));
      EXPECT_FALSE(flagged(b));
      EXPECT_TRUE(flagged(stop));
      EXPECT_TRUE(flagged(c));

      ((*stop).*flag.overTree)(false);  // on the stopping sheet itself: nothing
      EXPECT_TRUE(flagged(stop));
      EXPECT_TRUE(flagged(c));
    }
  }
}

// A read-only sheet runs no macro of its own and none of its ordinary
// lines, but a "ZZ" line is still evaluated, and its amount counts.
TEST_F(Sheet, AReadOnlySheetStillEvaluatesItsZZLines) {
  auto sheet = makeTestSheet("S", "LL", "1");
  // The ZZ line's macro still runs on a read-only sheet, and its fixed amount of 30 counts.
  auto zz = placeNode(*sheet, "ZZ", 1);
  zz->setText("$zz = 1");
  zz->setFieldSource(Kingaku, "30");
  auto plain = valueNode(*sheet, "2", "5");
  plain->setText("$plain = 1");
  // Neither the plain line's macro nor its Kikaku source runs, but its amount is still 2 × 5 = 10.
  // Tanka is then 30 + 10 = 40 over 1, and the preset Total of 7 stays.
  plain->setFieldSource(Kikaku, "\"k\"");
  sheet->setFieldText(Total, "7");
  sheet->setReadOnly(true);
  EXPECT_EQ(sheet->evaluate(), "");
  EXPECT_EQ(systemVariable("$zz"), "1");
  EXPECT_EQ(zz->getFieldText(Kingaku), "30");
  EXPECT_EQ(systemVariable("$plain"), "");
  EXPECT_EQ(plain->getFieldText(Kikaku), "");
  EXPECT_EQ(plain->getFieldText(Kingaku), "10");  // recalculated all the same
  EXPECT_EQ(sheet->getFieldText(Tanka), "40");
  EXPECT_EQ(sheet->getFieldText(Total), "7");
  EXPECT_TRUE(sheet->isReadOnly());
}

TEST_F(Sheet, ClearSparesZZLines) {
  auto sheet = makeTestSheet("S", "ST");
  sheet->setFieldText(GUIScript, "form");
  auto zz = placeNode(*sheet, "ZZ", 1);
  zz->setFieldSource(Kingaku, "10");
  auto plain = placeNode(*sheet, "", 2);
  plain->setFieldSource(Kingaku, "20");
  // clear empties GUIScript and the sources of ordinary lines, but a ZZ line keeps its Kingaku
  // source.
  sheet->clear();
  EXPECT_EQ(sheet->getFieldText(GUIScript), "");
  EXPECT_EQ(zz->getFieldSource(Kingaku), "10");
  EXPECT_EQ(plain->getFieldSource(Kingaku), "");
}

TEST_F(Sheet, CopiesShareTheLinesAndDestroyingASheetFreesNoneHeldElsewhere) {
  auto sheet = makeTestSheet("S", "LL");
  auto line = placeNode(*sheet, "", 1);
  // The copy holds the same line objects, but the line's parent stays the first sheet. Removing
  // the line from the copy leaves it on the original.
  std::unique_ptr<CNormalSekisanData> copy = makeSheetCopy(sheet.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getLines().at(0), line.get());
  EXPECT_EQ(line->getParent(), sheet.get());
  EXPECT_TRUE(copy->getLines().remove(line));
  EXPECT_EQ(sheet->getLines().at(0), line.get());
  // A non-sheet item has no sheet copy and gives null.
  EXPECT_EQ(makeSheetCopy(line.get()), nullptr);

  // The sheet's copy made by createCopy holds no lines.
  EXPECT_FALSE(sheet->createCopy()->hasChildren());

  auto sub = makeTestSheet("B", "SD");
  auto node = linkedNode(*sheet, "SD", *sub);
  // Freeing the linked sheet clears the node's link instead of leaving it dangling.
  sub.reset();
  EXPECT_EQ(node->getLinkedSheet(), nullptr);
  // Destroying the sheet does not free a line the test still holds; it only detaches it, so the
  // line's parent becomes null.
  sheet.reset();
  EXPECT_TRUE(CDataItem::isAlive(line.get()));
  EXPECT_EQ(line->getParent(), nullptr);
}

}  // namespace
