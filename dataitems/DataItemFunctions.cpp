/*
 * Shared helpers of the item kinds: texts naming a sheet row for macro contexts and error reports,
 * the macro error box, the row loop of a sheet calculation, the flag keys that pick rows, and the
 * flagged-amount sum. sumKingakuOnFlag only drives the registered estimate service, which does the
 * tracing and the summing.
 */
#include "dataitems/DataItemFunctions.h"

#include <set>

#include "dataitems/CDataItem.h"
#include "dataitems/CDataList.h"
#include "dataitems/CDataListDecorator.h"
#include "dataitems/CDataStack.h"
#include "dataitems/CFieldCaption.h"
#include "dataitems/EstimateLinks.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "dataitems/KindCodes.h"
#include "foundation/CException.h"
#include "foundation/CScriptException.h"
#include "foundation/OnScopeExit.h"
#include "platform/msgbox.h"
#include "platform/numtext.h"

namespace DataItemFunctions {

const char kMacroErrorTitle[] = "マクロの注意またはエラー";
const char kMacroErrorTail[] = "で、マクロの注意またはエラー発生";

// The skip and silent checks come first so that neither box shows; a failure of the first box is
// swallowed so the exception's own box still follows.
void reportMacroError(CScriptException& e, const std::string& message) {
  if (CScriptException::isSkipping() || CScriptException::isSilent()) return;
  try {
    plat::showMessage(kMacroErrorTitle, message, plat::MsgIcon::None, plat::MsgButtons::Ok);
  } catch (...) {
    // Reporting an error must not become one.
  }
  e.showMacroError();
}

namespace {

std::string meisyou(const CDataItem* item) { return item->getFieldText(fid::Meisyou); }

}  // namespace

std::string rowContextText(const CDataItem* sheet, const CDataItem* row, int n) {
  if (sheet == nullptr || row == nullptr) return std::string();
  // With sheet Meisyou "A", row Meisyou "B" and n 3 the text is "表題[ A ]:明細[ 3 : B ]".
  return "表題[ " + meisyou(sheet) + " ]:明細[ " + plat::intToStr(n) + " : " + meisyou(row) + " ]";
}

std::string rowErrorText(const CDataItem* sheet, const CDataItem* row, int n, const CException& e) {
  if (sheet == nullptr || row == nullptr) return std::string();
  return "表題:" + meisyou(sheet) + "\r\n" + "行番号[" + plat::intToStr(n) + "]:" + meisyou(row) + "\r\n" +
         e.getLocation();
}

std::string finallyErrorText(const CDataItem* sheet, const std::string& macroText) {
  if (sheet == nullptr) return std::string();
  std::shared_ptr<CDataStack> stack = CDataStack::getInstance();
  // The sheet is traced one level below the stack's present depth and marked with an arrow, after
  // the trace of the items under evaluation.
  return stack->traceText() + "\r\n" + CDataStack::traceLine(meisyou(sheet), stack->depth() + 1) + "←\r\n\r\n" +
         "\nの &Finally マクロ\n\n" + macroText + "\n\nで、マクロの注意またはエラー発生";
}

double runSheetRows(CDataItem* sheet, CDataList& rows, CDataListDecorator& decorator,
                    const std::function<double(CDataItem& row, const std::string& rowText)>& step) {
  double total = 0;
  // The level goes up before the guard that lowers it exists, so each way out lowers it exactly
  // once.
  incrementCalcLevel();
  OnScopeExit lowerLevel([] { decrementCalcLevel(); });
  CDataStackEntry onStack(sheet);
  int n = 1;
  // n counts every decorator position from 1, null rows included, so a report's number is the
  // row's place in the list.
  for (decorator.first(); !decorator.isEnd(); decorator.next(), ++n) {
    // The cursor is saved around each step and put back before next(), so a macro that moves it
    // does not change which row comes after.
    decorator.pushPosition();
    OnScopeExit restoreCursor([&decorator] { decorator.popPosition(); });
    const std::shared_ptr<CDataItem> row = rows.currentShared();
    if (row == nullptr) continue;
    try {
      total += step(*row, rowContextText(sheet, row.get(), n));
    } catch (const SheetTooDeepException&) {
      throw;
    } catch (const CException& e) {
      throw RunTimeException(e.getTitle(), e.getMessage(), rowErrorText(sheet, row.get(), n, e));
    }
  }
  return total;
}

bool matchesFlagKey(const CDataItem* item, const std::string& key) {
  if (item == nullptr || key.empty()) return false;
  if (key[0] == '#') return item->getFieldText(fid::Attribute) == key.substr(1);
  if (key[0] == '%') return item->getFieldText(fid::Material) == key.substr(1);
  if (key == "=M") return hasMarkupFlagBit(item->getMarkupFlagValue(), 1);
  if (key == "=S") return hasMarkupFlagBit(item->getMarkupFlagValue(), 2);
  if (key == "=E1") return hasExtFlagBit(item->getExtFlagValue(), 1);
  if (key == "=E2") return hasExtFlagBit(item->getExtFlagValue(), 2);
  if (key == "=E3") return hasExtFlagBit(item->getExtFlagValue(), 4);
  return false;
}

ST_FlagPair flagPairOf(const std::string& key) {
  static const struct {
    const char* key;
    const char* field;
    std::uint32_t bit;
  } pairs[] = {{"=M", "MarkupFlag", 1}, {"=S", "MarkupFlag", 2}, {"=E1", "ExtFlag", 1},
               {"=E2", "ExtFlag", 2},   {"=E3", "ExtFlag", 4},     {"=E4", "ExtFlag", 8},
               {"=E5", "ExtFlag", 16},  {"=E6", "ExtFlag", 32}};
  // Unknown keys give an empty field name and bit 0; "=E5", for example, gives ExtFlag and 16.
  for (const auto& p : pairs)
    if (key == p.key) return {p.field, p.bit};
  return {};
}

double sumKingakuOnFlag(CDataItem* topNode, CDataItem* dustBox, CDataItem* targetSheet, const CDataList* items,
                        const std::string& fieldName, std::uint32_t flagBit, const std::string& mode) {
  std::shared_ptr<IEstimateFlagSumService> service = getEstimateFlagSumService();
  if (!service)
    throw RunTimeException("フラグ集計の機能が登録されていません。", "DataItemFunctions::sumKingakuOnFlag");
  std::unique_ptr<IEstimateFlagSummer> summer = service->makeSummer(mode);
  std::unique_ptr<IEstimateTreeTracer> tracer = service->makeTracer(topNode, dustBox, targetSheet);
  std::set<const IEstimateLineNode*> visited;
  if (items != nullptr) {
    for (std::size_t i = 0; i < items->count(); ++i) {
      auto* node = dynamic_cast<IEstimateLineNode*>(items->at(i));
      // Items that are not line nodes are passed over, and the set keeps a node listed twice from
      // being traced twice.
      if (node != nullptr && visited.insert(node).second) tracer->traceNode(*node);
    }
  }
  const IEstimateTraceTree* root = tracer->hasTree() ? tracer->treeRoot() : nullptr;
  // Without a tree or a root the summer is never asked and the sum is 0.
  if (root == nullptr) return 0.0;
  return summer->calc(*root, CFieldCaption::getInstance()->getID(fieldName), flagBit);
}

}  // namespace DataItemFunctions
