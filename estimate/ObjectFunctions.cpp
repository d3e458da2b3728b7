// parent, edit and rec_edit: the fields and input-form entries of one object.
#include <unordered_set>
#include <vector>

#include "dataitems/CDataItem.h"
#include "dataitems/CFieldLabelMap.h"
#include "dataitems/CGUIInitData.h"
#include "dataitems/CLineData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/FieldIDs.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanNodeData.h"
#include "estimate/DataFunctionObjects.h"
#include "estimate/private/DataFunctionSupport.h"
#include "platform/cp932.h"

namespace EstimateDataFunctions {

using namespace detail;
using Script::CScriptObject;

namespace {

// Where one function's errors are located.
struct Places {
  const char* read;
  const char* write;
};

constexpr Places kParent{"CScriptFunctionParentObject::exec()", "CScriptFunctionParentObject::execWrite()"};
constexpr Places kEdit{"CScriptFunctionEditObject::exec()", "CScriptFunctionEditObject::execWrite()"};
constexpr Places kRecEdit{"CScriptFunctionRecEditObject::exec()", "CScriptFunctionRecEditObject::execWrite()"};

// One or two arguments, else the count error.
std::size_t argumentCount(Script::CScriptCall& function, const char* location) {
  const std::size_t count = function.count();
  if (count < 1 || count > 2) raiseRuntime(function, kArgumentCount, location);
  return count;
}

std::unique_ptr<CScriptObject> readField(Script::CScriptCall& function, CDataObject* object, const Places& places) {
  HeldItem host(object, function, places.read);
  if (argumentCount(function, places.read) != 1) raiseRuntime(function, kNotValue, places.read);
  const ArgumentValue label = host.run(0);
  if (label.kind != Script::kindString) raiseRuntime(function, kNotValue, places.read);
  const CDataItem& item = host.get();
  std::string text;
  if (label.text == "VR") {
    text = item.getQuantityRounding().toText();
  } else if (label.text == "MR") {
    text = item.getAmountRounding().toText();
  } else if (const int id = labels().getFieldID(label.text); id != 0) {
    text = item.getFieldText(id);
  }
  // The label itself types the value: a column label that stands for an
  // amount field reads as a string.
  const std::string& l = label.text;
  if (l == "Tanka" || l == "Suuryou" || l == "TaniSuuryou" || l == "Kingaku" || l == "Rate")
    return numberHolding(text);
  return Script::makeString(text);
}

// The entry of that name in the item's input-form data takes the value and
// the form goes back into GUIInitData; nothing without a form or the entry.
void writeFormEntry(CDataItem& item, const std::string& name, const std::string& value) {
  const std::string text = item.getFieldText(fid::GUIInitData);
  if (plat::cp932::trim(text).empty()) return;
  CGUIInitData form;
  form.fromText(text);
  if (!form.contains(name)) return;
  form.getItem(name)->setValue(value);
  item.setFieldText(fid::GUIInitData, form.toText());
}

// The items below an item that rec_edit's entry write reaches, in order.
std::vector<CDataItem*> itemsBelow(CDataItem& item) {
  const CDataList* rows = nullptr;
  if (auto* sheet = dynamic_cast<CTankahyouData*>(&item))
    rows = &sheet->getRows();
  else if (auto* estimate = dynamic_cast<CSekisanData*>(&item))
    rows = &estimate->getLines();
  std::vector<CDataItem*> below;
  if (rows == nullptr) return below;
  for (std::size_t i = 0; i < rows->count(); ++i) {
    CDataItem* row = rows->at(i);
    CDataItem* next = nullptr;
    if (auto* line = dynamic_cast<CLineData*>(row))
      next = line->getReference();
    else if (auto* node = dynamic_cast<CSekisanNodeData*>(row))
      next = node->getSubSheet();
    if (next != nullptr) below.push_back(next);
  }
  return below;
}

// The entry write on the item and, depth first, on every item below it;
// an item reached twice (a sheet linked by two nodes) is written once.
void writeFormEntryDown(CDataItem& top, const std::string& name, const std::string& value) {
  std::vector<CDataItem*> open{&top};
  std::unordered_set<const CDataItem*> written;
  while (!open.empty()) {
    CDataItem* item = open.back();
    open.pop_back();
    if (!written.insert(item).second) continue;
    writeFormEntry(*item, name, value);
    const std::vector<CDataItem*> below = itemsBelow(*item);
    open.insert(open.end(), below.rbegin(), below.rend());
  }
}

enum class Reach { Object, Below };

void writeField(Script::CScriptCall& function, CDataObject* object, const Places& places, Reach reach) {
  HeldItem host(object, function, places.write);
  CScriptObject* held = function.held();
  const std::string value = held != nullptr ? held->getValue() : std::string();
  if (argumentCount(function, places.write) == 1) {
    const ArgumentValue label = host.run(0);
    if (label.kind != Script::kindString) raiseRuntime(function, kNotValue, places.write);
    const int id = labels().getFieldID(label.text);
    if (id == 0 || isIdentityOfEstimateItem(&host.get(), id)) return;
    host.get().setFieldText(id, value);
    return;
  }
  const ArgumentValue gui = host.run(0);
  const ArgumentValue name = host.run(1);
  if (gui.kind != Script::kindString || name.kind != Script::kindString || gui.text != "GUI")
    raiseRuntime(function, kNotValue, places.write);
  if (reach == Reach::Below)
    writeFormEntryDown(host.get(), name.text, value);
  else
    writeFormEntry(host.get(), name.text, value);
}

}  // namespace

CScriptObject* CParentFunction::call(Script::CScriptCall& c) {
  return c.replaceResult(readField(c, getParentObject(), kParent));
}
void CParentFunction::execWrite(Script::CScriptCall& c) { writeField(c, getParentObject(), kParent, Reach::Object); }

CScriptObject* CEditFunction::call(Script::CScriptCall& c) {
  return c.replaceResult(readField(c, getEditObject(), kEdit));
}
void CEditFunction::execWrite(Script::CScriptCall& c) { writeField(c, getEditObject(), kEdit, Reach::Object); }

CScriptObject* CRecEditFunction::call(Script::CScriptCall& c) {
  return c.replaceResult(readField(c, getEditObject(), kRecEdit));
}
void CRecEditFunction::execWrite(Script::CScriptCall& c) { writeField(c, getEditObject(), kRecEdit, Reach::Below); }

}  // namespace EstimateDataFunctions
