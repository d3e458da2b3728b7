// rsum on an estimate sheet of the installed container: the flagged amounts
// the rows above the current one draw from the tree below them, its box,
// the fallback without a container and the argument errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "dataitems/CDataListDecorator.h"
#include "dataitems/EstimateLinks.h"
#include "macro/CScriptDataFunctions.h"
#include "tests/estimate/container_fixture.h"
#include "tests/estimate_functions/function_fixture.h"

namespace {

using namespace estimate_functions_test;
using namespace fid;

constexpr const char* kBoxCaption = "CScriptFunctionRSumObject::calc";

class RSum : public estimate_test::ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    unitQuantity(top_, "1");
    box_->clear();
  }
  void TearDown() override {
    Script::setDataFunctionDecorators(nullptr);
    ContainerTest::TearDown();
  }

  static void set(CDataItem& item, int id, const std::string& text) {
    CForceEdit force;
    item.setFieldText(id, text);
  }
  static void unitQuantity(CSekisanData* sheet, const std::string& text) {
    for (int split : {0, 1}) setSplitValue(*sheet, split, TaniSuuryou, text);
  }
  CNormalSekisanData* subSheet(const std::string& name, const std::string& unit = "1") {
    CNormalSekisanData* made = sheet("SD", name);
    unitQuantity(made, unit);
    return made;
  }
  // A node on the sheet (linked to the sub-sheet when there is one) with its
  // kind, name, quantity, amount and flags (set after the link, which takes the
  // sub-sheet's values over), entered in the flag lists.
  std::shared_ptr<CNormalSekisanNodeData> row(CSekisanData* on, const std::string& kind, CSekisanData* sub,
                                              const std::string& name, const std::string& suuryou,
                                              const std::string& kingaku, const std::string& extFlag = "0",
                                              const std::string& markupFlag = "0") {
    std::shared_ptr<CNormalSekisanNodeData> made = node(on, kind, sub);
    set(*made, Attribute, kind);
    set(*made, Meisyou, name);
    set(*made, Suuryou, suuryou);
    set(*made, Kingaku, kingaku);
    set(*made, ExtFlag, extFlag);
    set(*made, MarkupFlag, markupFlag);
    complex_->updateFlags(made.get());
    return made;
  }
  // Amounts rounded half up to two decimals by a rule of the item's own.
  static void twoDecimals(CDataItem& item) {
    CRound rule;
    rule.setMethod(CRound::kHalfUp);
    rule.setPositionMode(CRound::kDecimalPosition);
    rule.setDigits(3);
    CRoundDecorator own(0);
    own.setRule(rule);
    CForceEdit force;
    item.setAmountRounding(own);
  }
  // The sheet's rows are the macro's rows, the given one current and the
  // list's cursor elsewhere.
  static CDataListDecorator& hostRows(CSekisanData* sheet, int current, int cursor) {
    CDataListDecorator& decorator = sheet->getDecorator();
    Script::setDataFunctionDecorators(&decorator);
    decorator.setRow(current);
    decorator.itemAt(cursor);
    return decorator;
  }
  std::string boxText() {
    if (box_->shown().size() != 1) return "boxes: " + std::to_string(box_->shown().size());
    EXPECT_EQ(box_->shown()[0].caption, kBoxCaption);
    EXPECT_EQ(box_->shown()[0].buttons, plat::MsgButtons::Ok);
    return box_->shown()[0].text;
  }
  // The syntax error at one of rsum's steps, with the function's dump.
  static Outcome syntaxAt(const std::string& step, int line) {
    return {"syntax at CScriptFunctionRSumObject::" + step + " line " + std::to_string(line),
            "以下の箇所に文法ミスがあります\n\n演算子:rsum\n自身の値：\n左辺値[ null_p ]: null_p\n"
            "右辺値[ null_p ]: null_p\n"};
  }
};

// Sheet E: A links SA (F1 flagged 100, N unflagged, D x3 linking SD2 whose
// unit quantity 2 holds F3 flagged 10); B links SB holding F2 (markup "=M"
// 30); P links the empty SP and carries ExtFlag 1 and 8 and MarkupFlag 2
// itself; the total row is the current one.
TEST_F(RSum, SumsTheFlaggedAmountsTheRowsAboveDrawThroughTheTree) {
  CNormalSekisanData* e = sheet("LL", "見積");
  CNormalSekisanData* sa = subSheet("SA");
  CNormalSekisanData* sb = subSheet("SB");
  CNormalSekisanData* sd2 = subSheet("SD2", "2");
  CNormalSekisanData* sp = subSheet("SP");
  row(e, "SD", sa, "A行", "2", "0");
  auto b = row(e, "SD", sb, "B行", "1", "0");
  auto p = row(e, "SD", sp, "P行", "1", "7", "9", "2");
  set(*p, Tanka, "7");  // its amount when the sheet is calculated
  auto total = row(e, "SD", nullptr, "合計行", "1", "0");
  row(sa, "SD", nullptr, "F1", "1", "100", "1");
  row(sa, "SD", nullptr, "N", "1", "1000");
  row(sa, "SD", sd2, "D", "3", "0");
  row(sd2, "SD", nullptr, "F3", "1", "10", "1");
  row(sb, "SD", nullptr, "F2", "1", "30", "0", "1");

  CDataListDecorator& decorator = hostRows(e, 3, 1);
  // "=E1": A draws 2 x (100 + 3 x 10 / 2), B nothing, P is flagged itself.
  // "=M": only B draws F2; P's ExtFlag bit 1 is not the markup flag.
  // "=S": P's own markup bit. "=E4" and "=E3": no list, an empty list.
  const struct {
    const char* macro;
    const char* sum;
  } cases[] = {
      {"rsum[\"=E1\"]", "237"}, {"rsum[\"=M\"]", "30"}, {"rsum[\"=S\"]", "7"},
      {"rsum[\"=E4\"]", "0"},   {"rsum[\"=E3\"]", "0"},
  };
  for (const auto& c : cases) {
    box_->clear();
    EXPECT_EQ(outcomeOf(c.macro), number(c.sum)) << c.macro;
    EXPECT_EQ(boxText(), std::string("sender = 合計行\r\nresult = ") + c.sum) << c.macro;
    EXPECT_EQ(decorator.currentRow(), 3);
    EXPECT_EQ(decorator.currentItem(), b.get()) << "the list's cursor is back";
  }

  // The first row sums no rows; the box still names it.
  hostRows(e, 0, 0);
  box_->clear();
  EXPECT_EQ(outcomeOf("rsum[\"=E1\"]"), number("0"));
  EXPECT_EQ(boxText(), "sender = A行\r\nresult = 0");

  // In the sheet's calculation, the current row's macro.
  total->setText("$r = rsum[\"=E1\"]");
  box_->clear();
  e->evaluate();
  EXPECT_EQ(systemVariable("$r"), "237");
  EXPECT_EQ(boxText(), "sender = 合計行\r\nresult = 237");

  // Assigning keeps the value, sums nothing and shows nothing.
  box_->clear();
  EXPECT_FALSE(raised(outcomeOf("rsum[\"=E1\"] = 5")));
  EXPECT_TRUE(box_->shown().empty());
}

// Row U ("UT", x3) links SU, whose V ("UT") links SV holding F (10.5).
// Inside the tree V rounds by the mode the sum is given, else by
// "$SyobunhiMode"; U's own step takes the mode as rsum holds it, so an
// empty one cuts U's amount even when "$SyobunhiMode" says "AllRound".
TEST_F(RSum, UTAmountsAreCutUnlessTheModeIsAllRound) {
  CNormalSekisanData* e = sheet("LL", "見積");
  CNormalSekisanData* su = subSheet("SU");
  CNormalSekisanData* sv = subSheet("SV");
  auto u = row(e, "UT", su, "U", "3", "0");
  row(e, "SD", nullptr, "合計行", "1", "0");
  auto v = row(su, "UT", sv, "V", "1", "0");
  row(sv, "SD", nullptr, "F", "1", "10.5", "1");
  for (CDataItem* item : {static_cast<CDataItem*>(top_), static_cast<CDataItem*>(su), static_cast<CDataItem*>(sv),
                          static_cast<CDataItem*>(u.get()), static_cast<CDataItem*>(v.get())})
    twoDecimals(*item);
  hostRows(e, 1, 0);

  EXPECT_EQ(outcomeOf("rsum[\"=E1\"]"), number("30"));
  EXPECT_EQ(outcomeOf("rsum[\"=E1\" : 0 : \"AllRound\"]"), number("31.5"));
  EXPECT_EQ(outcomeOf("rsum[\"=E1\" : 0 : \"allround\"]"), number("30"));
  setSystemVariable("$SyobunhiMode", "\"AllRound\"");
  EXPECT_EQ(outcomeOf("rsum[\"=E1\"]"), number("31"));
  EXPECT_EQ(outcomeOf("rsum[\"=E1\" : 0 : \"Cut\"]"), number("30"));
  EXPECT_EQ(box_->shown().size(), 5u);
}

TEST_F(RSum, WithoutAContainerTheFallbackAndNoBox) {
  CNormalSekisanData* e = sheet("LL", "見積");
  row(e, "SD", nullptr, "合計行", "1", "0");
  const auto fallbacks = [&] {
    const struct {
      const char* macro;
      Outcome outcome;
    } cases[] = {
        {"rsum[\"=E1\" : 5]", number("5")},
        {"rsum[\"=E1\"]", number("0")},
        {"rsum[\"=E1\" : unset]", number("0")},  // a variable never set is NULL
        {"rsum[1 : 2.5 : 3]", number("2.5")},  // nothing else is read
        {"rsum[\"=E1\" : \"x\"]", syntaxAt("checkSekisanDataComplex", 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(outcomeOf(c.macro), c.outcome) << c.macro;
    EXPECT_TRUE(box_->shown().empty());
  };
  hostRows(e, 0, 0);
  setSekisanDataComplex(nullptr);
  fallbacks();
}

// Only a missing container takes the fallback: one without a construction
// record sums its tree (the construction's name reads empty).
TEST_F(RSum, AContainerWithoutAConstructionSumsAllTheSame) {
  CNormalSekisanData* e = sheet("LL", "見積");
  CNormalSekisanData* sa = subSheet("SA");
  row(e, "SD", sa, "A行", "2", "0");
  row(e, "SD", nullptr, "合計行", "1", "0");
  row(sa, "SD", nullptr, "F", "1", "100", "1");
  hostRows(e, 1, 0);
  complex_->setConstructionRecord(nullptr);
  EXPECT_EQ(complex_->getConstructionName(), "");
  EXPECT_EQ(outcomeOf("rsum[\"=E1\" : 5]"), number("200"));
  EXPECT_EQ(boxText(), "sender = 合計行\r\nresult = 200");
}

TEST_F(RSum, ArgumentErrorsAtTheirLocations) {
  CNormalSekisanData* e = sheet("LL", "見積");
  row(e, "SD", nullptr, "合計行", "1", "0");
  const std::string exec = "CScriptFunctionRSumObject::exec";

  EXPECT_EQ(outcomeOf("rsum[\"=E1\"]"), runtimeError(exec, 1, kFatal));
  hostRows(e, 0, 0);
  const struct {
    const char* macro;
    Outcome outcome;
  } cases[] = {
      {"rsum[\"\" : 5]", number("0")},
      {"rsum[\"\" : 5 : 1]", number("0")},  // the mode is not read
      {"rsum[\"=E1\" : 0 : \"AllRound\" : 1]", runtimeError(exec, 1, kCount)},
      {"rsum[]", {"syntax at CScriptLex::nextToken() line 1", "以下の箇所に文法ミスがあります"}},
      {"rsum[1]", syntaxAt("checkVar", 1)},
      {"\nrsum[\"=E1\" : 0 : 1]", syntaxAt("getOptionVar", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(outcomeOf(c.macro), c.outcome) << c.macro;
  EXPECT_TRUE(box_->shown().empty());
}

// An error inside the sum leaves the list's cursor where it was.
TEST_F(RSum, AFailingSumPutsTheCursorBack) {
  CNormalSekisanData* e = sheet("LL", "見積");
  CNormalSekisanData* sa = subSheet("SA");
  row(e, "SD", sa, "A行", "1", "0");
  auto b = row(e, "SD", nullptr, "合計行", "1", "0");
  row(sa, "SD", nullptr, "F", "1", "5", "1");
  CDataListDecorator& decorator = hostRows(e, 1, 1);
  setEstimateFlagSumService(nullptr);
  EXPECT_THROW(CScript::instance().exec("rsum[\"=E1\"]"), RunTimeException);
  EXPECT_EQ(decorator.currentItem(), b.get());
  EXPECT_TRUE(box_->shown().empty());
}

}  // namespace
