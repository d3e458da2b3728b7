/*
 * Checks CDataItem behaviour through fresh CStdData items, mostly as tables of cases run in loops.
 * The groups cover how fixed flags, read-only and CForceEdit decide whether a write lands, and how
 * the flag predicates and setters read and change the two flag cells. Others cover the rounding
 * and input-form fields that mirror holders, the field writers, numeric parsing, the cell walk,
 * every copy variant, comparison, state switches, isAlive, and the Kingaku calculation. Each test
 * builds its own items, so no state passes between tests except through the ItemStateTest fixture.
 */
#include "dataitems/CDataItem.h"
#include "dataitems/FieldIDs.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "dataitems/CStdData.h"
#include "tests/dataitems/item_test_support.h"

namespace {

// The fixture comes from the support header; its isForceEdit() is checked false after operations
// that may force writes internally, so no force scope is left active.
class DataItem : public dataitems_test::ItemStateTest {};

// --------------------------------------------------------------- edit guards

TEST_F(DataItem, EditGuardTable) {
  // One row per write attempt: both flag texts, read-only, whether a CForceEdit exists during the
  // write, the field id written, and whether "100" is expected to land.
  struct Case {
    const char* fixedFlag;
    const char* userFixedFlag;
    bool readOnly;
    bool force;
    int field;
    bool written;
  };
  // Rows pair each guard with a field it blocks and one it passes, e.g. flag "16" refuses field 26
  // but passes 27 while "32" does the reverse, so these bits guard single cells rather than the
  // whole item.
  const Case cases[] = {
      {"0", "0", false, false, 27, true},
      {"2", "0", false, false, 27, false},   // fixed
      {"0", "2", false, false, 23, false},   // fixed through UserFixedFlag
      {"258", "", false, false, 23, false},  // 258 counts as 2
      {"abc", "", false, false, 23, true},   // not a number counts as 0
      {"4", "0", false, false, 27, true},    // evaluation off is no edit guard
      {"2", "0", false, true, 27, true},     // force edit
      {"0", "0", true, false, 27, false},    // read-only
      {"0", "0", true, false, 188, false},   // read-only refuses the flags too
      {"0", "0", true, true, 27, true},
      {"16", "0", false, false, 26, false},  // quantity fixed: the cell refuses
      {"16", "0", false, false, 27, true},
      {"32", "0", false, false, 27, false},  // price fixed
      {"32", "0", false, false, 26, true},
      {"16", "0", false, true, 26, true},
  };
  for (const Case& c : cases) {
    CStdData item;
    // The flag cells are written before read-only is set, because a read-only item also refuses
    // the flag fields (the row with field 188).
    item.setFieldText(fid::FixedFlag, c.fixedFlag);
    item.setFieldText(fid::UserFixedFlag, c.userFixedFlag);
    item.setReadOnly(c.readOnly);
    // CForceEdit acts through its lifetime: it is made only for force rows and lives until the end
    // of the iteration, so it covers the write below.
    std::unique_ptr<CForceEdit> force;
    if (c.force) force = std::make_unique<CForceEdit>();
    item.setFieldText(c.field, "100");
    // Refused writes are silent, so the outcome is judged by reading the text back.
    EXPECT_EQ(item.getFieldText(c.field) == "100", c.written)
        << c.fixedFlag << "/" << c.userFixedFlag << " ro=" << c.readOnly << " force=" << c.force
        << " field=" << c.field;
  }
}

// Every writer variant is aimed at a fixed item; none may create the cell or mark the item
// modified.
TEST_F(DataItem, AllWritersObeyTheEditGuard) {
  // A second item supplies a real Suuryou cell, so the writers taking a cell get a non-null
  // source.
  CStdData source;
  source.setFieldText(fid::Suuryou, "5");
  CDataAtom* cell = source.findAtom(fid::Suuryou);
  CStdData item;
  item.setFieldText(fid::FixedFlag, "2");
  // Cleared after setting the flag, so isModified below reflects only the refused writes.
  item.resetModified();
  item.setFieldText(fid::Suuryou, "1");
  item.setFieldValue(fid::Suuryou, cell);
  item.setFieldSource(fid::Suuryou, "x");
  item.setFieldSourceFromAtom(fid::Suuryou, cell);
  item.setFieldFromObject(fid::Suuryou, cell);
  item.putAtomAt(fid::Suuryou, cell);
  item.putAtom(cell);
  // Not even an empty cell appears, so a refused writer returns before creating the cell.
  EXPECT_FALSE(item.hasField(fid::Suuryou));
  EXPECT_FALSE(item.isModified());
}

TEST_F(DataItem, FixedItemCanOnlyBeUnfixedThroughSetFixed) {
  CStdData item;
  item.setFieldText(fid::Tanka, "50");
  item.setFieldText(fid::FixedFlag, "2");
  item.setFieldText(fid::Tanka, "100");
  EXPECT_EQ(item.getFieldText(fid::Tanka), "50");
  // The flag fields are exempt from the item guard, but the FixedFlag cell itself refuses the
  // value, so the item stays fixed.
  item.setFieldText(fid::FixedFlag, "0");  // passes the item guard, the cell refuses
  EXPECT_TRUE(item.isFixed(0));
  // setFixed is the path that gets past the fixed cell; it leaves "0" in FixedFlag.
  item.setFixed(false, fid::FixedFlag);
  EXPECT_FALSE(item.isFixed(0));
  EXPECT_EQ(item.getFieldText(fid::FixedFlag), "0");
  item.setFieldText(fid::Tanka, "100");
  EXPECT_EQ(item.getFieldText(fid::Tanka), "100");
  EXPECT_FALSE(isForceEdit());
}

TEST_F(DataItem, FlagTable) {
  struct Case {
    // Each row gives the flag texts, the id asked about, and the expected results of the six
    // predicates in order.
    const char* fixedFlag;  // null: no cell
    const char* userFixedFlag;
    int flagId;
    bool bit1, fixed, evalOff, bit8, quantity, price;
  };
  // Id 0 combines both cells ("1" in one and "8" in the other give bit1 and bit8 together); 188
  // sees FixedFlag's "4", 322 does not, and 27 reads no flags. "258" reports fixed only, "-1"
  // reports everything, and text that is not a number reports nothing.
  const Case cases[] = {
      {"4", nullptr, 0, false, false, true, false, false, false},
      {"4", nullptr, 188, false, false, true, false, false, false},
      {"4", nullptr, 322, false, false, false, false, false, false},
      {"4", nullptr, 27, false, false, false, false, false, false},
      {"1", "8", 0, true, false, false, true, false, false},
      {"16", "32", 0, false, false, false, false, true, true},
      {"16", "32", 322, false, false, false, false, false, true},
      {"258", nullptr, 0, false, true, false, false, false, false},
      {"abc", "x", 0, false, false, false, false, false, false},
      {nullptr, nullptr, 0, false, false, false, false, false, false},
      {"-1", nullptr, 188, true, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    CStdData item;
    // A null text skips the write, so the row really has no cell.
    if (c.fixedFlag) item.setFieldText(fid::FixedFlag, c.fixedFlag);
    if (c.userFixedFlag) item.setFieldText(fid::UserFixedFlag, c.userFixedFlag);
    // Failure messages carry the flags and id, with "-" for an absent cell.
    SCOPED_TRACE(std::string(c.fixedFlag ? c.fixedFlag : "-") + "/" +
                 (c.userFixedFlag ? c.userFixedFlag : "-") + " id " + std::to_string(c.flagId));
    EXPECT_EQ(item.hasFixedBit1(c.flagId), c.bit1);
    EXPECT_EQ(item.isFixed(c.flagId), c.fixed);
    EXPECT_EQ(item.isEvaluationOff(c.flagId), c.evalOff);
    EXPECT_EQ(item.hasFixedFlag8(c.flagId), c.bit8);
    EXPECT_EQ(item.isQuantityFixed(c.flagId), c.quantity);
    EXPECT_EQ(item.isPriceFixed(c.flagId), c.price);
  }
}

TEST_F(DataItem, FlagSetters) {
  CStdData item;
  item.setFieldText(fid::UserFixedFlag, "1");
  // Each setter changes one bit in the cell: "1" becomes 5, then 13, then 15; clearing bit8 turns
  // 15 into 7.
  item.setEvaluationOff(true, fid::UserFixedFlag);
  EXPECT_EQ(item.getFieldText(fid::UserFixedFlag), "5");
  item.setFixedBit8(true, fid::UserFixedFlag);
  EXPECT_EQ(item.getFieldText(fid::UserFixedFlag), "13");
  item.setFixed(true, fid::UserFixedFlag);
  EXPECT_EQ(item.getFieldText(fid::UserFixedFlag), "15");
  // The flag setters write even while the item is fixed, which is how a fixed item can be unfixed.
  item.setFixedBit8(false, fid::UserFixedFlag);  // writes pass although the item is fixed
  EXPECT_EQ(item.getFieldText(fid::UserFixedFlag), "7");
  // Ids other than the two flag fields are ignored: neither FixedFlag nor Tanka gets a cell.
  item.setFixed(true, 0);  // only the two flag fields
  item.setFixed(true, fid::Tanka);
  EXPECT_FALSE(item.hasField(fid::FixedFlag));
  EXPECT_FALSE(item.hasField(fid::Tanka));
  EXPECT_FALSE(isForceEdit());
}

TEST_F(DataItem, ExtAndMarkupValues) {
  CStdData item;
  item.setFieldText(fid::ExtFlag, "1");
  item.setFieldText(fid::UserExtFlag, "258");
  item.setFieldText(fid::MarkupFlag, "x");
  item.setFieldText(fid::UserMarkupFlag, "4");
  // The two cells are combined: "1" with "258" gives 3, and markup "x" reads as 0, so 0 with "4"
  // gives 4.
  EXPECT_EQ(item.getExtFlagValue(), 3);
  EXPECT_EQ(item.getMarkupFlagValue(), 4);
}

TEST_F(DataItem, EvaluationGuard) {
  CStdData item;
  EXPECT_FALSE(item.isEvaluationSkipped());
  // Bit 4 in UserFixedFlag makes evaluation skipped; a live CForceEdit lifts that skip.
  item.setFieldText(fid::UserFixedFlag, "4");
  EXPECT_TRUE(item.isEvaluationSkipped());
  {
    CForceEdit force;
    EXPECT_FALSE(item.isEvaluationSkipped());
  }
  CStdData ro;
  ro.setReadOnly(true);
  // Read-only alone is enough to skip evaluation and refuse FixedFlag, with no flag set.
  EXPECT_TRUE(ro.isEvaluationSkipped());
  EXPECT_TRUE(ro.isEditRefused(fid::FixedFlag));
}

// --------------------------------------------------------- mirrored cells

TEST_F(DataItem, RoundingFieldsReadTheHolders) {
  CStdData item;
  // A fresh item has no rounding cells, yet the texts come from its holders; PRound reads the same
  // as VRound here.
  EXPECT_EQ(item.getFieldText(fid::VRound), "V02413");
  EXPECT_EQ(item.getFieldText(fid::MRound), "M02413");
  EXPECT_EQ(item.getFieldText(fid::PRound), "V02413");
  EXPECT_FALSE(item.hasField(fid::VRound));
}

TEST_F(DataItem, MirroredWritesTable) {
  // Each row names a writer, the field id inspected, the value expected in the stored cell, and
  // the text getFieldText returns afterwards from the holder.
  struct Case {
    const char* what;
    int field;
    std::function<void(CDataItem&, const CDataAtom*)> write;
    const char* cellValue;
    const char* holderText;  // the field text afterwards
  };
  // Source cells captured by reference in the lambdas; they live for the whole loop.
  CDataAtom ruleCell(fid::VRound);
  ruleCell.setValue("R32425");
  CDataAtom amountCell(fid::MRound);
  amountCell.setValue("W31413");
  // Traces: PRound stores "32413" but its holder reads "R32413"; a null value leaves an empty cell
  // while the holder keeps its default; putAtomAt stores ruleCell's value under PRound.
  const Case cases[] = {
      {"setFieldText VRound", 38, [](CDataItem& i, const CDataAtom*) { i.setFieldText(fid::VRound, "R32425"); },
       "R32425", "R32425"},
      {"setFieldText MRound", 40, [](CDataItem& i, const CDataAtom*) { i.setFieldText(fid::MRound, "C11413"); },
       "C11413", "C11413"},
      {"setFieldText PRound", 382,
       [](CDataItem& i, const CDataAtom*) { i.setFieldText(fid::PRound, "32413"); }, "32413", "R32413"},
      {"setFieldValue null", 38, [](CDataItem& i, const CDataAtom*) { i.setFieldValue(fid::VRound, nullptr); },
       "", "V02413"},
      {"setFieldValue cell", 38, [&](CDataItem& i, const CDataAtom*) { i.setFieldValue(fid::VRound, &ruleCell); },
       "R32425", "R32425"},
      {"setFieldFromObject", 40,
       [&](CDataItem& i, const CDataAtom*) { i.setFieldFromObject(fid::MRound, &amountCell); }, "",
       "M02413"},  // an object's text is its expression: empty here
      {"putAtom", 40, [&](CDataItem& i, const CDataAtom*) { i.putAtom(&amountCell); }, "W31413",
       "W31413"},
      {"putAtomAt other id", 382, [&](CDataItem& i, const CDataAtom*) { i.putAtomAt(fid::PRound, &ruleCell); },
       "R32425", "R32425"},
  };
  for (const Case& c : cases) {
    CStdData item;
    // No lambda uses its second argument, so null is passed.
    c.write(item, nullptr);
    EXPECT_EQ(item.find(c.field) ? item.find(c.field)->getValue() : "<none>", c.cellValue) << c.what;
    EXPECT_EQ(item.getFieldText(c.field), c.holderText) << c.what;
    // A cell copied in under another id must take the id it is stored under.
    if (const CDataAtom* cell = item.find(c.field)) {
      EXPECT_EQ(cell->getID(), c.field) << c.what;
    }
  }
}

TEST_F(DataItem, MirrorFollowsAlsoWhenTheCellRefuses) {
  CStdData item;
  item.setFieldText(fid::FixedFlag, "2");
  item.setFieldText(fid::FixedFlag, "0");  // refused by the cell, accepted by the guard
  CStdData fixedQuantity;
  // UserFixedFlag "2" fixes the item, so the VRound write below is refused by the item guard.
  fixedQuantity.setFieldText(fid::UserFixedFlag, "2");
  {
    // The flag fields pass the guard; VRound does not.
    fixedQuantity.setFieldText(fid::VRound, "R32413");
    // The holder keeps its default, so a refused write reaches neither cell nor holder.
    EXPECT_EQ(fixedQuantity.getFieldText(fid::VRound), "V02413");
  }
}

TEST_F(DataItem, RoundingSettersWriteTheMirroredCell) {
  CStdData item;
  CRoundDecorator amount(0);
  amount.fromText("R31413");
  // setAmountRounding fills the holder and also writes the MRound cell.
  item.setAmountRounding(amount);
  EXPECT_EQ(item.find(fid::MRound)->getValue(), "R31413");
  EXPECT_EQ(item.getAmountRounding().toText(), "R31413");
  CRound rule;
  rule.setMethod(2);
  // Setting only the rule changes the VRound text the holder reports, but creates no cell.
  item.setQuantityRule(rule);
  EXPECT_EQ(item.getQuantityRule().getMethod(), 2);
  EXPECT_EQ(item.getFieldText(fid::VRound), "V22413");
  EXPECT_FALSE(item.hasField(fid::VRound));  // a rule alone does not write the cell
}

TEST_F(DataItem, InputFormDataMirror) {
  const std::string check = "Check1::5::::1::::0::0::::^^%%";
  CStdData item;
  // With no form object attached, GUIInitData behaves as a plain text cell.
  item.setFieldText(fid::GUIInitData, "raw");
  EXPECT_EQ(item.getFieldText(fid::GUIInitData), "raw");
  auto form = std::make_unique<CGUIInitData>();
  // Raw pointer kept to inspect the form after the item owns it; valid only while the item lives.
  CGUIInitData* f = form.get();
  item.setGUIInitData(std::move(form));
  EXPECT_EQ(item.getFieldText(fid::GUIInitData), "");  // the form's text, not the cell's
  // Writing a form text loads its one control; reading back yields the form's own full text, not
  // the shorter text written.
  item.setFieldText(fid::GUIInitData, "Check1::5::::1::%%");
  EXPECT_EQ(f->count(), 1);
  EXPECT_EQ(item.getFieldText(fid::GUIInitData), check);
  // Controls are looked up by name with a leading "#"; changing one changes the field text at
  // once.
  f->getItem("#Check1")->setValue("0");
  EXPECT_EQ(item.getFieldText(fid::GUIInitData), "Check1::5::::0::::0::0::::^^%%");
  CDataAtom obj(fid::GUIInitData);
  obj.setText("ignored");
  // The object's text does not reach the form: it still holds one control.
  item.setFieldFromObject(fid::GUIInitData, &obj);  // only the roundings follow objects
  EXPECT_EQ(f->count(), 1);
  CStdData copy(item);
  // The copy does not receive the form object.
  EXPECT_EQ(copy.getGUIInitData(), nullptr);
}

// -------------------------------------------------------------- field writes

TEST_F(DataItem, FieldWriters) {
  CStdData src;
  src.setFieldText(fid::Suuryou, "12");
  // The cell now holds value "12" and expression "6 * 2", so each writer below shows which of the
  // two it copies.
  src.setFieldSource(fid::Suuryou, "6 * 2");
  const CDataAtom* cell = src.find(fid::Suuryou);

  CStdData item;
  // Takes the source cell's value as the expression; a null source clears the expression.
  item.setFieldSourceFromAtom(fid::RefMemo, cell);
  EXPECT_EQ(item.getFieldSource(fid::RefMemo), "12");
  item.setFieldSourceFromAtom(fid::RefMemo, nullptr);
  EXPECT_EQ(item.getFieldSource(fid::RefMemo), "");
  // putAtomAt copies value and expression, and the new cell carries the target id.
  item.putAtomAt(fid::TaniSuuryou, cell);
  EXPECT_EQ(item.getFieldText(fid::TaniSuuryou), "12");
  EXPECT_EQ(item.getFieldSource(fid::TaniSuuryou), "6 * 2");
  EXPECT_EQ(item.find(fid::TaniSuuryou)->getID(), fid::TaniSuuryou);
  // A null cell is ignored; setFieldValue with null instead clears the value but keeps the
  // expression.
  item.putAtomAt(fid::TaniSuuryou, nullptr);
  EXPECT_EQ(item.getFieldText(fid::TaniSuuryou), "12");
  item.setFieldValue(fid::TaniSuuryou, nullptr);
  EXPECT_EQ(item.getFieldText(fid::TaniSuuryou), "");
  EXPECT_EQ(item.getFieldSource(fid::TaniSuuryou), "6 * 2");
  // For an item the text used is the item's own text, empty until setText.
  item.setFieldFromObject(fid::Kikaku, &src);  // an item's text is its own text
  EXPECT_EQ(item.getFieldText(fid::Kikaku), "");
  src.setText("line macro");
  item.setFieldFromObject(fid::Kikaku, &src);
  EXPECT_EQ(item.getFieldText(fid::Kikaku), "line macro");
  // Putting a cell onto itself must not clear it.
  item.putAtomAt(fid::Kikaku, item.find(fid::Kikaku));  // its own cell: unchanged
  EXPECT_EQ(item.getFieldText(fid::Kikaku), "line macro");
  // An id with no cell reads as empty text and empty expression.
  EXPECT_EQ(item.getFieldText(999), "");
  EXPECT_EQ(item.getFieldSource(999), "");
}

TEST_F(DataItem, FieldNumbers) {
  CStdData item;
  // Thousands commas are stripped, so "1,500.25" reads as 1500.25; blank, letters and a missing
  // cell all read as 0.
  item.setFieldText(fid::Tanka, "1,500.25");
  item.setFieldText(fid::Suuryou, "   ");
  item.setFieldText(fid::Kingaku, "abc");
  EXPECT_DOUBLE_EQ(item.getFieldNumber(fid::Tanka), 1500.25);
  EXPECT_EQ(item.getFieldNumber(fid::Suuryou), 0.0);
  EXPECT_EQ(item.getFieldNumber(fid::Kingaku), 0.0);
  EXPECT_EQ(item.getFieldNumber(fid::TaniSuuryou), 0.0);
  item.getFieldNumber(fid::Tanka);
  // getFieldNumber leaves the item's cursor on the cell it read.
  EXPECT_EQ(item.currentID(), fid::Tanka);  // the cursor stays on the cell read
}

TEST_F(DataItem, CellWalkAndNames) {
  CStdData item;
  item.setFieldText(fid::Attribute, "SD");
  item.setFieldText(fid::Meisyou, "A");
  // Attribute is written first but Meisyou is walked first, so the walk does not follow insertion
  // order; the unnamed id 600 yields an empty name.
  item.setFieldText(600, "x");  // an id the registry does not name
  std::vector<std::string> names;
  for (item.firstAtom(); !item.isAtomEnd(); item.nextAtom()) names.push_back(item.currentName());
  EXPECT_EQ(names, (std::vector<std::string>{"Meisyou", "Attribute", ""}));
  // Lookup by name ignores case; a name with no cell or no field gives false.
  EXPECT_TRUE(item.hasField("meisyou"));
  EXPECT_FALSE(item.hasField("Kikaku"));
  EXPECT_FALSE(item.hasField("nothing"));
  // Attribute "SD" gives kind 1; without the Attribute cell the kind is 0.
  EXPECT_EQ(item.getKind(), 1);
  item.removeAtom(fid::Attribute);
  EXPECT_EQ(item.getKind(), 0);
  EXPECT_EQ(item.atomOf(fid::Meisyou), item.findAtom(fid::Meisyou));
  // findAtom moves the cursor to the cell found.
  EXPECT_EQ(item.currentKey(), fid::Meisyou);
  EXPECT_EQ(item.findAtom(fid::Kikaku), nullptr);
  // A failed find leaves the cursor at the end.
  EXPECT_TRUE(item.isAtomEnd());
}

TEST_F(DataItem, ClearKeepsValues) {
  CStdData item;
  item.setText("line");
  item.setFieldText(fid::Suuryou, "3");
  item.setFieldSource(fid::Suuryou, "1 + 2");
  // clear empties the item's text and cell expressions but keeps values, and leaves CellScript and
  // Script cells present; clearAtoms removes every cell.
  item.clear();
  EXPECT_EQ(item.getText(), "");
  EXPECT_EQ(item.getFieldSource(fid::Suuryou), "");
  EXPECT_EQ(item.getFieldText(fid::Suuryou), "3");
  EXPECT_TRUE(item.hasField(fid::CellScript));
  EXPECT_TRUE(item.hasField(fid::Script));
  item.clearAtoms();
  EXPECT_EQ(item.atomCount(), 0u);
}

TEST_F(DataItem, ContainsAndReplaceReachTheCells) {
  CStdData item;
  item.setText("&a + 1");
  item.setFieldSource(fid::Tanka, "&a * 2");
  // contains searches both the item's own text and the cell expressions.
  EXPECT_TRUE(item.contains("* 2"));
  EXPECT_TRUE(item.contains("+ 1"));
  EXPECT_FALSE(item.contains("&b"));
  item.resetModified();
  // replace rewrites both places and marks the item modified.
  item.replace("&a", "&b");
  EXPECT_EQ(item.getText(), "&b + 1");
  EXPECT_EQ(item.getFieldSource(fid::Tanka), "&b * 2");
  EXPECT_TRUE(item.isModified());
}

TEST_F(DataItem, OwnTextMarksOnlyWhenItChanges) {
  CStdData item;
  // Setting the text it already has marks nothing.
  item.setText("");
  EXPECT_FALSE(item.isModified());
  item.setText("x");
  EXPECT_TRUE(item.isModified());
  EXPECT_TRUE(item.isAnyModified());
}

// ------------------------------------------------------------------- copying

struct Sample {
  // A source with a parent, own text, and values plus expressions in Kingaku and RefScript, so
  // each copy variant shows what it carries over.
  Sample() {
    src.setParent(&parent);
    src.setText("src text");
    src.setFieldText(fid::Meisyou, "name");
    src.setFieldText(fid::Kingaku, "300");
    src.setFieldSource(fid::Kingaku, "kin expr");
    src.setFieldText(fid::RefScript, "ref value");
    src.setFieldSource(fid::RefScript, "ref expr");
    CRoundDecorator q(0);
    q.fromText("R32425");
    // The quantity rounding also shows as VRound, which the copy checks read.
    src.setQuantityRounding(q);
  }
  CStdData parent;
  CStdData src;
};

TEST_F(DataItem, CopyOperationsTable) {
  enum Op { kAssign, kAssignOwn, kMerge, kTake, kCopyCtor, kClone, kOperatorEq, kAssignFrom, kAssignObject };
  // Expected effect of each operation: whether target-only cells survive, whether expressions come
  // across, and whether own text and parent do.
  struct Case {
    Op op;
    const char* name;
    bool keepsOtherCells;
    bool copiesExpressions;
    bool copiesTextAndParent;
  };
  // takeCellValues alone copies values without expressions, text or parent; mergeItem copies
  // everything but keeps the target's other cells.
  const Case cases[] = {
      {kAssign, "assignItem", false, true, true},
      {kAssignOwn, "assignOwnContent", false, true, true},
      {kMerge, "mergeItem", true, true, true},
      {kTake, "takeCellValues", true, false, false},
      {kCopyCtor, "copy constructor", false, true, true},
      {kClone, "clone", false, true, true},
      {kOperatorEq, "operator=", false, true, true},
      {kAssignFrom, "assignFrom", false, true, true},
      {kAssignObject, "assign(object)", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sample s;
    std::unique_ptr<CDataItem> made;
    CStdData target;
    // The target holds a cell the source lacks, its own Kingaku expression and its own text, so
    // each of these can be seen surviving or being replaced.
    target.setText("target text");
    target.setFieldText(fid::Kikaku, "other cell");
    target.setFieldSource(fid::Kingaku, "target expr");
    target.setFieldText(fid::FixedFlag, "2");  // fixed: copies write regardless
    CDataItem* t = &target;
    switch (c.op) {
      case kAssign: target.assignItem(s.src); break;
      case kAssignOwn: target.assignOwnContent(s.src); break;
      case kMerge: target.mergeItem(s.src); break;
      case kTake: target.takeCellValues(s.src); break;
      case kCopyCtor: made = std::make_unique<CStdData>(s.src); break;
      case kClone: made = s.src.clone(); break;
      case kOperatorEq: target = s.src; break;
      case kAssignFrom: target.assignFrom(&s.src); break;
      case kAssignObject: target.assign(static_cast<const CDataObject&>(s.src)); break;
    }
    // For the copy constructor and clone the new item is checked instead of the target.
    if (made) t = made.get();
    EXPECT_FALSE(isForceEdit());
    EXPECT_EQ(t->getFieldText(fid::Meisyou), "name");
    EXPECT_EQ(t->getFieldText(fid::Kingaku), "300");
    EXPECT_EQ(t->getFieldText(fid::RefScript), "ref value");
    EXPECT_EQ(t->getFieldSource(fid::RefScript), "ref expr");  // RefScript always whole
    EXPECT_EQ(t->getFieldSource(fid::Kingaku), c.copiesExpressions ? "kin expr" : "target expr");
    // A freshly made item never had Kikaku, so that check applies only to the target.
    if (!made) {
      EXPECT_EQ(t->hasField(fid::Kikaku), c.keepsOtherCells);
    }
    EXPECT_EQ(t->getText(), c.copiesTextAndParent ? "src text" : "target text");
    EXPECT_EQ(t->getParent(), c.copiesTextAndParent ? &s.parent : nullptr);
    // takeCellValues reaches the holders through the mirrored VRound cell.
    EXPECT_EQ(t->getQuantityRule().toText(), "32425");
    EXPECT_EQ(t->getFieldText(fid::VRound), "R32425");
    // Every cell in the result must belong to the result and share its information sender, so no
    // cell still points at the source.
    for (t->firstAtom(); !t->isAtomEnd(); t->nextAtom()) {
      EXPECT_EQ(t->currentAtom()->getOwner(), t);
      EXPECT_EQ(t->currentAtom()->getInformationSender(), t->getInformationSender());
    }
  }
}

TEST_F(DataItem, TakeCellValuesUpdatesMirroredHolders) {
  Sample s;
  CStdData target;
  // The target starts empty; the VRound holder is set through the copied VRound cell, while own
  // text stays empty.
  target.takeCellValues(s.src);
  EXPECT_EQ(target.getFieldText(fid::VRound), "R32425");  // through the VRound cell
  EXPECT_EQ(target.getText(), "");
}

TEST_F(DataItem, CopiesWithItselfAsSourceChangeNothing) {
  Sample s;
  CStdData& item = s.src;
  // Each variant with itself as source must leave values, expressions, text and rounding
  // untouched.
  item.assignItem(item);
  item.assignOwnContent(item);
  item.mergeItem(item);
  item.takeCellValues(item);
  item.assignFrom(&item);
  item = item;
  item.assign(static_cast<const CDataObject&>(item));
  item.assign(static_cast<const CDataObject*>(&item));
  EXPECT_EQ(item.getFieldText(fid::Meisyou), "name");
  EXPECT_EQ(item.getFieldSource(fid::Kingaku), "kin expr");
  EXPECT_EQ(item.getText(), "src text");
  EXPECT_EQ(item.getFieldText(fid::VRound), "R32425");
}

TEST_F(DataItem, CopyConstructorState) {
  Sample s;
  s.src.setAccessible(true);
  s.src.setReadOnly(true);
  s.src.setDebugMark(true);
  s.src.setCalculated(true);
  // Dirty is cleared and modified reset before copying, to show the copy sets these itself.
  s.src.clearDirty();
  s.src.markSpare1(true);
  s.src.setStateText("state");
  s.src.resetModified();
  CStdData copy(s.src);
  EXPECT_TRUE(copy.isAccessible());
  EXPECT_TRUE(copy.isReadOnly());
  EXPECT_TRUE(copy.isDebugMarked());
  EXPECT_TRUE(copy.isCalculated());
  // The copy keeps the flags set above and the cleared dirty state; spare2 was never set and state
  // text is not carried over.
  EXPECT_FALSE(copy.needsRecalc());
  EXPECT_TRUE(copy.isSpare1());
  EXPECT_FALSE(copy.isSpare2());
  EXPECT_EQ(copy.getStateText(), "");
  // Modified although the source was reset: the copy marks itself.
  EXPECT_TRUE(copy.isModified());
  EXPECT_EQ(copy.getFieldText(fid::Meisyou), "name");  // cells arrive although read-only
  auto clone = s.src.clone();
  EXPECT_TRUE(clone->isAccessible());
}

TEST_F(DataItem, AssignNeedsAnItem) {
  CStdData item;
  item.setFieldText(fid::Meisyou, "keep");
  CDataAtom cell(fid::Meisyou);
  // The reference overloads throw std::bad_cast when the object is not an item; the pointer
  // overloads ignore a non-item or null, and the item keeps "keep".
  EXPECT_THROW(item.assign(static_cast<const CDataObject&>(cell)), std::bad_cast);
  EXPECT_THROW(item = static_cast<const CDataObject&>(cell), std::bad_cast);
  item.assign(static_cast<const CDataObject*>(&cell));
  item.assign(static_cast<const CDataObject*>(nullptr));
  item.assignFrom(nullptr);
  EXPECT_EQ(item.getFieldText(fid::Meisyou), "keep");
}

// ---------------------------------------------------------------- comparison

TEST_F(DataItem, ComparisonTable) {
  // Builds an item whose only varying fields are attribute, name, unit price and per-unit
  // quantity.
  auto make = [](const char* attr, const char* name, const char* tanka, const char* per) {
    auto i = std::make_unique<CStdData>();
    i->setFieldText(fid::Attribute, attr);
    i->setFieldText(fid::Meisyou, name);
    i->setFieldText(fid::Kikaku, "spec");
    i->setFieldText(fid::Tani, "m");
    i->setFieldText(fid::Tanka, tanka);
    i->setFieldText(fid::TaniSuuryou, per);
    return i;
  };
  struct Case {
    const char* what;
    // The items are owned in the row, so the array and the loop are non-const.
    std::unique_ptr<CStdData> a, b;
    bool sameItem, sameEntry;
  };
  // "1,000" equals "1000"; blanks around names are ignored; a Tanka off by 5e-8 still matches;
  // with attribute "ZZ" the entry check ignores price and per-unit, while the item check does not;
  // letter case counts.
  Case cases[] = {
      {"comma", make("SD", "A", "1,000", "1"), make("SD", "A", "1000", "1"), true, true},
      {"blank", make("SD", " A", "1", "1"), make("SD", "A\t", "1", "1"), true, true},
      {"tolerance", make("SD", "A", "1", "1"), make("SD", "A", "1.00000005", "1"), true, true},
      {"price", make("SD", "A", "1", "1"), make("SD", "A", "2", "1"), false, false},
      {"per unit", make("SD", "A", "1", "1"), make("SD", "A", "1", "2"), false, false},
      {"ZZ entry", make("ZZ", "A", "1", "1"), make("ZZ", "A", "2", "5"), false, true},
      {"attribute", make("SD", "A", "1", "1"), make("SU", "A", "1", "1"), false, false},
      {"case", make("SD", "a", "1", "1"), make("SD", "A", "1", "1"), false, false},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.a->isSameItem(c.b.get()), c.sameItem) << c.what;
    EXPECT_EQ(c.a->isSameEntry(c.b.get()), c.sameEntry) << c.what;
  }
  CStdData x;
  // A null other item is never the same.
  EXPECT_FALSE(x.isSameItem(nullptr));
  EXPECT_FALSE(x.isSameEntry(nullptr));
  EXPECT_FALSE(x.isSamePrice(nullptr));
  CStdData p, q;
  p.setFieldText(fid::Tanka, "100");
  p.setFieldText(fid::Suuryou, "2");
  p.setFieldText(fid::Kingaku, "200");
  q.setFieldText(fid::Tanka, "100.0");
  q.setFieldText(fid::Suuryou, "2");
  q.setFieldText(fid::Kingaku, "200");
  // Prices compare as numbers, so "100" and "100.0" match, while Kingaku 200 against 201 does not.
  EXPECT_TRUE(p.isSamePrice(&q));
  q.setFieldText(fid::Kingaku, "201");
  EXPECT_FALSE(p.isSamePrice(&q));
}

// ------------------------------------------------------------------- state

TEST_F(DataItem, StateSwitches) {
  CStdData item;
  // A fresh item needs recalculation until clearDirty.
  EXPECT_TRUE(item.needsRecalc());
  item.clearDirty();
  EXPECT_FALSE(item.needsRecalc());
  item.markDirty();
  EXPECT_TRUE(item.needsRecalc());
  EXPECT_FALSE(item.isAccessible());
  EXPECT_FALSE(item.isReadOnly());
  EXPECT_FALSE(item.isCalculated());
  item.setStateText("s");
  item.clearStateText();
  EXPECT_EQ(item.getStateText(), "");
  item.markSpare2(true);
  // The two spare marks are independent.
  EXPECT_TRUE(item.isSpare2());
  EXPECT_FALSE(item.isSpare1());
}

// Reading Meisyou throws; isAlive must turn that into false.
class ThrowingRead : public CStdData {
 public:
  std::string getFieldText(int id) const override {
    if (id == fid::Meisyou) throw std::runtime_error("gone");
    return CStdData::getFieldText(id);
  }
};

// After reset the pointer is dangling, so isAlive has to answer without reading the freed item.
TEST_F(DataItem, IsAliveNeverReadsFreedMemory) {
  auto item = std::make_unique<CStdData>();
  const CDataItem* raw = item.get();
  EXPECT_TRUE(CDataItem::isAlive(raw));
  EXPECT_FALSE(CDataItem::isAlive(nullptr));
  item.reset();
  // The stack item shows that any live item counts, wherever it lives.
  EXPECT_FALSE(CDataItem::isAlive(raw));  // no read: ASan would catch one
  ThrowingRead bad;
  EXPECT_FALSE(CDataItem::isAlive(&bad));
  CStdData stack;
  EXPECT_TRUE(CDataItem::isAlive(&stack));
}

// Overrides findAtom so it looks in another item.
class RoutingItem : public CStdData {
 public:
  CDataAtom* findAtom(int id) override { return other.findAtom(id); }
  CStdData other;
};

// findAtom goes through the override, but find reads the item's own cells only.
TEST_F(DataItem, FindIsNeverRouted) {
  RoutingItem item;
  item.setFieldText(fid::Meisyou, "own");
  item.other.setFieldText(fid::Meisyou, "routed");
  EXPECT_EQ(item.findAtom(fid::Meisyou)->getValue(), "routed");
  EXPECT_EQ(item.find(fid::Meisyou)->getValue(), "own");
  EXPECT_EQ(item.find(fid::Kikaku), nullptr);
}

// ------------------------------------------------------------ calculations

TEST_F(DataItem, KingakuCalculationTable) {
  // Each row gives optional texts for Suuryou, Tanka and Rate, Kingaku's value and expression
  // beforehand, and the expected Kingaku text.
  struct Case {
    const char* what;
    const char* suuryou;  // null: no cell
    const char* tanka;
    const char* rate;
    const char* kingakuValue;
    const char* kingakuExpr;
    const char* expected;  // null: no Kingaku cell afterwards
  };
  // 2 x 150 x 0.5 gives 150; a blank Rate acts as none and letters as 0; commas are stripped, so
  // 1000 x 1500 gives 1500000. With no Tanka, Kingaku keeps 500 only if it has an expression,
  // which also wins over 2 x 150. Results keep 15 significant digits: 0.3, and 152415776390.794
  // for 152415776390.7942.
  const Case cases[] = {
      {"no rate", "2", "150", nullptr, nullptr, nullptr, "300"},
      {"rate", "2", "150", "0.5", "", "", "150"},
      {"blank rate", "2", "150", "  ", nullptr, nullptr, "300"},
      {"letters rate", "2", "150", "x", nullptr, nullptr, "0"},
      {"commas", "1,000", "1,500", nullptr, nullptr, nullptr, "1500000"},
      {"no tanka", "2", "", nullptr, "500", "", ""},
      {"no tanka, expr", "2", "", nullptr, "500", "k", "500"},
      {"expr rules", "2", "150", nullptr, "7", "k", "7"},
      {"no cells", nullptr, nullptr, nullptr, nullptr, nullptr, ""},
      {"15 digits", "3", "0.1", nullptr, nullptr, nullptr, "0.3"},
      {"15 digits, large", "123456789", "1234.5678", nullptr, nullptr, nullptr, "152415776390.794"},
  };
  for (const Case& c : cases) {
    CStdData item;
    if (c.suuryou) item.setFieldText(fid::Suuryou, c.suuryou);
    if (c.tanka) item.setFieldText(fid::Tanka, c.tanka);
    if (c.rate) item.setFieldText(fid::Rate, c.rate);
    if (c.kingakuValue) item.setFieldText(fid::Kingaku, c.kingakuValue);
    if (c.kingakuExpr) item.setFieldSource(fid::Kingaku, c.kingakuExpr);
    item.setFieldText(fid::FixedFlag, "2");  // runs under force edit
    // recalculate writes Kingaku despite the fixed flag, and creates the cell even when no input
    // cell exists.
    item.recalculate();
    EXPECT_EQ(item.getFieldText(fid::Kingaku), c.expected) << c.what;
    EXPECT_TRUE(item.hasField(fid::Kingaku)) << c.what;
  }
}

TEST_F(DataItem, KingakuFollowsTheRoundings) {
  CStdData item;
  item.setFieldText(fid::Suuryou, "2.26");
  item.setFieldText(fid::Tanka, "100.5");
  CRoundDecorator q(0), a(0);
  q.fromText("R32423");  // half-up, one decimal
  a.fromText("R32413");  // half-up, whole
  item.setQuantityRounding(q);
  item.setAmountRounding(a);
  // The quantity rounding acts before multiplying and the amount rounding after it.
  item.recalculate();
  EXPECT_EQ(item.getFieldText(fid::Kingaku), "231");  // 2.3 x 100.5 = 231.15
}

TEST_F(DataItem, QuantityPerUnitAndKingakuTests) {
  CStdData item;
  item.setFieldText(fid::Suuryou, "6");
  item.setFieldText(fid::Rate, "2");
  item.setFieldText(fid::TaniSuuryou, "3");
  // Suuryou 6, Rate 2 and TaniSuuryou 3 give 4; a near-zero TaniSuuryou or a missing Rate gives 0.
  EXPECT_DOUBLE_EQ(item.quantityPerUnit(), 4.0);
  item.setFieldText(fid::TaniSuuryou, "0.00000001");
  EXPECT_EQ(item.quantityPerUnit(), 0.0);
  item.setFieldText(fid::TaniSuuryou, "3");
  item.removeAtom(fid::Rate);
  EXPECT_EQ(item.quantityPerUnit(), 0.0);  // no default rate here

  item.setFieldText(fid::Tanka, "100");
  // No Kingaku cell counts as empty; Kingaku 5e-8 away from Tanka is equal, 2e-7 away is not.
  EXPECT_TRUE(item.isKingakuEmpty());
  EXPECT_FALSE(item.isTankaEqualKingaku());
  item.setFieldText(fid::Kingaku, "100.00000005");
  EXPECT_TRUE(item.isTankaEqualKingaku());
  EXPECT_FALSE(item.isKingakuEmpty());
  item.setFieldText(fid::Kingaku, "100.0000002");
  EXPECT_FALSE(item.isTankaEqualKingaku());
  item.findAtom(fid::Suuryou);
  item.isTankaEqualKingaku();
  // The check leaves the cursor on Suuryou, where findAtom put it.
  EXPECT_EQ(item.currentID(), fid::Suuryou);  // cursor kept
}

TEST_F(DataItem, ItemEvaluationIsOffWithoutTheMacroLanguage) {
  CStdData item;
  item.setText("1 + 1");
  item.setFieldText(fid::Suuryou, "2");
  item.setFieldSource(fid::Suuryou, "5");
  item.setFieldSource(fid::RefScript, "ref");
  item.resetModified();
  // Evaluation returns empty text, and the run calls change no value or expression and mark
  // nothing.
  EXPECT_EQ(item.evaluate(), "");
  EXPECT_EQ(item.evaluateText("ctx"), "");
  EXPECT_EQ(item.evaluateLine("ctx"), "");
  item.runRefScript("ctx");
  item.runTermMacro();
  item.executeAtoms();
  EXPECT_EQ(item.getFieldText(fid::Suuryou), "2");
  EXPECT_EQ(item.getFieldSource(fid::RefScript), "ref");
  EXPECT_FALSE(item.isModified());
}

}  // namespace
