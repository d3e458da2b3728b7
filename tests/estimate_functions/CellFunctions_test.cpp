// cell, vcell, cellm and kingaku on the rows of a unit-price sheet and on
// the line nodes of an estimate sheet.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanNodeData.h"
#include "macro/CScriptDataFunctions.h"
#include "tests/estimate_functions/function_fixture.h"

namespace {

using namespace estimate_functions_test;

CRoundDecorator rounding(const char* text) {
  CRoundDecorator r(0);
  r.fromText(text);
  return r;
}

// The rows' host: a unit-price sheet with standard records, or an estimate
// sheet with line nodes.
enum class RowHost { UnitPriceSheet, EstimateSheet };

// Three rows on a sheet that is the macro host. The first rounds
// quantities to one decimal and amounts to whole numbers; the others do
// not round.
class CellFunctions : public DataFunctionTest, public testing::WithParamInterface<RowHost> {
 protected:
  struct RowValues {
    const char* meisyou;
    const char* dataType;
    const char* attribute;
    const char* suuryou;
    const char* tanka;
    const char* kingaku;
    const char* material;
    const char* markup;
    const char* ext;
    const char* refScript;
  };

  void SetUp() override {
    DataFunctionTest::SetUp();
    if (GetParam() == RowHost::EstimateSheet) estimateSheet_ = makeSheet();
    fillRows();
    setScriptDataListDecorator(&decorator());
  }
  void TearDown() override {
    estimateSheet_.reset();
    DataFunctionTest::TearDown();
  }

  CDataList& rows() { return estimateSheet_ ? estimateSheet_->getLines() : sheet_.getRows(); }
  CDataListDecorator& decorator() { return estimateSheet_ ? estimateSheet_->getDecorator() : sheet_.getDecorator(); }
  std::shared_ptr<CDataItem> newRow() {
    if (estimateSheet_) return makeNode();
    return std::make_shared<CStdData>();
  }

  // The three rows afresh, the first one current.
  void fillRows() {
    rows().clearAndDeleteAll();
    const RowValues values[] = {
        {"杭打ち", "X", "SD", "1.26", "12.345", "1234.5", "m1", "1", "3", ""},
        {"ＡＢ１", "Y ", "ST", "2", "１２．５", "250.4", "m2", "2", "4", "[1 + 2]"},
        {"c", "Z", "SD", "3", "7", "1,000", "m1", "3", "2", ":1"},
    };
    for (const RowValues& v : values) {
      std::shared_ptr<CDataItem> row = newRow();
      row->setFieldText(fid::Meisyou, v.meisyou);
      row->setFieldText(fid::DataType, v.dataType);
      row->setFieldText(fid::Attribute, v.attribute);
      row->setFieldText(fid::Suuryou, v.suuryou);
      row->setFieldText(fid::TaniSuuryou, "2.34");
      row->setFieldText(fid::Tanka, v.tanka);
      row->setFieldText(fid::Kingaku, v.kingaku);
      row->setFieldText(fid::Rate, "1.5");
      row->setFieldText(fid::Material, v.material);
      row->setFieldText(fid::MarkupFlag, v.markup);
      row->setFieldText(fid::ExtFlag, v.ext);
      row->setFieldSource(fid::RefScript, v.refScript);
      rows().add(row);
    }
    row(0)->setQuantityRounding(rounding("R32423"));
    row(0)->setAmountRounding(rounding("R32413"));
    decorator().setRow(0);
  }

  CDataItem* row(int i) { return rows().at(static_cast<std::size_t>(i)); }

  CTankahyouData sheet_;
  std::shared_ptr<CNormalSekisanData> estimateSheet_;
};

INSTANTIATE_TEST_SUITE_P(Rows, CellFunctions, testing::Values(RowHost::UnitPriceSheet, RowHost::EstimateSheet),
                         [](const testing::TestParamInfo<RowHost>& info) {
                           return info.param == RowHost::UnitPriceSheet ? "OfAUnitPriceSheet"
                                                                        : "OfAnEstimateSheet";
                         });

struct ReadCase {
  const char* macro;
  Outcome expected;
};

void expectReads(std::initializer_list<ReadCase> cases) {
  for (const ReadCase& c : cases) EXPECT_EQ(outcomeOf(c.macro), c.expected) << c.macro;
}

TEST_P(CellFunctions, ReadsAreTypedByTheirField) {
  expectReads({
      {"cell[\"F\"]", number("1235")},           // Kingaku, by the amount rounding
      {"cell[\"Kingaku\"]", number("1235")},
      {"cell[\"D\"]", number("1.3")},            // Suuryou, by the quantity rounding
      {"cell[\"G\"]", number("2.3")},            // TaniSuuryou too
      {"cell[\"E\"]", number("12.345")},         // Tanka as stored
      {"cell[\"H\"]", number("1.5")},            // Rate
      {"cell[\"A\"]", string("杭打ち")},
      {"cell[\"T\"]", string("X")},
      {"cell[\"U\"]", string("3")},              // a flag is text
      {"cell[\"VR\"]", string("R32423")},        // the row's roundings
      {"cell[\"MR\"]", string("R32413")},
      {"cell[\"NoSuchField\"]", string("")},
      {"cell[\"&\"]", {"NULL", ""}},             // no reference script
      {"cell[2:\"&\"]", {"CLOSURE", "[1 + 2]"}},  // the parsed script, not run
      {"cellm[\"F\"]", number("1235")},
      {"cellm[\"A\"]", string("杭打ち")},
      {"cellm[\"VR\"]", string("")},             // cellm knows no roundings
      {"cellm[\"MR\"]", string("")},
      {"cellm[2:\"&\"]", {"CLOSURE", "[1 + 2]"}},
      {"vcell[\"F\"]", number("1235")},
      {"vcell[\"A\"]", number("杭打ち")},         // always a NUMBER, holding the text
      {"vcell[2:\"E\"]", number("12.5")},        // full-width digits made half-width
      {"vcell[2:\"A\"]", number("AB1")},
      {"vcell[\"VR\"]", number("R32423")},
  });
}

// Every form of a label types the read by the field it reaches, the one
// the value comes from.
TEST_P(CellFunctions, EveryLabelOfAFieldTypesTheReadByThatField) {
  const struct {
    std::initializer_list<const char*> labels;
    const char* row;
    Outcome expected;
  } fields[] = {
      {{"E", "Tanka", "tanka", "*Tanka", "*E"}, "1", number("12.345")},
      {{"D", "Suuryou", "*Suuryou", "*D"}, "1", number("1.3")},
      {{"F", "*Kingaku", "*F", "KINGAKU"}, "1", number("1235")},
      {{"A", "Meisyou", "*Meisyou", "*A"}, "1", string("杭打ち")},
      {{"&", "RefScript", "*RefScript", "*&"}, "2", {"CLOSURE", "[1 + 2]"}},
  };
  for (const auto& field : fields)
    for (const char* label : field.labels)
      for (const char* function : {"cell", "cellm"}) {
        const std::string macro = std::string(function) + "[" + field.row + ":\"" + label + "\"]";
        EXPECT_EQ(outcomeOf(macro), field.expected) << macro;
      }
}

TEST_P(CellFunctions, RowsByNumberAndByCode) {
  expectReads({
      {"cell[3:\"D\"]", number("3")},
      {"cell[1+1:\"A\"]", string("ＡＢ１")},
      {"cell[1.5:\"D\"]", number("1.3")},      // no integer: row 1
      {"cell[0:\"D\"]", number("")},           // row 0 and past the end: empty
      {"cell[4:\"D\"]", number("")},
      {"cell[-1:\"A\"]", string("")},
      {"cell[99999999999999999999:\"A\"]", string("杭打ち")},  // no integer either
      {"cell[\"Y\":\"A\"]", string("ＡＢ１")},  // DataType right-trimmed on both sides
      {"cell[\"Z   \":\"F\"]", number("1,000")},
      {"cell[\"W\":\"D\"]", number("")},       // no row of that code
      {"cellm[3:\"D\"]", number("3")},
      {"cellm[\"W\":\"A\"]", string("")},
      {"vcell[\"Y\":\"E\"]", number("12.5")},
      {"vcell[0:\"E\"]", number("")},
  });
  // The current row is the decorator's; reads leave the list's cursor.
  decorator().setRow(1);
  EXPECT_EQ(outcomeOf("cell[\"A\"] + cell[3:\"A\"] + cell[\"A\"]"), string("ＡＢ１cＡＢ１"));
  EXPECT_EQ(decorator().currentItem(), row(1));
}

TEST_P(CellFunctions, ErrorsCarryTheirLocationAndLine) {
  const std::string cell = "CScriptFunctionCellObject::exec()";
  const std::string vcell = "CScriptFunctionVCellObject::exec()";
  const std::string cellm = "CScriptFunctionCellMObject::exec()";
  const std::string kingaku = "CScriptFunctionKingakuObject::exec()";
  expectReads({
      {"cell[\"A\":\"B\":\"C\"]", runtimeError(cell, 1, kCount)},
      {"cell[1]", runtimeError(cell, 1, kNotValue)},
      {"cell[1:2]", runtimeError(cell, 1, kNotValue)},
      {"cell[true:\"A\"]", runtimeError(cell, 1, kNotValue)},
      {"x = 1 :\n\n cell[{1}:\"A\"]", runtimeError(cell, 3, kNotValue)},
      {"vcell[1:2:3]", runtimeError(vcell, 1, kCount)},
      {"vcell[2]", runtimeError(vcell, 1, kNotValue)},
      {"cellm[\"A\":\"B\":\"C\"]", runtimeError(cellm, 1, kCount)},
      {"\ncellm[\"A\":2]", runtimeError(cellm, 2, kNotValue)},
      {"kingaku[\"*\":\"=M\"]", runtimeError(kingaku, 1, kNotValue)},
      {"kingaku[\"!\":\"X\"]", runtimeError(kingaku, 1, kNotValue)},
      {"cell[\"A\":\"B\":\"C\"] = 1", runtimeError("CScriptFunctionCellObject::execWrite()", 1, kCount)},
      {"vcell[1] = 1", runtimeError("CScriptFunctionVCellObject::execWrite()", 1, kNotValue)},
      {"\n\ncellm[\"A\":1] = 1", runtimeError("CScriptFunctionCellMObject::execWrite()", 3, kNotValue)},
      // A reference script that does not parse.
      {"\ncell[3:\"&\"]",
       {"syntax at CScriptFunctionCellMObject::analysisValue() line 2", "以下の箇所に文法ミスがあります"}},
      {"cellm[\"Z\":\"&\"]",
       {"syntax at CScriptFunctionCellMObject::analysisValue() line 1", "以下の箇所に文法ミスがあります"}},
  });
  // Empty brackets fail while the text is read, before any function runs.
  for (const char* macro : {"cell[]", "vcell[]", "cellm[]", "kingaku[]"})
    EXPECT_EQ(outcomeOf(macro), (Outcome{"syntax at CScriptLex::nextToken() line 1", "以下の箇所に文法ミスがあります"}))
        << macro;
  // Every error path puts the list's cursor back.
  EXPECT_EQ(decorator().currentItem(), row(0));

  Script::setDataFunctionDecorators(nullptr);
  expectReads({
      {"cell[\"A\"]", runtimeError(cell, 1, kFatal)},
      {"vcell[\"A\"]", runtimeError(vcell, 1, kFatal)},
      {"cellm[\"A\"]", runtimeError(cellm, 1, kFatal)},
      {"kingaku[\"*\"]", runtimeError(kingaku, 1, kFatal)},
      {"\ncell[\"A\"] = 1", runtimeError("CScriptFunctionCellObject::execWrite()", 2, kFatal)},
      {"vcell[\"A\"] = 1", runtimeError("CScriptFunctionVCellObject::execWrite()", 1, kFatal)},
      {"cellm[\"A\"] = 1", runtimeError("CScriptFunctionCellMObject::execWrite()", 1, kFatal)},
  });
}

TEST_P(CellFunctions, WritesGoWhereTheArgumentsPoint) {
  struct Case {
    const char* macro;
    int row;
    int field;
    const char* value;   // the cell's value afterwards
    const char* source;  // its expression afterwards (null: not checked)
  } cases[] = {
      {"cell[\"A\"] = \"杭\"", 0, fid::Meisyou, "杭", nullptr},
      {"cell[\"D\"] = 2.26", 0, fid::Suuryou, "2.3", nullptr},       // rounded before it is stored
      {"cell[\"F\"] = 99.5", 0, fid::Kingaku, "100", nullptr},
      {"cell[2:\"E\"] = 1200", 1, fid::Tanka, "1200", nullptr},
      {"cell[\"Z\":\"A\"] = \"zz\"", 2, fid::Meisyou, "zz", nullptr},
      {"vcell[3:\"D\"] = \"４\"", 2, fid::Suuryou, "４", nullptr},     // written as given
      {"cellm[\"F\"] = \"100 * 2\"", 0, fid::Kingaku, "1234.5", "100 * 2"},
      {"cellm[2:\"A\"] = \"#x\"", 1, fid::Meisyou, "ＡＢ１", "#x"},
      {"cellm[\"Y\":\"E\"] = \"3\"", 1, fid::Tanka, "１２．５", "3"},
      {"cell[9:\"A\"] = \"q\"", 0, fid::Meisyou, "杭打ち", nullptr},  // past the end: nothing
      {"cell[\"W\":\"A\"] = \"q\"", 0, fid::Meisyou, "杭打ち", nullptr},
  };
  for (const Case& c : cases) {
    fillRows();
    EXPECT_FALSE(raised(outcomeOf(c.macro))) << c.macro;
    EXPECT_EQ(row(c.row)->getFieldText(c.field), c.value) << c.macro;
    if (c.source) {
      EXPECT_EQ(row(c.row)->getFieldSource(c.field), c.source) << c.macro;
    }
    EXPECT_EQ(decorator().currentItem(), row(0)) << c.macro;
  }
  fillRows();
  // The rounding labels set the row's roundings.
  EXPECT_EQ(outcomeOf("cell[2:\"MR\"] = \"R32413\" : cell[2:\"F\"]"), number("250"));
}

TEST_P(CellFunctions, RefusedWriteChangesNothingAndRaisesNothing) {
  // In job mode "M" a macro may not write an "SD" row's price.
  CScript::instance().exec("$JobMode = \"M\"");
  EXPECT_FALSE(raised(outcomeOf("cell[\"E\"] = 1000 : vcell[3:\"E\"] = 1000 : cellm[\"X\":\"E\"] = \"1\"")));
  EXPECT_EQ(row(0)->getFieldText(fid::Tanka), "12.345");
  EXPECT_EQ(row(0)->getFieldSource(fid::Tanka), "");
  EXPECT_EQ(row(2)->getFieldText(fid::Tanka), "7");
  // An "ST" row's price may be written; so may any other field.
  outcomeOf("cell[2:\"E\"] = 1000 : cell[\"A\"] = \"new\"");
  EXPECT_EQ(row(1)->getFieldText(fid::Tanka), "1000");
  EXPECT_EQ(row(0)->getFieldText(fid::Meisyou), "new");
  // A one-argument write asks for the kind of the current row.
  decorator().setRow(1);
  outcomeOf("cell[\"E\"] = 5");
  EXPECT_EQ(row(1)->getFieldText(fid::Tanka), "5");
  // Outside split 1 only split fields may be written.
  setActiveSplit(0);
  outcomeOf("cell[3:\"A\"] = \"split0\" : cell[3:\"D\"] = 4");
  EXPECT_EQ(row(2)->getFieldText(fid::Meisyou), "c");
  if (auto* node = dynamic_cast<CAbstractSekisanData*>(row(2))) {
    // A line node reads nothing from the blank split, and its split 1
    // keeps its value.
    EXPECT_EQ(node->getFieldText(fid::Suuryou), "");
    setActiveSplit(1);
    EXPECT_EQ(node->getFieldText(fid::Suuryou), "3");
  } else {
    EXPECT_EQ(row(2)->getFieldText(fid::Suuryou), "4");
  }
}

TEST_P(CellFunctions, KingakuSumsWhatEverySelectorChooses) {
  decorator().setRow(2);
  expectReads({
      {"kingaku[\"*\"]", number("2484.9")},
      {"kingaku[\"!\"]", number("1484.9")},          // the rows above the current one
      {"kingaku[\"=M\"]", number("2234.5")},         // MarkupFlag bit 1
      {"kingaku[\"=S\"]", number("1250.4")},         // MarkupFlag bit 2
      {"kingaku[\"=E\"]", number("1234.5")},         // ExtFlag bit 1
      {"kingaku[\"=E1\"]", number("1234.5")},
      {"kingaku[\"=E2\"]", number("2234.5")},        // ExtFlag bit 2
      {"kingaku[\"=E3\"]", number("250.4")},         // ExtFlag bit 4
      {"kingaku[\"=E1\":\"=E2\"]", number("3469")},  // the first row has both bits: counted twice
      {"kingaku[\"#SD\"]", number("2234.5")},
      {"kingaku[\"%m2\"]", number("250.4")},
      {"kingaku[\"X\"]", number("1235")},            // a code: that row's rounded Kingaku
      {"kingaku[\"Y\":\"X\"]", number("1485.4")},
      {"kingaku[\"Z\"]", number("0")},               // "1,000" is no plain number
      {"kingaku[\"W\"]", number("0")},               // no such row
      {"kingaku[\"=E4\"]", number("0")},             // no flag selector: a code
      {"kingaku[\"\"]", number("0")},
      {"kingaku[\"=M\":\"\":\"#ST\"]", number("2484.9")},
  });
  EXPECT_EQ(decorator().currentItem(), row(2));
  decorator().setRow(0);
  EXPECT_EQ(outcomeOf("kingaku[\"!\"]"), number("0"));
  // Assigning to kingaku does nothing.
  EXPECT_EQ(outcomeOf("kingaku[\"*\"] = 5 : kingaku[\"*\"]"), number("2484.9"));
}

TEST_F(DataFunctionTest, AUnitPriceSheetsCalculationReachesItsRowsThroughTheFunctions) {
  CTankahyouData sheet;
  sheet.setFieldText(fid::TaniSuuryou, "1");
  // The sheet's own macro writes the second row's price before the rows run.
  sheet.setText("cell[2:\"E\"] = 500");
  const char* quantities[] = {"2", "3", "1"};
  const char* prices[] = {"100", "0", "0"};
  for (int i = 0; i < 3; ++i) {
    auto r = std::make_shared<CStdData>();
    r->setFieldText(fid::Attribute, "SD");
    r->setFieldText(fid::Suuryou, quantities[i]);
    r->setFieldText(fid::Tanka, prices[i]);
    sheet.getRows().add(r);
  }
  // The last row's price is what the rows above it amount to.
  sheet.getRows().at(2)->setFieldSource(fid::Tanka, "kingaku[\"!\"]");
  sheet.evaluate();
  EXPECT_EQ(sheet.getRows().at(1)->getFieldText(fid::Kingaku), "1500");
  EXPECT_EQ(sheet.getRows().at(2)->getFieldText(fid::Tanka), "1700");
  EXPECT_EQ(sheet.getFieldText(fid::Total), "3400");
  EXPECT_TRUE(box_->shown().empty());
}

}  // namespace
