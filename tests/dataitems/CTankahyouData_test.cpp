// The unit-price sheet through the macro language itself, with the message
// boxes recorded.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "dataitems/CDataStack.h"
#include "dataitems/CLineData.h"
#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/DataItemFunctions.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "foundation/CException.h"
#include "macro/CScriptDataFunctions.h"
#include "platform/msgbox.h"
#include "platform/numtext.h"
#include "tests/dataitems/item_test_support.h"

namespace {

// What a row saw of the process-wide state while its sheet calculated it.
struct Seen {
  std::string row;
  std::uint32_t level = 0;
  std::string trace;
  CDataListDecorator* host = nullptr;
  CDataObject* parent = nullptr;
  bool messages = false;
};

// A list-kind row that records what it sees and may act in the middle of
// its own calculation.
class ProbeRow : public CStdData {
 public:
  ProbeRow(const std::string& name, std::vector<Seen>* log) : log_(log) {
    setFieldText(fid::Meisyou, name);
    setFieldText(fid::Attribute, "ST");
  }
  std::string calculateRow(const std::string&) override {
    log_->push_back({getFieldText(fid::Meisyou), getCalcLevel(), CDataStack::getInstance()->traceText(),
                     Script::CScriptFunctionCellObject::getDataListDecorator(),
                     Script::CScriptFunctionParentObject::getParentObject(), isScriptMessageEnabled()});
    if (onCalculate) onCalculate(*this);
    return std::string();
  }
  std::function<void(ProbeRow&)> onCalculate;

 protected:
  ProbeRow* cloneImpl() const override { return new ProbeRow(*this); }

 private:
  std::vector<Seen>* log_;
};

// A row whose Kingaku comes from its cell macro.
std::shared_ptr<CDataItem> amountRow(const std::string& kingakuMacro) {
  auto row = std::make_shared<CStdData>();
  row->setFieldSource(fid::Kingaku, kingakuMacro);
  return row;
}

class SheetTest : public dataitems_test::MacroEvaluationTest {
 protected:
  static std::shared_ptr<CTankahyouData> sheetNamed(const std::string& name) {
    auto sheet = std::make_shared<CTankahyouData>();
    sheet->setFieldText(fid::Meisyou, name);
    return sheet;
  }
  static CDataListDecorator* host() { return Script::CScriptFunctionCellObject::getDataListDecorator(); }
};

CRoundDecorator halfUpToWhole() {
  CRound rule;
  rule.setMethod(CRound::kHalfUp);
  rule.setPositionMode(CRound::kDecimalPosition);
  rule.setDigits(1);
  CRoundDecorator rounding(0);
  rounding.setRule(rule);
  return rounding;
}

TEST_F(SheetTest, TotalAndTankaAreExact) {
  struct Case {
    std::vector<std::string> kingaku;  // cell macros of the rows
    std::string taniSuuryou;
    bool roundWhole;  // quantity and amount rounded half-up to whole numbers
    std::string total, tanka;
  };
  const Case cases[] = {
      {{}, "", false, "0", "0"},
      {{}, "2", false, "0", "0"},
      {{"100", "300"}, "2", false, "400", "200"},
      {{"100", "300"}, "", false, "400", "0"},
      {{"100", "300"}, "0", false, "400", "0"},
      {{"100", "300"}, "abc", false, "400", "0"},
      {{"100", "300"}, "0.00000001", false, "400", "0"},
      {{"\"1,000\"", "\" \"", "250"}, "5", false, "1250", "250"},  // blank Kingaku adds 0
      {{"100"}, "3", false, "100", "33.3333333333"},
      {{"100"}, "3", true, "100", "33"},
      {{"300"}, "2.6", true, "300", "100"},  // divided by the rounded quantity
      {{"300"}, "0.4", true, "300", "0"},    // rounded to no quantity at all
      {{"123456789012.3456"}, "1", false, "123456789012.346", "123456789012.346"},  // 15 digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taniSuuryou + " / " + std::to_string(c.kingaku.size()) + " rows");
    CTankahyouData sheet;
    if (c.roundWhole) {
      sheet.setQuantityRounding(halfUpToWhole());
      sheet.setAmountRounding(halfUpToWhole());
    }
    sheet.setFieldText(fid::TaniSuuryou, c.taniSuuryou);
    sheet.setFieldText(fid::Suuryou, "3");
    for (const std::string& k : c.kingaku) sheet.getRows().add(amountRow(k));
    sheet.evaluate();
    EXPECT_EQ(sheet.getFieldText(fid::Total), c.total);
    EXPECT_EQ(sheet.getFieldText(fid::Tanka), c.tanka);
    // The sheet's own amount follows from the new price.
    EXPECT_EQ(sheet.getFieldText(fid::Kingaku), plat::floatToStr(3 * plat::strToFloat(c.tanka)));
  }
}

TEST_F(SheetTest, RowsRunTheirMacrosInOrderOnBothPaths) {
  auto sheet = sheetNamed("S");
  sheet->setText("&seq = 0");
  auto listRow = std::make_shared<CStdData>();  // ST: reference script, own text, cells
  listRow->setFieldText(fid::Attribute, "ST");
  listRow->setFieldSource(fid::RefScript, "3");
  listRow->setText("&seq = &seq * 10 + &This");
  listRow->setFieldSource(fid::Kingaku, "&seq");
  auto plainRow = std::make_shared<CStdData>();  // no list kind: its own evaluation
  plainRow->setText("&seq = &seq * 10 + 4");
  plainRow->setFieldSource(fid::Kingaku, "&seq");
  sheet->getRows().add(listRow);
  sheet->getRows().add(plainRow);
  sheet->getRows().add(nullptr);  // a missing row is stepped over
  sheet->getRows().add(listRow->clone());
  sheet->setFieldText(fid::TaniSuuryou, "1");
  sheet->evaluate();
  EXPECT_EQ(listRow->getFieldText(fid::Kingaku), "3");
  EXPECT_EQ(plainRow->getFieldText(fid::Kingaku), "34");
  EXPECT_EQ(sheet->getRows().at(3)->getFieldText(fid::Kingaku), "343");
  EXPECT_EQ(sheet->getFieldText(fid::Total), "380");
  EXPECT_EQ(sheet->getFieldText(fid::Tanka), "380");
  EXPECT_TRUE(box_->shown().empty());
}

TEST_F(SheetTest, NestedSheetRunsAtLevelTwoWithoutMessages) {
  std::vector<Seen> seen;
  auto outer = sheetNamed("Outer");
  outer->setFieldText(fid::TaniSuuryou, "1");
  auto inner = sheetNamed("Inner");
  inner->setFieldText(fid::Attribute, "ST");
  inner->setFieldText(fid::TaniSuuryou, "1");
  inner->setFieldText(fid::Suuryou, "2");
  auto innerProbe = std::make_shared<ProbeRow>("P2", &seen);
  innerProbe->setText("message[\"inner\":\"t\"]");
  innerProbe->setFieldSource(fid::Kingaku, "50");
  inner->getRows().add(innerProbe);
  auto outerProbe = std::make_shared<ProbeRow>("P1", &seen);
  outerProbe->setText("message[\"outer\":\"t\"]");
  outerProbe->setFieldSource(fid::Kingaku, "10");
  // A row that leaves the macro host changed does not change it for the next.
  outerProbe->onCalculate = [](ProbeRow&) {
    Script::setDataFunctionDecorators(nullptr);
    setScriptParentObject(nullptr);
  };
  outer->getRows().add(outerProbe);
  outer->getRows().add(std::make_shared<ProbeRow>("P1b", &seen));
  outer->getRows().add(inner);

  outer->evaluate();
  ASSERT_EQ(seen.size(), 3u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(seen[i].level, 2u);
    EXPECT_EQ(seen[i].trace, "\r\n1: Outer　");
    EXPECT_EQ(seen[i].host, &outer->getDecorator());
    EXPECT_EQ(seen[i].parent, outer.get());
    EXPECT_TRUE(seen[i].messages);
  }
  EXPECT_EQ(seen[2].level, 3u);
  EXPECT_EQ(seen[2].trace, "\r\n1: Outer　\r\n2:     Inner　");
  EXPECT_EQ(seen[2].host, &inner->getDecorator());
  EXPECT_EQ(seen[2].parent, inner.get());
  EXPECT_FALSE(seen[2].messages);
  ASSERT_EQ(box_->shown().size(), 1u);  // the inner sheet's rows show none
  EXPECT_EQ(box_->shown()[0].text, "outer");

  EXPECT_EQ(inner->getFieldText(fid::Kingaku), "100");
  EXPECT_EQ(outer->getFieldText(fid::Total), "110");
  EXPECT_EQ(getCalcLevel(), 1u);
  EXPECT_EQ(CDataStack::getInstance()->depth(), 0u);
  EXPECT_EQ(host(), nullptr);
  EXPECT_EQ(Script::CScriptFunctionParentObject::getParentObject(), nullptr);
  EXPECT_TRUE(isScriptMessageEnabled());
}

TEST_F(SheetTest, BreakdownLineCalculatesTheSheetItStandsFor) {
  auto inner = std::make_unique<CTankahyouData>();
  inner->setFieldText(fid::Meisyou, "Inner");
  inner->setFieldText(fid::Attribute, "ST");
  inner->setFieldText(fid::TaniSuuryou, "2");
  inner->getRows().add(amountRow("100"));
  inner->getRows().add(amountRow("300"));
  auto line = std::make_shared<CLineData>();
  ASSERT_EQ(line->setReference(std::move(inner)), nullptr);
  line->setFieldText(fid::Suuryou, "3");
  auto outer = sheetNamed("Outer");
  outer->setFieldText(fid::TaniSuuryou, "1");
  outer->getRows().add(line);
  outer->evaluate();
  EXPECT_EQ(line->getReference()->getFieldText(fid::Total), "400");
  EXPECT_EQ(line->getFieldText(fid::Tanka), "200");
  EXPECT_EQ(line->getFieldText(fid::Kingaku), "600");
  EXPECT_EQ(outer->getFieldText(fid::Total), "600");
  EXPECT_EQ(outer->getFieldText(fid::Tanka), "600");
}

TEST_F(SheetTest, InputFormValuesAreGlobalsOfTheRows) {
  CTankahyouData sheet;
  sheet.setFieldText(fid::GUIInitData, "Qty::4::::12::::0::0::::^^%%Kind::6::::2::a,b::0::0::::^^%%");
  sheet.setFieldText(fid::TaniSuuryou, "1");
  sheet.getRows().add(amountRow("#Qty * 10 + #Kind"));
  sheet.evaluate();
  EXPECT_EQ(sheet.getFieldText(fid::Total), "122");
}

TEST_F(SheetTest, FailingRowRestoresAllState) {
  const std::vector<std::function<void()>> failures = {
      [] { throw RunTimeException("題名", "壊れた", "Probe::calculateRow"); },
      [] { throw std::runtime_error("not ours"); },
  };
  for (std::size_t i = 0; i < failures.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<Seen> seen;
    auto other = sheetNamed("Other");
    setScriptDataListDecorator(&other->getDecorator());
    setScriptParentObject(other.get());
    auto sheet = sheetNamed("S");
    sheet->setText("&Mark = 1");
    sheet->getRows().add(std::make_shared<ProbeRow>("R1", &seen));
    auto failing = std::make_shared<ProbeRow>("R2", &seen);
    failing->onCalculate = [&](ProbeRow&) {
      run("&Inner = 1");
      sheet->getRows().seek(99);
      failures[i]();
    };
    sheet->getRows().add(failing);
    sheet->getRows().add(std::make_shared<ProbeRow>("R3", &seen));

    if (i == 0) {
      try {
        sheet->evaluate();
        ADD_FAILURE() << "no exception";
      } catch (const RunTimeException& e) {
        EXPECT_EQ(e.getTitle(), "題名");
        EXPECT_EQ(e.getMessage(), "壊れた");
        EXPECT_EQ(e.getLocation(), "表題:S\r\n行番号[2]:R2\r\nProbe::calculateRow");
      }
    } else {
      EXPECT_THROW(sheet->evaluate(), std::runtime_error);
    }
    EXPECT_EQ(seen.size(), 2u);  // R3 never ran
    EXPECT_EQ(getCalcLevel(), 1u);
    EXPECT_EQ(CDataStack::getInstance()->depth(), 0u);
    EXPECT_TRUE(CScript::isVariableDefined("&Mark"));  // the sheet's scope is current again
    EXPECT_FALSE(CScript::isVariableDefined("&Inner"));
    EXPECT_EQ(host(), &other->getDecorator());
    EXPECT_EQ(Script::CScriptFunctionParentObject::getParentObject(), other.get());
    EXPECT_EQ(sheet->getRows().current(), failing.get());  // the row's cursor is back
    EXPECT_FALSE(sheet->hasField(fid::Total));
    setScriptParentObject(nullptr);
    Script::setDataFunctionDecorators(nullptr);
  }
}

// A breakdown line hands the macro host to its sheet; the sheet freed with
// the line must not stay the host the data functions reach.
TEST_F(SheetTest, FreedSheetIsNoLongerTheMacroHost) {
  CLineData line;
  ASSERT_EQ(line.setReference(std::make_unique<CTankahyouData>()), nullptr);
  line.prepareScriptEnvironment();
  ASSERT_NE(host(), nullptr);
  line.clearDeep();
  EXPECT_EQ(host(), nullptr);
  EXPECT_EQ(Script::CScriptFunctionParentObject::getParentObject(), nullptr);

  // A sheet that is not the host leaves the host alone.
  auto other = sheetNamed("Other");
  other->prepareScriptEnvironment();
  sheetNamed("Gone")->prepareScriptEnvironment();
  other->prepareScriptEnvironment();
  EXPECT_EQ(host(), &other->getDecorator());
  EXPECT_EQ(Script::CScriptFunctionParentObject::getParentObject(), other.get());
  other.reset();
  EXPECT_EQ(host(), nullptr);
}

TEST_F(SheetTest, RowTakenOffTheListDuringItsCalculationIsFinished) {
  auto sheet = sheetNamed("S");
  sheet->setFieldText(fid::TaniSuuryou, "1");
  std::vector<Seen> seen;
  auto leaving = std::make_shared<ProbeRow>("L", &seen);
  leaving->setFieldSource(fid::Kingaku, "70");
  leaving->onCalculate = [&](ProbeRow& row) {
    // the sheet's own share is all that is left once the call ends
    EXPECT_TRUE(sheet->getRows().remove(row.shared_from_this()));
  };
  sheet->getRows().add(leaving);
  sheet->getRows().add(amountRow("5"));
  leaving.reset();  // the list holds the only share
  sheet->evaluate();
  EXPECT_EQ(sheet->getRows().count(), 1u);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(sheet->getFieldText(fid::Total), "70");  // the next row took its place and was skipped
}

TEST_F(SheetTest, CopiesCarryClonedRows) {
  auto sheet = sheetNamed("S");
  sheet->setText("own");
  sheet->getRows().add(amountRow("1"));
  sheet->getRows().add(amountRow("2"));
  std::unique_ptr<CTankahyouData> copy = sheet->clone();
  EXPECT_EQ(copy->getDataType(), 3);
  EXPECT_TRUE(copy->isModified());
  EXPECT_EQ(copy->getText(), "own");
  ASSERT_EQ(copy->getRows().count(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NE(copy->getRows().at(i), sheet->getRows().at(i));
    EXPECT_EQ(copy->getRows().at(i)->getParent(), copy.get());
    EXPECT_EQ(copy->getRows().at(i)->getFieldSource(fid::Kingaku), sheet->getRows().at(i)->getFieldSource(fid::Kingaku));
  }
  EXPECT_EQ(copy->getRows().current(), copy->getRows().at(0));

  CStdData plain = dataitems_test::named("plain");
  EXPECT_THROW(copy->assignItem(plain), std::bad_cast);
  copy->assignFrom(&plain);  // ignored
  copy->assign(static_cast<const CDataObject*>(&plain));
  EXPECT_EQ(copy->getRows().count(), 2u);
  *copy = *copy;  // itself: unchanged
  EXPECT_EQ(copy->getRows().count(), 2u);

  CTankahyouData empty;
  copy->assignItem(empty);
  EXPECT_FALSE(copy->hasChildren());
  EXPECT_EQ(copy->getText(), "");
  EXPECT_FALSE(CStdData(*sheet).hasChildren());
}

// A sheet made a copy of a sheet it holds (a row, or the sheet a row's line
// stands for): clearing its rows first must neither free nor empty the
// source before it is copied.
TEST_F(SheetTest, AssignedFromASheetItHoldsCopiesIt) {
  auto makeInner = [] {
    auto inner = std::make_unique<CTankahyouData>();
    inner->setFieldText(fid::Meisyou, "inner");
    inner->setText("inner text");
    inner->getRows().add(amountRow("7"));
    return inner;
  };
  for (bool throughLine : {false, true}) {
    SCOPED_TRACE(throughLine ? "line's sheet" : "row");
    auto sheet = sheetNamed("S");
    sheet->getRows().add(amountRow("1"));
    const CTankahyouData* inner = nullptr;
    if (throughLine) {
      auto line = std::make_shared<CLineData>();
      auto owned = makeInner();
      inner = owned.get();
      ASSERT_EQ(line->setReference(std::move(owned)), nullptr);
      sheet->getRows().add(line);
    } else {
      std::shared_ptr<CTankahyouData> row = makeInner();
      inner = row.get();
      sheet->getRows().add(row);
    }
    sheet->assign(*inner);
    EXPECT_EQ(sheet->getFieldText(fid::Meisyou), "inner");
    EXPECT_EQ(sheet->getText(), "inner text");
    ASSERT_EQ(sheet->getRows().count(), 1u);
    EXPECT_EQ(sheet->getRows().at(0)->getFieldSource(fid::Kingaku), "7");
  }
}

// ---------------------------------------------------- sheets among their rows

const char kCalculationLoop[] = "単価表の明細が循環しているため、計算中の単価表を再び計算することはできません。";
const char kCopyLoop[] = "単価表の明細が循環しているため、単価表を複写できません。";

// A unit-price sheet that lies among its own rows, in each of the shapes
// rows allow: the sheet itself a row, two sheets in each other's rows, the
// sheet among the rows of the sheet a breakdown line of its stands for.
// The rows are list kinds, so that a calculation goes down into them.
// `root` is the sheet the cases start from, `holder` one whose rows hold
// it. The loop is untied at the end (its shares hold each other).
class SheetLoop {
 public:
  enum class Shape { Itself, EachOther, ThroughALine };

  explicit SheetLoop(Shape shape) {
    auto root = std::make_shared<CTankahyouData>();
    root->setFieldText(fid::Meisyou, "A");
    root->setFieldText(fid::DataCode, " 0001 ");
    root->setFieldText(fid::Attribute, "ST");
    root->getRows().add(amountRow("2"));
    held_.push_back(root);
    switch (shape) {
      case Shape::Itself:
        root->getRows().add(root);
        holder = root.get();
        break;
      case Shape::EachOther: {
        auto other = std::make_shared<CTankahyouData>();
        other->setFieldText(fid::Meisyou, "B");
        other->setFieldText(fid::Attribute, "ST");
        other->getRows().add(root);
        root->getRows().add(other);
        held_.push_back(other);
        holder = other.get();
        break;
      }
      case Shape::ThroughALine: {
        auto referred = std::make_unique<CTankahyouData>();
        referred->setFieldText(fid::Attribute, "ST");
        referred->getRows().add(root);
        holder = referred.get();
        auto line = std::make_shared<CLineData>();
        EXPECT_EQ(line->setReference(std::move(referred)), nullptr);
        line->setFieldText(fid::Attribute, "ST");
        root->getRows().add(line);
        break;
      }
    }
    this->root = root.get();
  }
  ~SheetLoop() {
    for (const auto& sheet : held_) sheet->getRows().clear();
  }
  SheetLoop(const SheetLoop&) = delete;
  SheetLoop& operator=(const SheetLoop&) = delete;

  static constexpr Shape kShapes[] = {Shape::Itself, Shape::EachOther, Shape::ThroughALine};
  static const char* name(Shape shape) {
    return shape == Shape::Itself ? "itself" : shape == Shape::EachOther ? "each other" : "through a line";
  }

  CTankahyouData* root = nullptr;
  CTankahyouData* holder = nullptr;

 private:
  std::vector<std::shared_ptr<CTankahyouData>> held_;
};

// A calculation that would enter a sheet it is already inside raises, named
// by the sheet; the calculations it was inside put everything back. The
// loop untied, the sheet calculates again.
TEST_F(SheetTest, ACalculationThatComesBackToItsSheetRaises) {
  for (SheetLoop::Shape shape : SheetLoop::kShapes) {
    SCOPED_TRACE(SheetLoop::name(shape));
    auto other = sheetNamed("Other");
    other->prepareScriptEnvironment();
    {
      SheetLoop loop(shape);
      try {
        loop.root->evaluate();
        ADD_FAILURE() << "no exception";
      } catch (const RunTimeException& e) {
        EXPECT_EQ(e.getMessage(), std::string(kCalculationLoop) + "\r\n[0001] A");
        EXPECT_EQ(e.getLocation().rfind("表題:A\r\n行番号[2]:", 0), 0u) << e.getLocation();
      }
      EXPECT_EQ(getCalcLevel(), 1u);
      EXPECT_EQ(CDataStack::getInstance()->depth(), 0u);
      EXPECT_EQ(host(), &other->getDecorator());
      EXPECT_EQ(Script::CScriptFunctionParentObject::getParentObject(), other.get());
      EXPECT_FALSE(loop.root->hasField(fid::Total));
      // The walks down the rows end as well.
      loop.root->setText("own");
      loop.root->clear();
      EXPECT_EQ(loop.root->getText(), "");
      loop.root->clearStateText();

      loop.root->getRows().remove(loop.root->getRows().sharedAt(1));
      loop.root->getRows().at(0)->setFieldSource(fid::Kingaku, "2");
      loop.root->setFieldText(fid::TaniSuuryou, "1");
      EXPECT_NO_THROW(loop.root->evaluate());
      EXPECT_EQ(loop.root->getFieldText(fid::Total), "2");
    }
    setScriptParentObject(nullptr);
    Script::setDataFunctionDecorators(nullptr);
  }
}

// Assigning to a sheet whose rows loop looks at each row once and takes the
// source over; a copy of a looped sheet could not end: the clone, an
// assignment from it, and one to a sheet that holds it raise and change
// nothing.
TEST_F(SheetTest, AssigningAndCopyingASheetAmongItsRowsEnd) {
  for (SheetLoop::Shape shape : SheetLoop::kShapes) {
    SCOPED_TRACE(SheetLoop::name(shape));
    {
      SheetLoop loop(shape);
      auto plain = sheetNamed("plain");
      plain->getRows().add(amountRow("4"));
      loop.root->assign(*plain);
      EXPECT_EQ(loop.root->getFieldText(fid::Meisyou), "plain");
      ASSERT_EQ(loop.root->getRows().count(), 1u);
      EXPECT_EQ(loop.root->getRows().at(0)->getFieldSource(fid::Kingaku), "4");
    }
    SheetLoop loop(shape);
    auto expectCopyRefused = [&](const std::function<void()>& copy) {
      try {
        copy();
        ADD_FAILURE() << "no exception";
      } catch (const RunTimeException& e) {
        EXPECT_EQ(e.getMessage().rfind(kCopyLoop, 0), 0u) << e.getMessage();
      }
    };
    expectCopyRefused([&] { loop.root->clone(); });
    auto target = sheetNamed("target");
    target->getRows().add(amountRow("9"));
    expectCopyRefused([&] { target->assign(*loop.root); });
    EXPECT_EQ(target->getFieldText(fid::Meisyou), "target");
    ASSERT_EQ(target->getRows().count(), 1u);
    EXPECT_EQ(target->getRows().at(0)->getFieldSource(fid::Kingaku), "9");
    if (loop.holder == loop.root) continue;  // itself: no change by definition
    const std::size_t rows = loop.holder->getRows().count();
    expectCopyRefused([&] { loop.holder->assign(*loop.root); });
    EXPECT_EQ(loop.holder->getRows().count(), rows);
    EXPECT_TRUE(loop.holder->getRows().find(loop.root));
  }
}

// Rows are shared: clearing or destroying a sheet drops its own shares
// only. A row a caller or another list still holds keeps its cells, its
// rows and the item it stands for; a row held by the sheet alone goes.
TEST_F(SheetTest, LettingItsRowsGoLeavesRowsHeldElsewhereWhole) {
  enum class How { ClearDeep, ClearAtoms, Destroy };
  for (How how : {How::ClearDeep, How::ClearAtoms, How::Destroy}) {
    SCOPED_TRACE(static_cast<int>(how));
    auto sheet = sheetNamed("S");
    std::shared_ptr<CDataItem> kept = amountRow("7");
    auto nested = sheetNamed("nested");
    nested->getRows().add(amountRow("3"));
    auto line = std::make_shared<CLineData>();
    auto referred = std::make_unique<CTankahyouData>();
    referred->getRows().add(amountRow("5"));
    ASSERT_EQ(line->setReference(std::move(referred)), nullptr);
    std::shared_ptr<CDataItem> alone = amountRow("1");
    const std::weak_ptr<CDataItem> aloneGone = alone;
    for (const std::shared_ptr<CDataItem>& row : std::vector<std::shared_ptr<CDataItem>>{kept, nested, line})
      sheet->getRows().add(row);
    sheet->getRows().add(std::move(alone));
    CDataList other;  // another list holding the line
    other.addShared(line);
    line.reset();

    switch (how) {
      case How::ClearDeep: sheet->clearDeep(); break;
      case How::ClearAtoms: sheet->clearAtoms(); break;
      case How::Destroy: sheet.reset(); break;
    }
    if (sheet) {
      EXPECT_EQ(sheet->getRows().count(), 0u);
      EXPECT_EQ(sheet->getFieldText(fid::Meisyou), "");
    } else {
      EXPECT_EQ(kept->getParent(), nullptr);  // no dangling parent
    }
    EXPECT_TRUE(aloneGone.expired());
    EXPECT_EQ(kept->getFieldSource(fid::Kingaku), "7");
    ASSERT_EQ(nested->getRows().count(), 1u);
    EXPECT_EQ(nested->getRows().at(0)->getFieldSource(fid::Kingaku), "3");
    const auto* heldLine = dynamic_cast<const CLineData*>(other.at(0));
    ASSERT_NE(heldLine, nullptr);
    const auto* stillReferred = dynamic_cast<const CTankahyouData*>(heldLine->getReference());
    ASSERT_NE(stillReferred, nullptr);
    ASSERT_EQ(stillReferred->getRows().count(), 1u);
    EXPECT_EQ(stillReferred->getRows().at(0)->getFieldSource(fid::Kingaku), "5");
  }
}

TEST_F(SheetTest, ClearSparesZZRowsAndSortOrdersByRowIndex) {
  CTankahyouData sheet;
  sheet.setText("own");
  sheet.setFieldText(fid::GUIScript, "gui");
  const char* indexes[] = {"3", "1", "x"};
  for (const char* index : indexes) {
    auto row = amountRow(std::string("k") + index);
    row->setFieldText(fid::RowIndex, index);
    row->setFieldText(fid::Attribute, index == std::string("1") ? "ZZ" : "ST");
    sheet.getRows().add(row);
  }
  sheet.clear();
  EXPECT_EQ(sheet.getText(), "");
  EXPECT_EQ(sheet.getFieldText(fid::GUIScript), "");
  EXPECT_EQ(sheet.getRows().at(0)->getFieldSource(fid::Kingaku), "");
  EXPECT_EQ(sheet.getRows().at(1)->getFieldSource(fid::Kingaku), "k1");  // ZZ
  EXPECT_EQ(sheet.getRows().at(2)->getFieldSource(fid::Kingaku), "");

  sheet.sortRows();
  EXPECT_EQ(sheet.getRows().at(0)->getFieldText(fid::Attribute), "ST");
  EXPECT_EQ(sheet.getRows().at(1)->getFieldText(fid::Attribute), "ZZ");
  EXPECT_EQ(sheet.getRows().at(2)->getFieldText(fid::RowIndex), "3");
}

class SheetWithoutRunner : public dataitems_test::ItemStateTest {};

TEST_F(SheetWithoutRunner, DoesNotCalculate) {
  CTankahyouData sheet;
  sheet.setFieldText(fid::TaniSuuryou, "1");
  sheet.getRows().add(amountRow("5"));
  EXPECT_EQ(sheet.evaluate(), "");
  EXPECT_FALSE(sheet.hasField(fid::Total));
  EXPECT_EQ(getCalcLevel(), 1u);
}

}  // namespace
