/*
 * Checks CDataListDecorator over a CDataList. The decorator keeps its own row number, separate
 * from the list's cursor, and reads or writes cells of that row by label; short labels and the
 * pseudo-fields VR and MR reach the roundings. Values written or read are rounded by the row's
 * holders. Sums of Kingaku are selected by keys, flags and row ranges. Form values are sent into a
 * line node's linked sheet or a line's referenced record, and updateCurrent hands a record to the
 * current row.
 */
#include "dataitems/CDataListDecorator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dataitems/CDataList.h"
#include "dataitems/CLineData.h"
#include "dataitems/CStdData.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "foundation/CException.h"
#include "tests/dataitems/estimate_fakes.h"
#include "tests/dataitems/item_test_support.h"

namespace {

// Parses the rounding from text into a holder built with type 0.
CRoundDecorator rounding(const char* text) {
  CRoundDecorator r(0);
  r.fromText(text);
  return r;
}

// Three rows a, b, c with DataType, amounts, flags and codes; rows a and b
// round quantities to one decimal and amounts to whole numbers.
class ListDecorator : public dataitems_test::ItemStateTest {
 protected:
  // Only rows a and b get roundings, so row c keeps its stored values as they are.
  void SetUp() override {
    ItemStateTest::SetUp();
    struct RowValues {
      const char* name;
      const char* dataType;
      const char* kingaku;
      const char* attribute;
      const char* material;
      const char* markup;
      const char* ext;
    } rows[] = {
        {"a", "X", "100", "SD", "m1", "1", "2"},
        {"b", "Y ", "250.4", "ST", "m2", "3", "0"},
        {"c", "Z", "1,000", "SD", "m1", "2", "4"},
    };
    for (const RowValues& s : rows) {
      auto r = std::make_unique<CStdData>();
      r->setFieldText(fid::Meisyou, s.name);
      r->setFieldText(fid::DataType, s.dataType);
      r->setFieldText(fid::Kingaku, s.kingaku);
      r->setFieldText(fid::Attribute, s.attribute);
      r->setFieldText(fid::Material, s.material);
      r->setFieldText(fid::MarkupFlag, s.markup);
      r->setFieldText(fid::ExtFlag, s.ext);
      r->setFieldText(fid::Suuryou, "1.26");
      r->setFieldText(fid::TaniSuuryou, "2.34");
      r->setFieldText(fid::Tanka, "12.345");
      // The list takes ownership; row() reads it back by index.
      list.add(std::move(r));
    }
    for (int i = 0; i < 2; ++i) {
      row(i)->setQuantityRounding(rounding("R32423"));
      row(i)->setAmountRounding(rounding("R32413"));
    }
  }

  // Reads the list directly, so it never moves the decorator's row.
  CDataItem* row(int i) { return list.at(static_cast<std::size_t>(i)); }

  // Member order matters: the list needs owner and the decorator needs the list, and they are
  // built in declaration order.
  CStdData owner;
  CDataList list{&owner};
  CDataListDecorator dec{&list};
};

TEST_F(ListDecorator, SetRowClampsAndSeeksTheList) {
  struct Case {
    int in;
    int row;
    bool result;
  } cases[] = {{-5, 0, false}, {3, 2, false}, {99, 2, false}, {2, 2, true}, {0, 0, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(dec.setRow(c.in), c.result) << c.in;
    EXPECT_EQ(dec.getRow(), c.row) << c.in;
    EXPECT_EQ(dec.currentItem(), row(c.row)) << c.in;
  }

  CDataList empty;
  CDataListDecorator onEmpty(&empty);
  // On an empty list the row becomes -1 and the cursor ends, yet -1 is clamped up to row 0.
  EXPECT_FALSE(onEmpty.setRow(0));
  EXPECT_EQ(onEmpty.getRow(), -1);
  EXPECT_TRUE(onEmpty.isEnd());
  EXPECT_FALSE(onEmpty.setRow(-1));
  EXPECT_EQ(onEmpty.getRow(), 0);
}

TEST_F(ListDecorator, RowNumberAndListCursorMoveApart) {
  EXPECT_EQ(dec.count(), 3);
  EXPECT_EQ(dec.getOwner(), &owner);
  int visited = 0;
  // first/next walk the list, and currentRow follows the walk.
  for (dec.first(); !dec.isEnd(); dec.next()) {
    EXPECT_EQ(dec.currentRow(), visited);
    EXPECT_EQ(dec.currentItem(), row(visited));
    ++visited;
  }
  EXPECT_EQ(visited, 3);

  dec.setRow(1);
  // itemAt moves the list's cursor only; an out-of-range index returns null and leaves the cursor.
  EXPECT_EQ(dec.itemAt(2), row(2));  // the list's cursor moves, the row stays
  EXPECT_EQ(dec.currentItem(), row(2));
  EXPECT_EQ(dec.getRow(), 1);
  EXPECT_EQ(dec.itemAt(-1), nullptr);
  EXPECT_EQ(dec.itemAt(3), nullptr);
  EXPECT_EQ(dec.currentItem(), row(2));  // left where it was

  // The cell getters read the current row, not the row at the list's cursor.
  EXPECT_EQ(dec.getCell("A"), "b");
  // getCellAt reads another row without moving the decorator's row.
  EXPECT_EQ(dec.getCellAt(0, "A"), "a");
  EXPECT_EQ(dec.getRow(), 1);

  dec.itemAt(1);
  // pushPosition and popPosition save and restore the list's cursor, not the row.
  dec.pushPosition();
  dec.itemAt(0);
  dec.popPosition();
  EXPECT_EQ(dec.currentItem(), row(1));
}

TEST_F(ListDecorator, FindsRowsByLabel) {
  dec.setRow(2);
  // "T" reaches DataType; row b's "Y " matches after right-trimming, but a leading blank does not
  // match.
  EXPECT_EQ(dec.findItemByLabel("T", "Y   "), row(1));  // both sides right-trimmed
  EXPECT_EQ(dec.findItemByLabel("DataType", " Y"), nullptr);
  EXPECT_EQ(dec.findItem(fid::Meisyou, "c"), row(2));
  EXPECT_EQ(dec.currentItem(), row(2));  // the finds keep the list's cursor
  EXPECT_EQ(dec.findRowByLabel("A", "b"), 1);
  EXPECT_EQ(dec.findRowByLabel("A", "none"), -1);
  // A label that names no field finds nothing, even for an empty text.
  EXPECT_EQ(dec.findItemByLabel("NoSuchField", ""), nullptr);
  EXPECT_EQ(dec.findRowByLabel("NoSuchField", ""), -1);

  // A DataType with no match leaves the row unchanged.
  EXPECT_FALSE(dec.setRowByDataType("W"));
  EXPECT_EQ(dec.getRow(), 2);
  EXPECT_TRUE(dec.setRowByDataType("Y"));
  EXPECT_EQ(dec.getRow(), 1);
  EXPECT_EQ(dec.currentItem(), row(1));
}

TEST_F(ListDecorator, ReadsRoundQuantitiesAndAmountsOnly) {
  row(0)->setFieldSource(fid::RefScript, "&This = 1");
  row(0)->setFieldText(fid::RefScript, "value");
  dec.setRow(0);
  struct Case {
    const char* label;
    const char* getCell;   // "VR"/"MR" are the roundings
    const char* readCell;  // no pseudo-fields
  } cases[] = {
      {"A", "a", "a"},
      {"D", "1.3", "1.3"},                // Suuryou: quantity rounding
      {"Suuryou", "1.3", "1.3"},
      {"G", "2.3", "2.3"},                // TaniSuuryou
      {"F", "100", "100"},                // Kingaku: amount rounding
      {"E", "12.345", "12.345"},          // Tanka as stored
      {"&", "&This = 1", "&This = 1"},    // RefScript: its expression
      {"*Meisyou", "a", "a"},
      {"VR", "R32423", ""},
      {"MR", "R32413", ""},
      {"Kikaku", "", ""},                 // no such cell
      {"NoSuchField", "", ""},
  };
  // readCell gives the stored expression for "&" and empty for VR and MR.
  for (const Case& c : cases) {
    EXPECT_EQ(dec.getCell(c.label), c.getCell) << c.label;
    EXPECT_EQ(dec.readCell(c.label), c.readCell) << c.label;
  }
  // Row b's Kingaku 250.4 reads as 250 through its amount rounding, by index or by DataType.
  EXPECT_EQ(dec.getCellAt(1, "F"), "250");
  EXPECT_EQ(dec.readCellAt(1, "F"), "250");
  EXPECT_EQ(dec.getCellOfDataType("Y", "F"), "250");
  EXPECT_EQ(dec.readCellOfDataType("Y", "F"), "250");
  EXPECT_EQ(dec.getCellAt(5, "A"), "");
  EXPECT_EQ(dec.readCellAt(-1, "A"), "");
  EXPECT_EQ(dec.getCellOfDataType("W", "A"), "");
  EXPECT_EQ(dec.readCellOfDataType("W", "A"), "");
}

TEST_F(ListDecorator, WritesRoundAndNeverCreateCells) {
  dec.setRow(1);
  // Row b rounds on writing: 3.14 gives 3.1, 0.25 gives 0.3, 99.5 gives 100; Tanka is stored as
  // written.
  dec.setCell("D", "3.14");
  dec.setCell("TaniSuuryou", "0.25");
  dec.setCell("F", "99.5");
  dec.setCell("E", "7.777");
  dec.setCell("A", "renamed");
  EXPECT_EQ(row(1)->getFieldText(fid::Suuryou), "3.1");
  EXPECT_EQ(row(1)->getFieldText(fid::TaniSuuryou), "0.3");
  EXPECT_EQ(row(1)->getFieldText(fid::Kingaku), "100");
  EXPECT_EQ(row(1)->getFieldText(fid::Tanka), "7.777");
  EXPECT_EQ(row(1)->getFieldText(fid::Meisyou), "renamed");

  const std::size_t cells = row(1)->atomCount();
  // Rows lack these cells and unknown labels match nothing, so the cell count stays the same and
  // nothing is created.
  dec.setCell("B", "kikaku");
  dec.setCellAt(1, "Memo", "memo");
  dec.setCellMacro("C", "1 + 1");
  dec.setCell("NoSuchField", "x");
  EXPECT_EQ(row(1)->atomCount(), cells);
  EXPECT_FALSE(row(1)->hasField(fid::Kikaku));

  // Writes by index or DataType leave the decorator's row at 1; a missing row or DataType writes
  // nothing.
  dec.setCellAt(0, "A", "first");
  dec.setCellOfDataType("Z", "A", "third");
  dec.setCellAt(3, "A", "nowhere");
  dec.setCellOfDataType("W", "A", "nowhere");
  EXPECT_EQ(row(0)->getFieldText(fid::Meisyou), "first");
  EXPECT_EQ(row(2)->getFieldText(fid::Meisyou), "third");
  EXPECT_EQ(dec.getRow(), 1);
}

TEST_F(ListDecorator, WritesTheRoundings) {
  dec.setRow(2);
  // VR also writes the VRound cell; MR sets type and rule from the letter and digits.
  dec.setCell("VR", "R32433");
  dec.setCell("MR", "B22413");
  EXPECT_EQ(row(2)->getQuantityRounding().toText(), "R32433");
  EXPECT_EQ(row(2)->getFieldText(fid::VRound), "R32433");
  EXPECT_EQ(row(2)->getAmountRounding().getType(), CRoundDecorator::typeOfLetter('B'));
  EXPECT_EQ(row(2)->getAmountRounding().getRule().getMethod(), 2);
  EXPECT_EQ(dec.getCell("MR"), "B22413");
  // A blank text leaves the fresh holder as it is: type 0, its own rule.
  dec.setCell("VR", " ");
  EXPECT_EQ(row(2)->getQuantityRounding().toText(), "R" + CRound().toText());
}

TEST_F(ListDecorator, WritesApplyOnlyTheCellsOwnGuards) {
  // The cells refuse values silently: a fixed quantity its Suuryou, a fixed
  // price its Tanka, a fixed item every value. The item's own edit guard
  // (read-only) is not applied, and expressions stay writable throughout.
  struct Case {
    int flagField;  // 0: the row is made read-only instead
    const char* flag;
    const char* label;
    int field;
    bool written;
  } cases[] = {
      {fid::FixedFlag, "16", "D", fid::Suuryou, false},    {fid::FixedFlag, "16", "E", fid::Tanka, true},
      {fid::UserFixedFlag, "32", "E", fid::Tanka, false},  {fid::UserFixedFlag, "32", "D", fid::Suuryou, true},
      {fid::FixedFlag, "2", "A", fid::Meisyou, false},     {fid::UserFixedFlag, "2", "F", fid::Kingaku, false},
      {0, "", "A", fid::Meisyou, true},
  };
  for (const Case& c : cases) {
    // Shared so the test can still read the row after the list holds it.
    auto item = std::make_shared<CStdData>();
    for (int id : {fid::Meisyou, fid::Suuryou, fid::Tanka, fid::Kingaku}) item->setFieldText(id, "1");
    if (c.flagField != 0)
      item->setFieldText(c.flagField, c.flag);
    else
      item->setReadOnly(true);
    CDataList one;
    one.add(item);
    CDataListDecorator d(&one);
    // The value goes first and then the expression, so a refused value still leaves its expression
    // written.
    d.setCell(c.label, "9");
    d.setCellMacro(c.label, "\"x\"");
    EXPECT_EQ(item->getFieldText(c.field), c.written ? "9" : "1") << c.label << " " << c.flag;
    EXPECT_EQ(item->getFieldSource(c.field), "\"x\"") << c.label << " " << c.flag;
  }
}

TEST_F(ListDecorator, ExpressionWritesMarkModified) {
  row(1)->resetModified();
  // An expression write selected by DataType marks the row modified.
  dec.setCellMacroOfDataType("Y", "E", "1");
  EXPECT_TRUE(row(1)->isModified());
  EXPECT_EQ(row(1)->getFieldSource(fid::Tanka), "1");
}

TEST_F(ListDecorator, SumsByKey) {
  dec.setRow(2);
  struct Case {
    const char* key;
    double sum;
  } cases[] = {
      {"*", 1350.4},   {"!", 350.4},  {"=M", 350.4},  {"=S", 1250.4}, {"=E", 0.0},
      {"=E1", 0.0},    {"=E2", 100},  {"=E3", 1000},  {"#SD", 1100},  {"#ST ", 250.4},
      {"%m1", 1100},   {"%m3", 0.0},  {"Z", 0.0},     {"Y", 250},     {"W", 0.0},  // "1,000" is no plain number
      {"", 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(dec.sumKingakuOfKey(c.key), c.sum) << c.key;

  dec.setRow(0);
  // At row 0 nothing precedes, while sumKingakuUpTo(0) includes row 0 itself.
  EXPECT_EQ(dec.sumKingakuOfKey("!"), 0.0);
  EXPECT_DOUBLE_EQ(dec.sumKingakuUpTo(0), 100);
  EXPECT_DOUBLE_EQ(dec.sumKingakuUpTo(-1), 1350.4);  // a negative end sums all
  EXPECT_EQ(dec.sumKingakuByFlag("MarkupFlag", 0), 0.0);
  EXPECT_EQ(dec.sumKingakuByFlag("MarkupFlag", 9), 0.0);
  // Label "U" with 3 selects row c alone, 1000; unknown labels sum 0.
  EXPECT_DOUBLE_EQ(dec.sumKingakuByFlag("U", 3), 1000);
  EXPECT_EQ(dec.sumKingakuWhere("NoSuchField", ""), 0.0);
  EXPECT_EQ(dec.sumKingakuByFlag("NoSuchField", 1), 0.0);
  EXPECT_EQ(dec.currentItem(), row(0));  // the sums keep the list's cursor
}

TEST_F(ListDecorator, SumOfRowsWithoutAmountsIsZero) {
  // Blank amounts and an empty list both sum to 0.
  for (int i = 0; i < 3; ++i) row(i)->setFieldText(fid::Kingaku, "  ");
  EXPECT_EQ(dec.sumKingaku(), 0.0);
  CDataList empty;
  EXPECT_EQ(CDataListDecorator(&empty).sumKingaku(), 0.0);
}

TEST_F(ListDecorator, WithoutAListEverythingIsEmpty) {
  // Without a list every read gives empty, null, -1, 0 or false, and writes and position calls do
  // nothing.
  CDataListDecorator none(nullptr);
  EXPECT_EQ(none.count(), 0);
  EXPECT_EQ(none.currentItem(), nullptr);
  EXPECT_EQ(none.itemAt(0), nullptr);
  EXPECT_EQ(none.findRowByLabel("A", "a"), -1);
  EXPECT_EQ(none.getCell("A"), "");
  EXPECT_EQ(none.readCellOfDataType("X", "A"), "");
  EXPECT_EQ(none.sumKingakuOfKey("*"), 0.0);
  EXPECT_EQ(none.sumKingakuOfKey("!"), 0.0);
  EXPECT_FALSE(none.setRowByDataType("X"));
  none.setCell("A", "x");
  none.pushPosition();
  none.popPosition();
}

// ---- input-form writes

// A list box Kind with three choices at value 1, an edit Qty at 5.
const char kForm[] = "Kind::6::::1::a,b,c::0::0::::^^%%Qty::4::::5::::0::0::::^^%%";

// Rebuilds kForm with chosen values for Kind and Qty; formWith("1", "5") equals kForm.
std::string formWith(const char* kind, const char* qty) {
  return std::string("Kind::6::::") + kind + "::a,b,c::0::0::::^^%%Qty::4::::" + qty + "::::0::0::::^^%%";
}

// Counts update notifications, so each test can see how often a form write notifies the line.
class CountingLine : public CLineData {
 public:
  void notifyUpdated() override { ++updates; }
  int updates = 0;
};

// Row 0 a line node linking a sheet, row 1 a breakdown line referencing a
// record, row 2 a plain record; each target carries kForm.
class FormWrites : public dataitems_test::ItemStateTest {
 protected:
  void SetUp() override {
    ItemStateTest::SetUp();
    // Row 0's node is built over this sheet, so writes to row 0 land in the sheet's form text.
    sheet.setFieldText(fid::GUIInitData, kForm);
    auto nodeRow = std::make_shared<dataitems_test::FakeLineNode>(&sheet);
    node = nodeRow.get();
    list.add(nodeRow);
    auto lineRow = std::make_shared<CountingLine>();
    auto record = std::make_unique<CStdData>(1);
    record->setFieldText(fid::GUIInitData, kForm);
    // setReference returns null when the line takes the record.
    EXPECT_EQ(lineRow->setReference(std::move(record)), nullptr);
    line = lineRow.get();
    list.add(lineRow);
    list.add(std::make_unique<CStdData>());
  }

  dataitems_test::FakeSheet sheet;
  CDataList list;
  CDataListDecorator dec{&list};
  dataitems_test::FakeLineNode* node = nullptr;
  CountingLine* line = nullptr;
};

TEST_F(FormWrites, WriteIntoTheLinkedSheetOrTheReference) {
  // "#Qty" and plain "Qty" both name the control; index 0 addresses Kind. Each real write notifies
  // the node once.
  EXPECT_TRUE(dec.sendGUIValue("#Qty", "7"));
  EXPECT_EQ(sheet.getFieldText(fid::GUIInitData), formWith("1", "7"));
  EXPECT_EQ(node->updates, 1);
  EXPECT_TRUE(dec.sendGUIValueAt(0, "3"));
  EXPECT_EQ(sheet.getFieldText(fid::GUIInitData), formWith("3", "7"));
  EXPECT_EQ(node->updates, 2);

  dec.setRow(1);
  // Row 1's writes go to the line's record, leaving the sheet as it was.
  EXPECT_TRUE(dec.sendGUIValue("Kind", "2"));  // another form text: loaded afresh
  EXPECT_EQ(line->getReference()->getFieldText(fid::GUIInitData), formWith("2", "5"));
  EXPECT_EQ(line->updates, 1);
  EXPECT_EQ(sheet.getFieldText(fid::GUIInitData), formWith("3", "7"));
}

TEST_F(FormWrites, SameValueOrNoControlWritesNothing) {
  // An equal value counts as success but writes and notifies nothing; an unknown name, an empty
  // name or an index out of range gives false.
  EXPECT_TRUE(dec.sendGUIValue("Qty", " 5  "));  // equal after trimming
  EXPECT_TRUE(dec.sendGUIValueAt(0, "1"));
  EXPECT_FALSE(dec.sendGUIValue("None", "1"));
  EXPECT_FALSE(dec.sendGUIValue("", "1"));
  EXPECT_FALSE(dec.sendGUIValueAt(2, "1"));
  EXPECT_FALSE(dec.sendGUIValueAt(-1, "1"));
  EXPECT_EQ(sheet.getFieldText(fid::GUIInitData), kForm);
  EXPECT_EQ(node->updates, 0);
}

TEST_F(FormWrites, ValueTheListRefusesRaisesBeforeWriting) {
  // Kind has three choices, so 0, 4, -1 and "x" raise GUIListIndexException with empty message and
  // location, before anything is written.
  for (const char* bad : {"0", "4", "-1", "x"}) {
    try {
      dec.sendGUIValue("Kind", bad);
      ADD_FAILURE() << bad;
    } catch (const GUIListIndexException& e) {
      EXPECT_EQ(e.getMessage(), "") << bad;
      EXPECT_EQ(e.getLocation(), "") << bad;
    }
  }
  EXPECT_EQ(sheet.getFieldText(fid::GUIInitData), kForm);
  EXPECT_EQ(node->updates, 0);
  // The cached form was not changed either.
  EXPECT_TRUE(dec.sendGUIValue("Qty", "6"));
  EXPECT_EQ(sheet.getFieldText(fid::GUIInitData), formWith("1", "6"));
}

TEST_F(FormWrites, RowsWithoutATargetForm) {
  dec.setRow(2);
  // A plain row has no target form, and the send still reports success.
  EXPECT_TRUE(dec.sendGUIValue("Qty", "7"));  // a plain row: nothing to do

  dataitems_test::FakeSheet blank;
  blank.setFieldText(fid::GUIInitData, "  ");
  CDataList other;
  // A node linking no sheet, a line with no reference and a blank form all give false.
  other.add(std::make_shared<dataitems_test::FakeLineNode>());      // links no sheet
  other.add(std::make_shared<CLineData>());                          // references nothing
  other.add(std::make_shared<dataitems_test::FakeLineNode>(&blank));  // blank form
  CDataListDecorator od(&other);
  for (int r = 0; r < 3; ++r) {
    od.setRow(r);
    EXPECT_FALSE(od.sendGUIValue("Qty", "7")) << r;
    EXPECT_FALSE(od.sendGUIValueAt(0, "1")) << r;
  }
  CDataList empty;
  EXPECT_FALSE(CDataListDecorator(&empty).sendGUIValue("Qty", "7"));
}

TEST_F(FormWrites, RefusedWriteIsSilentAndTheFormIsReadAgain) {
  sheet.setReadOnly(true);
  // A read-only sheet refuses silently, yet the send reports success.
  EXPECT_TRUE(dec.sendGUIValue("Qty", "7"));
  EXPECT_EQ(sheet.getFieldText(fid::GUIInitData), kForm);
  // The cache holds 7, the sheet still 5: the next write starts from the sheet.
  sheet.setReadOnly(false);
  EXPECT_TRUE(dec.sendGUIValueAt(0, "2"));
  // Qty is 5 again, so the form was read from the sheet, not from the cache.
  EXPECT_EQ(sheet.getFieldText(fid::GUIInitData), formWith("2", "5"));
}

// ---- refresh of the current row

TEST_F(FormWrites, UpdateCurrentGoesToTheList) {
  auto record = std::make_unique<CStdData>(1);
  record->setFieldText(fid::Meisyou, "linked");
  dec.itemAt(1);
  // A line row takes the record and returns null.
  EXPECT_EQ(dec.updateCurrent(std::move(record)), nullptr);  // the line takes it
  EXPECT_EQ(line->getReference()->getFieldText(fid::Meisyou), "linked");

  auto values = std::make_unique<CStdData>();
  values->setFieldText(fid::Meisyou, "node");
  dec.itemAt(0);
  // A line node does not take the values and hands them back.
  auto back = dec.updateCurrent(std::move(values));  // a line node is left alone
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(node->getFieldText(fid::Meisyou), "");

  dec.itemAt(2);
  // A plain row copies the values from the given item.
  dec.updateCurrent(back.get());  // a plain row takes the values
  EXPECT_EQ(list.at(2)->getFieldText(fid::Meisyou), "node");

  CDataListDecorator none(nullptr);
  // Without a list the item comes back.
  EXPECT_NE(none.updateCurrent(std::make_unique<CStdData>()), nullptr);
}

}  // namespace
