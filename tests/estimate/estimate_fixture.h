#pragma once
// The host of the estimate tests: the macro language started with the
// data items' runner and the estimate's data functions (with the flagged-sum
// service) installed and the message boxes recorded, one reset of
// every process-wide state the estimate data touches, and builders that do
// what the estimate container does (a sheet with its code, kind and unit
// quantity; a node placed on a sheet; a link), plus direct access to a
// split block. No database engine is involved.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dataitems/CDataObject.h"
#include "dataitems/CDataStack.h"
#include "dataitems/CMacroScriptRunner.h"
#include "dataitems/CSplitData.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanDataComplex.h"
#include "estimate/DataFunctions.h"
#include "estimate/CSekisanNodeData.h"
#include "foundation/CRoundDecorator.h"
#include "macro/CScript.h"
#include "macro/CScriptVariables.h"
#include "platform/msgbox.h"
#include "platform/numtext.h"
#include "tests/estimate/estimate_host.h"

namespace estimate_test {

using SheetPtr = std::shared_ptr<CNormalSekisanData>;
using NodePtr = std::shared_ptr<CNormalSekisanNodeData>;

// The container's refusals of a join.
inline constexpr char kForeignLink[] = "リンク先のシートが別の工事の見積に属しているため、リンクできません。";
inline constexpr char kForeignLines[] = "引き継ぐ明細が別の工事の見積に属しているため、引き継げません。";
inline constexpr char kForeignImport[] = "取り込むシートが別の工事の見積に属しているため、取り込めません。";
inline constexpr char kLoop[] = "リンク先のシートがこの明細を含むシートか、その上位のシートのため、リンクできません。";

class EstimateTest : public ::testing::Test {
 protected:
  void SetUp() override { startEstimateHost(); }
  void TearDown() override { stopEstimateHost(); }

  // The value text of a macro run.
  static std::string run(const std::string& macro) { return CScript::instance().execToText(macro); }
  // A system variable ("$JobMode") set the way macros set it; the value is
  // macro text ("1", "\"AllRound\"").
  static void setSystemVariable(const std::string& name, const std::string& valueMacro) {
    run(name + " = " + valueMacro);
  }
  // A system variable's text; empty when it is not set.
  static std::string systemVariable(const std::string& name) { return Script::getSystemVariableText(name); }

  // ---- builders: what the container does when it makes a tree

  // A sheet of a kind ("SD", "ST", ...) with its code and, in both splits,
  // its unit quantity (none for the empty text).
  static std::shared_ptr<CNormalSekisanData> makeTestSheet(const std::string& code, const std::string& kind,
                                                           const std::string& unitQuantity = std::string()) {
    std::shared_ptr<CNormalSekisanData> sheet = makeSheet();
    CForceEdit force;
    sheet->setFieldText(fid::DataCode, code);
    sheet->setFieldText(fid::Attribute, kind);
    sheet->setFieldText(fid::Meisyou, "sheet " + code);
    if (!unitQuantity.empty())
      for (int split : {0, 1}) setSplitValue(*sheet, split, fid::TaniSuuryou, unitQuantity);
    return sheet;
  }

  // A new node of a kind on a sheet at a position (1 for the first line):
  // the lines from there on move down, the node takes the sheet's codes
  // (DataCode, TanaLCode, TanaSCode) and a Hash of its own, and the lines
  // are sorted and renumbered.
  static std::shared_ptr<CNormalSekisanNodeData> placeNode(CNormalSekisanData& sheet, const std::string& kind,
                                                           int position) {
    std::shared_ptr<CNormalSekisanNodeData> node = makeNode();
    CForceEdit force;
    for (int id : {fid::DataCode, fid::TanaLCode, fid::TanaSCode}) node->setFieldText(id, sheet.getFieldText(id));
    node->setFieldText(fid::Hash, "H" + plat::intToStr(++hashes()));
    node->setFieldText(fid::Attribute, kind);
    CDataList& lines = sheet.getLines();
    lines.renumberRowIndex();
    for (std::size_t i = 0; i < lines.count(); ++i) {
      CDataItem* line = lines.at(i);
      const int index = static_cast<int>(i) + 1;
      if (line != nullptr && index >= position) line->setFieldText(fid::RowIndex, plat::intToStr(index + 1));
    }
    node->setFieldText(fid::RowIndex, plat::intToStr(position));
    lines.add(node);
    sheet.sortRows();
    return node;
  }

  // A new node of a kind appended to a sheet and linked to a sub-sheet.
  static std::shared_ptr<CNormalSekisanNodeData> linkedNode(CNormalSekisanData& sheet, const std::string& kind,
                                                            CNormalSekisanData& subSheet) {
    std::shared_ptr<CNormalSekisanNodeData> node =
        placeNode(sheet, kind, static_cast<int>(sheet.getLines().count()) + 1);
    node->linkSheet(&subSheet);
    return node;
  }

  // ---- split blocks as they are (no routing, no blank split)

  static std::string splitValue(const CAbstractSekisanData& item, int split, int id) {
    return item.splitAt(split)->getFieldText(id);
  }
  static std::string splitSource(const CAbstractSekisanData& item, int split, int id) {
    return item.splitAt(split)->getFieldSource(id);
  }
  static void setSplitValue(CAbstractSekisanData& item, int split, int id, const std::string& text) {
    CForceEdit force;
    item.splitAt(split)->setFieldText(id, text);
  }

  plat::ScopedRecordingMessageBox box_;

 private:
  static int& hashes() {
    static int n = 0;
    return n;
  }
};

}  // namespace estimate_test
