/*
 * Checks CDataAtom, the single field cell of an item, along with the class-wide state of
 * CDataObject. It covers how cell text becomes a number, how value writes mark and notify the
 * owning item, how a fixed item refuses writes, and how expressions are run. Change marking can be
 * suppressed through a static flag and a push/pop stack. Evaluation goes through a static script
 * runner set with setScriptRunner, so both settings persist beyond the object that changed them.
 * FakeRunner maps expression texts to results and records what it ran.
 */
#include "dataitems/CDataObject.h"
#include "dataitems/FieldIDs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "dataitems/CStdData.h"
#include "tests/dataitems/item_test_support.h"

using dataitems_test::CountingObserver;
using dataitems_test::FakeRunner;

namespace {

class DataObject : public dataitems_test::ItemStateTest {};

TEST_F(DataObject, CellNumbers) {
  // Commas are dropped as thousands separators and surrounding blanks are ignored. Text that is
  // not wholly a number, such as "12abc", gives 0 rather than its leading digits, while "1.5e2"
  // reads as 150.
  const std::pair<const char*, double> cases[] = {
      {"1,234.5", 1234.5}, {"1,000,000", 1000000}, {"-3", -3}, {" 12 ", 12},
      {"abc", 0},          {"", 0},                {"1.5e2", 150}, {"12abc", 0},
  };
  for (const auto& [text, number] : cases) {
    CDataAtom cell(fid::Suuryou);
    cell.setValue(text);
    EXPECT_DOUBLE_EQ(cell.getNumber(), number) << text;
  }
}

TEST_F(DataObject, ValueChangesMarkTheItemAndNotify) {
  CStdData item;
  TModel itemModel, cellModel;
  CountingObserver itemObs, cellObs;
  itemObs.SetModel(&itemModel);
  cellObs.SetModel(&cellModel);
  item.setNotifier(&itemModel);
  item.setFieldText(fid::Meisyou, "A");
  item.resetModified();
  itemObs.count = 0;
  CDataAtom* cell = item.findAtom(fid::Meisyou);
  cell->setNotifier(&cellModel);

  cell->setValue("A");  // same value: stored, nothing marked
  EXPECT_FALSE(item.isModified());
  EXPECT_EQ(itemObs.count, 0);
  EXPECT_EQ(cellObs.count, 0);

  // A real change marks the owning item and notifies both the item's model and the cell's own
  // model once each.
  cell->setValue("B");
  EXPECT_TRUE(item.isModified());
  EXPECT_EQ(itemObs.count, 1);
  EXPECT_EQ(cellObs.count, 1);
  EXPECT_FALSE(cell->isModified());  // the cell's own flag is not the one set
}

TEST_F(DataObject, FixedItemRefusesValuesSilently) {
  CStdData item;
  item.setFieldText(fid::Meisyou, "old");
  // FixedFlag "2" makes value writes to the item's cells do nothing, without any error.
  item.setFieldText(fid::FixedFlag, "2");
  item.resetModified();
  CDataAtom* cell = item.findAtom(fid::Meisyou);
  cell->setValue("new");
  EXPECT_EQ(cell->getValue(), "old");
  EXPECT_FALSE(item.isModified());
  cell->setText("expr");  // expressions are not guarded by the cell
  EXPECT_EQ(cell->getText(), "expr");
}

TEST_F(DataObject, SuppressedMarkingStillChangesTexts) {
  CStdData item;
  item.setFieldText(fid::Meisyou, "A");
  item.resetModified();
  CDataAtom* cell = item.findAtom(fid::Meisyou);
  // While suppressed, value and text writes still land but setModified has no effect;
  // resetModified is ignored the same way, so a mark set before suppression survives.
  CDataObject::setSuppressChangeMarking(true);
  cell->setValue("B");
  cell->setText("x = 1");
  cell->replace("1", "2");
  item.setModified();
  EXPECT_FALSE(item.isModified());
  EXPECT_EQ(cell->getValue(), "B");
  EXPECT_EQ(cell->getText(), "x = 2");
  CDataObject::setSuppressChangeMarking(false);
  item.setModified();
  CDataObject::setSuppressChangeMarking(true);
  item.resetModified();
  EXPECT_TRUE(item.isModified());
}

TEST_F(DataObject, SuppressFlagStack) {
  CDataObject::pushSuppressChangeMarking();  // saves false
  CDataObject::setSuppressChangeMarking(true);
  CDataObject::pushSuppressChangeMarking();  // saves true
  CDataObject::popSuppressChangeMarking();
  EXPECT_TRUE(CDataObject::isChangeMarkingSuppressed());
  CDataObject::popSuppressChangeMarking();
  EXPECT_FALSE(CDataObject::isChangeMarkingSuppressed());
  CDataObject::popSuppressChangeMarking();  // empty: nothing
  EXPECT_FALSE(CDataObject::isChangeMarkingSuppressed());
}

TEST_F(DataObject, ContainsAndReplace) {
  CStdData item;
  item.setFieldSource(fid::Suuryou, "a + b");
  CDataAtom* cell = item.findAtom(fid::Suuryou);
  // contains is a substring test; an empty needle and an empty cell both give false.
  EXPECT_TRUE(cell->contains("+ b"));
  EXPECT_FALSE(cell->contains("c"));
  EXPECT_FALSE(cell->contains(""));
  CDataAtom empty;
  EXPECT_FALSE(empty.contains("a"));
  // A match inside a double-byte character does not count ("表" ends in 0x5C).
  cell->setText("表");
  EXPECT_FALSE(cell->contains("\\"));

  item.resetModified();
  // A replace that finds nothing leaves the item unmarked, while one that changes the text marks
  // it.
  cell->replace("nothing", "x");
  EXPECT_FALSE(item.isModified());
  cell->replace("表", "b");
  EXPECT_EQ(cell->getText(), "b");
  EXPECT_TRUE(item.isModified());
}

TEST_F(DataObject, CopiedCellsKeepContentButNoLinks) {
  CStdData item;
  item.setFieldText(fid::Suuryou, "5");
  item.setFieldSource(fid::Suuryou, "2 + 3");
  CDataAtom* cell = item.findAtom(fid::Suuryou);
  cell->setModified();
  // clone copies the id, value and expression text only: the copy has no owner and no information
  // sender, and its modified flag starts clear.
  auto copy = cell->clone();
  EXPECT_EQ(copy->getID(), fid::Suuryou);
  EXPECT_EQ(copy->getValue(), "5");
  EXPECT_EQ(copy->getText(), "2 + 3");
  EXPECT_EQ(copy->getOwner(), nullptr);
  EXPECT_EQ(copy->getInformationSender(), nullptr);
  EXPECT_FALSE(copy->isModified());

  CDataAtom target(fid::PKey);
  target.setNotifier(nullptr);
  // Assignment copies the id too, so target, made as PKey, becomes Suuryou.
  target = *cell;
  EXPECT_EQ(target.getID(), fid::Suuryou);
  EXPECT_EQ(target.getValue(), "5");
  const CDataObject& asObject = *cell;
  CDataAtom viaBase;
  viaBase.assign(asObject);
  EXPECT_EQ(viaBase.getText(), "2 + 3");
}

TEST_F(DataObject, CellAssignmentNeedsACell) {
  CStdData item;
  CDataAtom cell(fid::Meisyou);
  cell.setValue("keep");
  // The reference forms of assignment throw std::bad_cast when the object is not a cell. The
  // pointer form quietly ignores a non-cell or null, leaving the value and id as they were.
  EXPECT_THROW(cell.assign(static_cast<const CDataObject&>(item)), std::bad_cast);
  EXPECT_THROW(cell = static_cast<const CDataObject&>(item), std::bad_cast);
  cell.assign(static_cast<const CDataObject*>(&item));  // ignored
  cell.assign(static_cast<const CDataObject*>(nullptr));
  EXPECT_EQ(cell.getValue(), "keep");
  EXPECT_EQ(cell.getID(), fid::Meisyou);
}

TEST_F(DataObject, WithoutARunnerEvaluationIsOff) {
  CStdData item;
  item.setFieldText(fid::Suuryou, "7");
  item.setFieldSource(fid::Suuryou, "3 + 4");
  CDataAtom* cell = item.findAtom(fid::Suuryou);
  // With no runner, evaluate and evaluateText return "" and leave the value as it was.
  EXPECT_EQ(cell->evaluate(), "");
  EXPECT_EQ(cell->getValue(), "7");
  EXPECT_EQ(cell->evaluateText("1"), "");
  EXPECT_EQ(cell->getValue(), "7");
  EXPECT_EQ(item.evaluateText("1 + 1"), "");
  EXPECT_EQ(CDataObject::getScriptRunner(), nullptr);
}

TEST_F(DataObject, CellEvaluationWithARunner) {
  auto runner = std::make_shared<FakeRunner>();
  runner->results = {{"3 + 4", "7"}, {"nothing", "NULL"}, {"other", "9"}};
  // The runner is static, so every cell evaluates through it from here on.
  CDataObject::setScriptRunner(runner);

  CStdData item;
  item.setFieldSource(fid::Suuryou, "3 + 4");
  CDataAtom* cell = item.findAtom(fid::Suuryou);
  // evaluate returns "" even on success; the result lands in the value instead.
  EXPECT_EQ(cell->evaluate(), "");
  EXPECT_EQ(cell->getValue(), "7");

  cell->setText("nothing");  // NULL is not stored
  cell->evaluate();
  EXPECT_EQ(cell->getValue(), "7");

  cell->evaluateText("other");  // runs the given text
  EXPECT_EQ(cell->getValue(), "9");

  cell->setText("  \t");  // blank expression: not run
  runner->ran.clear();
  cell->evaluate();
  cell->evaluateText("other");
  // A blank expression is never sent to the runner, whether through evaluate or evaluateText.
  EXPECT_TRUE(runner->ran.empty());

  CStdData off;
  off.setFieldSource(fid::Suuryou, "3 + 4");
  off.setFieldText(fid::UserFixedFlag, "4");  // evaluation off
  off.findAtom(fid::Suuryou)->evaluate();
  EXPECT_EQ(off.getFieldText(fid::Suuryou), "");
  {
    // While a CForceEdit lives, the item's evaluation-off flag is overridden and the result is
    // written.
    CForceEdit force;
    off.findAtom(fid::Suuryou)->evaluate();
  }
  EXPECT_EQ(off.getFieldText(fid::Suuryou), "7");

  CStdData fixed;
  fixed.setFieldSource(fid::Suuryou, "3 + 4");
  fixed.setFieldText(fid::FixedFlag, "2");
  fixed.findAtom(fid::Suuryou)->evaluate();  // runs, but the value write is refused
  EXPECT_EQ(fixed.getFieldText(fid::Suuryou), "");

  EXPECT_EQ(item.evaluateExpression(), "NULL");  // an empty own text gives no result
  item.setText("other");
  EXPECT_EQ(item.evaluateExpression(), "9");
}

TEST_F(DataObject, MacroErrorsPassThrough) {
  auto runner = std::make_shared<FakeRunner>();
  runner->onExec = [](const std::string&) -> std::string { throw std::runtime_error("macro"); };
  CDataObject::setScriptRunner(runner);
  CDataAtom cell(fid::Suuryou);
  cell.setText("x");
  // An exception thrown by the runner propagates out of evaluate as the same std::runtime_error.
  EXPECT_THROW(cell.evaluate(), std::runtime_error);
}

}  // namespace
