/*
 * Builds the field registry once from two static tables: the included field list gives id and name
 * pairs, and a short table gives Japanese captions for a few ids. Names are indexed both ways, id
 * to name and upper-cased name to id, so lookups by name ignore ASCII case. getInstance creates
 * the shared instance lazily in a function-local slot that resetForTest empties.
 */
#include "dataitems/CFieldCaption.h"

#include <iterator>

#include "dataitems/FieldIDs.h"
#include "platform/cp932.h"

namespace {

struct FieldEntry {
  int id;
  const char* name;
};

// VT_FIELD rows turn the macro argument into a string literal; VT_FIELD_TEXT rows give the text
// directly.
const FieldEntry kFields[] = {
#define VT_FIELD(name, id) {id, #name},
#define VT_FIELD_TEXT(text, id) {id, text},
#include "dataitems/FieldList.inc"
#undef VT_FIELD
#undef VT_FIELD_TEXT
};

const FieldEntry kCaptions[] = {
    {fid::Meisyou, "名称"},       {fid::Kikaku, "規格"},        {fid::Tani, "単位名"},
    {fid::Suuryou, "数量"},       {fid::Tanka, "単価"},         {fid::Kingaku, "金額"},
    {fid::TaniSuuryou, "単位当り数量"}, {fid::RefMemo, "備考"}, {fid::Abstract, "摘要"},
    {fid::IndexCaption, "帳票番号"},
};

std::shared_ptr<CFieldCaption>& instanceSlot() {
  static std::shared_ptr<CFieldCaption> instance;
  return instance;
}

}  // namespace

CFieldCaption::CFieldCaption() {
  // Rows are added in table order, so a repeated name maps to the later id and a repeated id keeps
  // the later name.
  for (const FieldEntry& f : kFields) add(f.id, f.name);
  for (const FieldEntry& c : kCaptions) captions_[c.id] = c.name;
}

std::shared_ptr<CFieldCaption> CFieldCaption::getInstance() {
  std::shared_ptr<CFieldCaption>& slot = instanceSlot();
  if (!slot) slot = std::make_shared<CFieldCaption>();
  return slot;
}

void CFieldCaption::resetForTest() { instanceSlot().reset(); }

void CFieldCaption::add(int id, const std::string& name) {
  names_[id] = name;
  // getID upper-cases its argument the same way, so "abc" and "ABC" reach the same id.
  ids_[stx::ansistring_symbol(plat::cp932::toUpperAscii(name))] = id;
}

std::string CFieldCaption::getName(int id) const {
  auto it = names_.find(id);
  return it == names_.end() ? std::string() : it->second;
}

int CFieldCaption::getID(const std::string& name) const {
  if (name.empty()) return 0;
  // A name with no symbol yields no key and returns 0 before the map is searched.
  auto key = stx::ansistring_symbol::lookup(plat::cp932::toUpperAscii(name));
  if (!key) return 0;
  auto it = ids_.find(*key);
  return it == ids_.end() ? 0 : it->second;
}

std::string CFieldCaption::getCaption(int id) const {
  auto it = captions_.find(id);
  return it == captions_.end() ? std::string() : it->second;
}

// Reference codes and the template name map to themselves; value fields map to their script field
// and script fields one level further, so Suuryou gives SuuryouScript, which gives 217.
int CFieldCaption::getScriptField(int id) const {
  switch (id) {
    case fid::RefDBCode:
    case fid::RefGroupCode:
    case fid::RefDataCode:
    case fid::RefLocateCode:
    case fid::InitTemplateName:
      return id;
    case fid::Suuryou: return fid::SuuryouScript;
    case fid::Tanka: return fid::TankaScript;
    case fid::Kingaku: return fid::KingakuScript;
    case fid::TaniSuuryou: return fid::TaniSuuryouScript;
    case fid::Rate: return fid::RateScript;
    // 216 and 217 are macro fields with no registered name.
    case fid::SuuryouScript: return 217;
    case fid::TankaScript: return fid::TankaScriptScript;
    case fid::KingakuScript: return fid::KingakuScriptScript;
    case fid::TaniSuuryouScript: return fid::TaniSuuryouScriptScript;
    case fid::RateScript: return fid::RateScriptScript;
    case fid::BkupTanka: return 216;
    default: return 0;
  }
}

void initializeFieldRegistry() {}
void finalizeFieldRegistry() {}
