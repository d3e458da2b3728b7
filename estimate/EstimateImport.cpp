// The container's import: foreign items (unit-price sheets with their
// breakdown lines, foreign estimate sheets, single items) made into
// registered sheets and node lines, and the refresh of a line node from an
// item. Mode "D" fills both splits; any other mode fills split 1 and leaves
// split 0 uncalculated without prices or amounts.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <set>

#include "dataitems/CLineData.h"
#include "dataitems/CSplitData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "dataitems/KindCodes.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanDataComplex.h"
#include "estimate/CSekisanNodeData.h"
#include "estimate/EstimateWalks.h"
#include "foundation/CException.h"
#include "foundation/OnScopeExit.h"
#include "platform/errors.h"
#include "platform/numtext.h"

using estimate_walks::forEachLine;
using estimate_walks::forEachLineNode;
using estimate_walks::inSplit;

namespace {

// Fields without a registered name: a unit entry's level, and the split-0
// macro text of a priced record.
constexpr int kLevelField = 218;
constexpr int kSplit0ScriptField = 360;

// Header and price fields an imported item or line hands over one cell at
// a time (an item adds RefScript; a line RowIndex, its own order).
constexpr int kItemCopies[] = {fid::Meisyou,  fid::Kikaku,   fid::Tani,     fid::Abstract,  fid::RefMemo,
                               fid::Attribute, fid::Material, fid::MarkupFlag, fid::ExtFlag, fid::DataType,
                               fid::Confidence, fid::RefScript, fid::WorksFlag, fid::Rate,   fid::Suuryou,
                               fid::TaniSuuryou, fid::Kingaku,  fid::Tanka};
constexpr int kLineCopies[] = {fid::RowIndex,   fid::WorksFlag,   fid::Meisyou,    fid::Kikaku,  fid::Tani,
                               fid::Abstract,   fid::RefMemo,     fid::Attribute,  fid::Material, fid::MarkupFlag,
                               fid::ExtFlag,    fid::DataType,    fid::Confidence, fid::Suuryou, fid::TaniSuuryou,
                               fid::Tanka,      fid::Kingaku,     fid::Rate};

// A foreign sheet's deep copy keeps the index captions.
constexpr int kDeepCopyOptions = CSekisanDataComplex::kKeepIndexCaption | 4;

bool isModeD(const std::string& mode) { return mode == "D"; }

void copyText(CDataItem& to, const CDataItem& from, int id) { to.setFieldText(id, from.getFieldText(id)); }

void zeroEmptyWorksFlag(CDataItem& item) {
  if (item.getFieldText(fid::WorksFlag).empty()) item.setFieldText(fid::WorksFlag, "0");
}

// The roundings and their rules, taken from another item.
void takeRoundings(CDataItem& to, const CDataItem& from) {
  to.setQuantityRounding(from.getQuantityRounding());
  to.setQuantityRule(from.getQuantityRule());
  to.setAmountRounding(from.getAmountRounding());
  to.setAmountRule(from.getAmountRule());
}

// Back to the own rule without rounding, one digit.
void resetRounding(CRoundDecorator& rounding) {
  rounding.setType(0);
  rounding.setMethod(0);
  rounding.setDigits(1);
}

// Split 0 as mode "D" wants it (a copy of split 1), or out of the
// calculation.
void settleSplit0(CAbstractSekisanData& item, bool modeD) {
  if (modeD)
    item.replaceSplit(0, item.splitAt(1));
  else
    item.splitAt(0)->setCalcEnabled(false);
}

// The low 32 bits of an object's address, as the conversion error names it.
std::string identity(const void* object) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X",
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(object) & 0xFFFFFFFFu));
  return buffer;
}

// Visits the breakdown lines of a list, each with its number among them
// (other rows are stepped over and not counted).
template <class Visit>
void forEachBreakdownLine(const CDataList& rows, Visit visit) {
  int n = 0;
  forEachLine(rows, [&](CDataItem& row) {
    if (auto* line = dynamic_cast<CLineData*>(&row)) visit(line, ++n);
  });
}

}  // namespace

// ------------------------------------------------------------ own nodes

void CSekisanDataComplex::registerOwnNodes(CSekisanData* sheet) {
  if (sheet == nullptr) return;
  forEachLineNode(sheet->getLines(), [&](CSekisanNodeData& node) { registerFlags(&node); });
}

// ------------------------------------------------------------ one item

CNormalSekisanData* CSekisanDataComplex::convertItem(CDataItem* item) {
  if (item == nullptr) return nullptr;
  CNormalSekisanData* sheet = createLineData();
  if (sheet == nullptr) return nullptr;
  madeByConversion(sheet);
  const std::uint8_t kind = item->getKind();
  const bool modeD = isModeD(getMode());
  inSplit(1, [&] {
    if (kind == kinds::SD) {
      sheet->setFieldText(fid::TaniSuuryou, "1");
    } else if (kind == kinds::ST || (kind != kinds::LL && kind != kinds::UT && item->getDataType() == 3)) {
      for (int id : {fid::GUIInitData, fid::GUIScript, fid::GUIBinSource}) copyText(*sheet, *item, id);
      sheet->copyField(fid::TaniSuuryou, item);
      takeRoundings(*sheet, *item);
    } else if (kind != kinds::LL) {
      sheet->setFieldText(kLevelField, item->getFieldText(fid::TreeLevel));
      sheet->setFieldText(fid::Layer, item->getFieldText(fid::TreeLevel));
      sheet->setFieldText(fid::Suuryou, "1");
      sheet->setFieldText(fid::TaniSuuryou, "1");
      if (kind == kinds::UT) {
        CRoundDecorator quantity = sheet->getQuantityRounding();
        resetRounding(quantity);
        sheet->setQuantityRounding(quantity);
        CRoundDecorator amount = sheet->getAmountRounding();
        resetRounding(amount);
        sheet->setAmountRounding(amount);
      }
    }
    sheet->setFieldText(fid::RefGroupCodeL, item->getFieldText(fid::GroupCodeL));
    sheet->setFieldText(fid::RefGroupCodeM, item->getFieldText(fid::GroupCodeM));
    sheet->setFieldText(fid::RefGroupCodeS, item->getFieldText(fid::GroupCodeS));
    sheet->setFieldText(fid::RefDataCode, item->getFieldText(fid::DataCode));
    for (int id : kItemCopies) sheet->copyField(id, item);
    zeroEmptyWorksFlag(*sheet);
    sheet->copyField(fid::CellScript, item);
    sheet->setFieldText(fid::Script, item->getText());
    sheet->setText(item->getText());
    sheet->endCalculation();
  });
  settleSplit0(*sheet, modeD);
  if (kind == kinds::SD) {
    inSplit(1, [&] {
      sheet->setFieldText(fid::RefProductID, item->getFieldText(fid::ProductID));
      sheet->setFieldText(fid::RefLocateCode, item->getFieldText(fid::LocateCode));
      sheet->copyField(fid::Tanka, item);
      sheet->setFieldText(fid::BkupTanka, item->getFieldText(fid::Tanka));
      sheet->setFieldText(fid::Script, item->getText());
      sheet->setText(item->getText());
    });
    if (modeD)
      inSplit(0, [&] {
        sheet->setFieldText(fid::RefProductID, split0RefProductID_);
        sheet->setFieldText(fid::RefLocateCode, split0RefLocateCode_);
        sheet->setFieldText(fid::Tanka, item->getFieldText(fid::Tanka2));
        sheet->setFieldText(fid::BkupTanka, item->getFieldText(fid::Tanka2));
        sheet->setFieldText(fid::Script, item->getFieldText(kSplit0ScriptField));
        sheet->setText(item->getFieldText(kSplit0ScriptField));
      });
  } else {
    sheet->setFieldText(fid::RefProductID, item->getFieldText(fid::ProductID));
    sheet->setFieldText(fid::RefLocateCode, item->getFieldText(fid::LocateCode));
    sheet->copyField(fid::Tanka, item);
    sheet->setFieldText(fid::BkupTanka, item->getFieldText(fid::Tanka));
  }
  if (!modeD)
    inSplit(0, [&] {
      sheet->setFieldText(fid::Tanka, std::string());
      sheet->setFieldText(fid::BkupTanka, std::string());
    });
  return sheet;
}

// ---------------------------------------------------------------- one line

std::shared_ptr<CNormalSekisanNodeData> CSekisanDataComplex::importLine(CSekisanData* sheet, CLineData* line,
                                                                        int position) {
  if (sheet == nullptr || line == nullptr) return nullptr;
  std::shared_ptr<CNormalSekisanNodeData> node = createNode(sheet, position);
  if (!node) return nullptr;
  const bool modeD = isModeD(getMode());
  takeRoundings(*node, *line);
  if (line->getKind() == kinds::SD) {
    inSplit(1, [&] {
      copyText(*node, *line, fid::RefProductID);
      node->setFieldText(fid::RefLocateCode, nodeLocateCode_);
    });
    if (modeD)
      inSplit(0, [&] {
        node->setFieldText(fid::RefProductID, split0RefProductID_);
        node->setFieldText(fid::RefLocateCode, split0RefLocateCode_);
      });
  } else {
    copyText(*node, *line, fid::RefProductID);
    node->setFieldText(fid::RefLocateCode, nodeLocateCode_);
  }
  inSplit(1, [&] {
    for (int id : {fid::RefGroupCodeL, fid::RefGroupCodeM, fid::RefGroupCodeS, fid::RefDataCode})
      copyText(*node, *line, id);
    for (int id : kLineCopies) {
      node->copyField(id, line);
      if (id == fid::WorksFlag) zeroEmptyWorksFlag(*node);
    }
    node->setFieldText(fid::BkupTanka, line->getFieldText(fid::Tanka));
    for (int id : {fid::GUIInitData, fid::GUIScript, fid::GUIBinSource, fid::CellScript}) copyText(*node, *line, id);
    node->setFieldText(fid::Script, line->getText());
    node->setText(line->getText());
    node->endCalculation();
  });
  settleSplit0(*node, modeD);
  inSplit(0, [&] {
    if (modeD) {
      node->setFieldText(fid::Tanka, line->getFieldText(fid::Tanka2));
      return;
    }
    for (int id : {fid::Suuryou, fid::Tanka, fid::BkupTanka, fid::Kingaku}) node->setFieldText(id, std::string());
  });
  return node;
}

// ---------------------------------------------------------- lines and rows

void CSekisanDataComplex::convertRows(CSekisanData* sheet, CTankahyouData* unitSheet) {
  if (sheet == nullptr || unitSheet == nullptr) return;
  forEachBreakdownLine(unitSheet->getRows(), [&](CLineData* line, int n) {
    std::shared_ptr<CNormalSekisanNodeData> node = importLine(sheet, line, n);
    if (!node) return;
    CSekisanData* linked = nullptr;
    if (line->getKind() == kinds::LL) {
      CNormalSekisanData* list = createListData();
      if (list == nullptr) return;
      madeByConversion(list);
      linked = list;
      // Linked without taking the new sheet over (its header comes from
      // the node), but named: a reload links by that name.
      node->setLinkOnly(linked);
      node->setFieldText(fid::ChdDataCode, linked->getFieldText(fid::DataCode));
      node->sendToLinked();
    } else {
      linked = convertListItem(line->getReference());
      if (linked == nullptr) return;
      node->linkMadeSheet(linked);
    }
    node->setFieldText(fid::Layer, linked->getFieldText(fid::Layer));
  });
}

void CSekisanDataComplex::_convList(CSekisanData* sheet, CSekisanData* foreign) {
  if (sheet == nullptr || foreign == nullptr) return;
  forEachBreakdownLine(foreign->getLines(), [&](CLineData* line, int n) {
    const std::uint8_t kind = line->getKind();
    std::shared_ptr<CNormalSekisanNodeData> node;
    CSekisanData* converted = nullptr;
    auto failure = [&] {
      return RunTimeException("諸経費明細" + plat::intToStr(n) + "行目でデータコンバートのエラーが発生しました。\r\n" +
                                  "attr = " + plat::intToStr(kind) + "\r\n" + "line = " + identity(line) + "\r\n" +
                                  "dst = " + identity(sheet) + "\r\n" + "node = " + identity(node.get()) + "\r\n" +
                                  "item = " + identity(converted) + "\r\n",
                              "CSekisanDataComplex::_convList");
    };
    try {
      node = importLine(sheet, line, n);
      if (!node) return;
      converted = convertListItem(line->getReference());
      if (converted != nullptr) node->linkMadeSheet(converted);
      if (kind == kinds::LL)
        copyText(*node, *line, fid::Layer);
      else if (converted != nullptr)
        copyText(*node, *converted, fid::Layer);
      if (kind == kinds::ST && converted != nullptr) {
        node->setQuantityRounding(converted->getQuantityRounding());
        node->setAmountRounding(converted->getAmountRounding());
      }
    } catch (CException&) {
      throw failure();
    } catch (const std::exception&) {
      throw failure();
    }
  });
}

namespace {

// The foreign items whose conversion is under way, outermost first: an item
// that a line below refers back to would be converted without end, so its
// line is left unlinked.
std::set<const CDataItem*>& itemsInConversion() {
  static std::set<const CDataItem*> items;
  return items;
}

}  // namespace

CNormalSekisanData* CSekisanDataComplex::convertListItem(CDataItem* item) {
  if (item == nullptr || !itemsInConversion().insert(item).second) return nullptr;
  OnScopeExit leave([item] { itemsInConversion().erase(item); });
  Conversion conversion(*this);
  CNormalSekisanData* sheet = convertItem(item);
  if (sheet == nullptr) return nullptr;
  // A level of the conversion's own recursion, the sheet it makes a level
  // of the tree: past the bound, or where the thread's stack runs short,
  // the whole conversion is taken back.
  const estimate_walks::WalkDepth level(*sheet, SheetWalk::FlagRegistration);
  if (item->hasChildren()) {
    if (item->getDataType() == CNormalSekisanData::kDataType)
      _convList(sheet, dynamic_cast<CSekisanData*>(item));
    else
      convertRows(sheet, dynamic_cast<CTankahyouData*>(item));
  }
  registerOwnNodes(sheet);
  conversion.done();
  return sheet;
}

// ------------------------------------------------------ the sheet of a node

CNormalSekisanData* CSekisanDataComplex::importSheet(const CSekisanData* sheet) {
  if (joinMixesBooks(nullptr, sheet, &codes_))
    throw RunTimeException("取り込むシートが別の工事の見積に属しているため、取り込めません。",
                           "CSekisanDataComplex::convertData");
  return copySheetTree(sheet, kDeepCopyOptions);
}

CSekisanData* CSekisanDataComplex::convertData(std::unique_ptr<CDataItem> item) {
  if (!item) return nullptr;
  if (auto* sheet = dynamic_cast<CSekisanData*>(item.get())) return importSheet(sheet);
  Conversion conversion(*this);
  CNormalSekisanData* sheet = convertItem(item.get());
  if (item->getKind() == kinds::ST || item->getDataType() == CTankahyouData::kDataType) {
    if (sheet != nullptr) {
      const estimate_walks::WalkDepth level(*sheet, SheetWalk::FlagRegistration);
      convertRows(sheet, dynamic_cast<CTankahyouData*>(item.get()));
    }
    item->clearDeep();
  }
  item.reset();
  registerOwnNodes(sheet);
  conversion.done();
  return sheet;
}

CSekisanData* CSekisanDataComplex::convertData(const CDataItem* item) {
  if (item == nullptr) return nullptr;
  if (const auto* sheet = dynamic_cast<const CSekisanData*>(item)) {
    if (isRegistered(sheet)) return const_cast<CSekisanData*>(sheet);
    return importSheet(sheet);
  }
  return convertData(item->clone());
}

// ---------------------------------------------------- refreshing a line node

void CSekisanDataComplex::linkRefreshed(CSekisanNodeData& node, CSekisanData* sheet, bool made,
                                        Conversion& conversion) {
  if (sheet == nullptr) return;
  const std::shared_ptr<CDataItem> keep = estimate_walks::shareOf(&node);
  // Releasing the node's old sheet may take the new one with it (a tree
  // that loops back): both are held, and what the release removed is not
  // written back.
  const std::shared_ptr<CDataItem> keepSheet = estimate_walks::shareOf(sheet);
  // Once the node links the new sheet it is kept, whatever the release of
  // the old one raises; a link refused takes the conversion's sheets back.
  try {
    linkNode(&node, sheet);
  } catch (...) {
    if (node.getSubSheet() == sheet) conversion.done();
    throw;
  }
  conversion.done();
  if (node.getSubSheet() != sheet || !isRegistered(sheet)) return;
  if (made)
    saveSheetTree(sheet);
  else
    saveSheet(sheet);
  saveNode(&node);
}

std::unique_ptr<CDataItem> CSekisanDataComplex::refreshNode(CSekisanNodeData& node, std::unique_ptr<CDataItem> item) {
  if (!item) return item;
  Conversion conversion(*this);
  linkRefreshed(node, convertData(std::move(item)), true, conversion);
  return nullptr;
}

void CSekisanDataComplex::refreshNode(CSekisanNodeData& node, const CDataItem& item) {
  const bool registered = isRegistered(&item);
  Conversion conversion(*this);
  linkRefreshed(node, convertData(&item), !registered, conversion);
}
