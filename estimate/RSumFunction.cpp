// rsum: the flagged amounts the rows above the current one draw from the
// estimate tree of the installed container.
#include "dataitems/CDataItem.h"
#include "dataitems/CDataList.h"
#include "dataitems/CDataListDecorator.h"
#include "dataitems/CFieldCaption.h"
#include "dataitems/DataItemFunctions.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/KindCodes.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanDataComplex.h"
#include "estimate/CSekisanDataTreeTraser.h"
#include "estimate/CSekisanNodeData.h"
#include "estimate/DataFunctionObjects.h"
#include "estimate/private/DataFunctionSupport.h"
#include "foundation/CScriptException.h"
#include "platform/msgbox.h"
#include "platform/numtext.h"

namespace EstimateDataFunctions {

using namespace detail;
using Script::CScriptObject;

namespace {

// The locations errors name: the call's own checks, the container check, the key, the mode, and
// the caption of the box that calc shows.
constexpr const char* kExecWhere = "CScriptFunctionRSumObject::exec";
constexpr const char* kContainerWhere = "CScriptFunctionRSumObject::checkSekisanDataComplex";
constexpr const char* kKeyWhere = "CScriptFunctionRSumObject::checkVar";
constexpr const char* kModeWhere = "CScriptFunctionRSumObject::getOptionVar";
constexpr const char* kBoxCaption = "CScriptFunctionRSumObject::calc";

// The call takes ownership of the new NUMBER through replaceResult.
std::unique_ptr<CScriptObject> numberOf(double value) {
  auto number = std::make_unique<Script::CScriptNumberObject>();
  number->setValue(value);
  return number;
}

}  // namespace

// The message is the fixed syntax text followed by a dump of the call's operand state, and the
// error carries this function's line.
void CRSumFunction::raiseSyntax(Script::CScriptCall& c, const char* location) {
  throw ScriptSyntaxErrorException(std::string(kSyntaxError) + "\n\n" + dumpOperandsIn(c.state()), getLine(),
                                   location);
}

// The checks run in order: container, then key, then the optional mode. A failed check has already
// set the call's result, so the held result is returned unchanged. Argument 0 is the key, argument
// 1 is read only when there is no container, and argument 2 is the mode.
CScriptObject* CRSumFunction::call(Script::CScriptCall& c) {
  HeldDecorator rows(getDataListDecorator(), c, kExecWhere);
  if (c.count() < 1 || c.count() > 3) raiseRuntime(*this, kArgumentCount, kExecWhere);
  Sum sum;
  if (!checkSekisanDataComplex(rows) || !checkVar(rows, sum)) return c.held();
  getOptionVar(rows, sum);
  const double total = calc(rows, sum);
  return c.replaceResult(numberOf(total));
}

// A container without a construction record sums all the same: its
// construction name reads empty and raises nothing.
bool CRSumFunction::checkSekisanDataComplex(HeldDecorator& rows) {
  Script::CScriptCall& c = rows.call();
  if (getSekisanDataComplex() != nullptr) return true;
  // Without a container, rsum["K"] gives 0, rsum["K", 5] gives the fallback's text as a NUMBER, a
  // NULL fallback gives 0, and a string fallback is a syntax error.
  if (c.count() < 2) {
    c.replaceResult(numberOf(0.0));
    return false;
  }
  const ArgumentValue fallback = rows.run(1);
  if (fallback.kind == Script::kindNumber)
    c.replaceResult(numberHolding(fallback.text));
  else if (fallback.kind == Script::kindNull)
    c.replaceResult(numberOf(0.0));
  else
    raiseSyntax(c, kContainerWhere);
  return false;
}

bool CRSumFunction::checkVar(HeldDecorator& rows, Sum& sum) {
  Script::CScriptCall& c = rows.call();
  // The key must be a STRING, and an empty key answers 0 without summing any row.
  const ArgumentValue key = rows.run(0);
  if (key.kind != Script::kindString) raiseSyntax(c, kKeyWhere);
  sum.flagKey = key.text;
  if (!sum.flagKey.empty()) return true;
  c.replaceResult(numberOf(0.0));
  return false;
}

void CRSumFunction::getOptionVar(HeldDecorator& rows, Sum& sum) {
  // With fewer than three arguments, sum.mode keeps whatever it held.
  if (rows.call().count() != 3) return;
  const ArgumentValue mode = rows.run(2);
  if (mode.kind != Script::kindString) raiseSyntax(rows.call(), kModeWhere);
  sum.mode = mode.text;
}

double CRSumFunction::calc(const HeldDecorator& rows, const Sum& key) {
  CDataListDecorator& decorator = rows.get();
  // Only the rows above the current one count: with the cursor on row 3, rows 0 to 2 are summed,
  // and on row 0 the sum stays 0.
  const int current = decorator.currentRow();
  double sum = 0.0;
  std::string sender;
  {
    // The sender is read inside the saved position too: the list's cursor
    // is back on every way out.
    SavedPosition saved(rows);
    // The sender is the current row's Meisyou field, and it stays empty when there is no item at
    // that row.
    if (CDataItem* row = decorator.itemAt(current)) sender = row->getFieldText(fid::Meisyou);
    for (int i = 0; i < current; ++i) sum += rowValue(decorator.itemAt(i), key);
  }
  // The box is shown on every sum that reaches here.
  plat::showMessage(kBoxCaption, "sender = " + sender + "\r\nresult = " + plat::floatToStr(sum));
  return sum;
}

double CRSumFunction::rowValue(CDataItem* row, const Sum& sum) const {
  // Each guard below answers 0: no container, no flag list for the key, a row that is not an
  // estimate node, or a node without a sub-sheet.
  CSekisanDataComplex* complex = getSekisanDataComplex();
  if (complex == nullptr) return 0.0;
  const CSekisanFlagList* flagged = complex->getFlagLists().find(sum.flagKey);
  if (flagged == nullptr) return 0.0;
  auto* node = dynamic_cast<CSekisanNodeData*>(row);
  if (node == nullptr) return 0.0;
  CSekisanData* target = node->getSubSheet();
  if (target == nullptr) return 0.0;

  // A row that carries the key's flag itself (and sums no rows) is its own
  // amount: the flag field the key names decides.
  const ST_FlagPair pair = DataItemFunctions::flagPairOf(sum.flagKey);
  // A field id of 0 means the flag field's name has no caption, so the own-flag test is skipped
  // and the amount is drawn.
  const int fieldId = CFieldCaption::getInstance()->getID(pair.fieldName);
  // A node that is not a list kind and has the key's bit set in its flag field answers its own
  // Kingaku.
  if (!isListKind(node->getKind()) && fieldId != 0 &&
      hasBit(static_cast<std::uint32_t>(flagValue(node->getFieldText(fieldId))), pair.bit))
    return node->getFieldNumber(fid::Kingaku);

  // The flagged nodes are copied into a list owned here for the draw, and the drawn amount then
  // passes through the sheet rule and the node rule with the same mode.
  const std::unique_ptr<CDataList> nodes = flagged->makeDataList();
  const double drawn = DataItemFunctions::sumKingakuOnFlag(complex->getTopNode(), complex->getDustBox(), target,
                                                           nodes.get(), pair.fieldName, pair.bit, sum.mode);
  // The mode as this function holds it: an empty one stays empty here.
  return CCalcSumOfKingakuOnFlag::nodeRule(*node, CCalcSumOfKingakuOnFlag::sheetRule(*target, drawn, sum.mode), sum.mode);
}

}  // namespace EstimateDataFunctions
