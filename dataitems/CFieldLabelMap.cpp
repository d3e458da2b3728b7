/*
 * Builds a two-way map from the label table in one std::map: each label maps to its field name and
 * "*" + field name maps back to the label. resolve translates through it, and the id lookups pass
 * resolved text on to the field registry.
 */
#include "dataitems/CFieldLabelMap.h"

#include "dataitems/CFieldCaption.h"

namespace {

struct LabelRow {
  const char* label;
  const char* field;
};

const LabelRow kLabels[] = {
    {"0A", "DBCode"},     {"0B", "GroupCode"},   {"0C", "DataCode"},      {"0D", "LocateCode"},
    {"0E", "ProductID"},  {"0F", "AuthorityCode"}, {"0G", "OtherCode1"},  {"0H", "OtherCode2"},
    {"1A", "RefDBCode"},  {"1B", "RefGroupCode"}, {"1C", "RefDataCode"},  {"A", "Meisyou"},
    {"B", "Kikaku"},      {"C", "Tani"},          {"D", "Suuryou"},       {"E", "Tanka"},
    {"F", "Kingaku"},     {"G", "TaniSuuryou"},   {"H", "Rate"},          {"I", "Memo"},
    {"J", "RefMemo"},     {"K", "Abstract"},      {"L", "UpdateDate"},    {"M", "RowIndex"},
    {"N", "Name"},        {"O", "GroupName"},     {"P", "Attribute"},     {"Q", "Material"},
    {"R", "MarketFlag"},  {"S", "SpFlag"},        {"T", "DataType"},      {"U", "ExtFlag"},
    {"&", "RefScript"},   {"xEL", "LTanka"},      {"xEB", "BkupTanka"},   {"xP", "Percentage"},
};

}  // namespace

CFieldLabelMap::CFieldLabelMap() {
  for (const LabelRow& r : kLabels) {
    // No label starts with "*", so the two kinds of key never collide.
    map_.emplace(r.label, r.field);  // an existing key is kept
    map_.emplace(std::string("*") + r.field, r.label);
  }
}

std::string CFieldLabelMap::resolve(const std::string& text) const {
  if (text.empty()) return text;
  auto it = map_.find(text);
  if (it != map_.end()) return it->second;
  // An unknown starred text such as "*Foo" just loses the star and comes back as "Foo".
  if (text[0] == '*') return text.substr(1);
  return text;
}

// A single resolve: "0C" gives DataCode's id, while "*DataCode" gives "0C", found only if the
// registry has a field by that name.
int CFieldLabelMap::getFieldID(const std::string& text) const {
  return CFieldCaption::getInstance()->getID(resolve(text));
}

// The first resolve is here, the second inside getFieldID.
int CFieldLabelMap::getReachedFieldID(const std::string& text) const { return getFieldID(resolve(text)); }
