/*
 * Builds the rows, sheets and lines the accessor tests feed to their modules, and aims an accessor
 * at them. One Keys value holds the group codes L, M and S and the data code. It can be written
 * into a row's or sheet's key fields, a line's reference fields, or the accessor's settings. A
 * test that uses the same Keys for a row and for the aim or line makes the read find that row.
 */
#pragma once
// Records and sheets for the accessor tests.
#include <cstdint>
#include <memory>
#include <string>

#include "Src/DBModuleV2/CDBAccess.h"
#include "dataitems/CLineData.h"
#include "dataitems/CStdData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/FieldIDs.h"

namespace accessor_test {

struct Keys {
  std::string l, m, s, d;
};

// Works for any item type whose setFieldText takes a field id and a string.
template <class Item>
void setKeys(Item& item, const Keys& k) {
  item.setFieldText(fid::GroupCodeL, k.l);
  item.setFieldText(fid::GroupCodeM, k.m);
  item.setFieldText(fid::GroupCodeS, k.s);
  item.setFieldText(fid::DataCode, k.d);
}

// The accessor aimed at the "Datas" item of the attribute and keys.
inline void aimAt(VantrelDBModuleV2::CDBAccess& a, const std::string& attribute, const Keys& k) {
  a.setAttribute(attribute);
  a.setTableName("Datas");
  a.setGroupCodeL(k.l);
  a.setGroupCodeM(k.m);
  a.setGroupCodeS(k.s);
  a.setDataCode(k.d);
}

inline std::unique_ptr<CStdData> record(std::uint8_t dataType, const std::string& attribute, const Keys& k,
                                        const std::string& meisyou) {
  auto r = std::make_unique<CStdData>(dataType);
  setKeys(*r, k);
  r->setFieldText(fid::Attribute, attribute);
  r->setFieldText(fid::Meisyou, meisyou);
  return r;
}

inline std::unique_ptr<CTankahyouData> sheet(const Keys& k, const std::string& meisyou) {
  auto s = std::make_unique<CTankahyouData>();
  setKeys(*s, k);
  s->setFieldText(fid::Attribute, "ST");
  s->setFieldText(fid::Meisyou, meisyou);
  return s;
}

// A breakdown line referring to the item of those codes.
inline std::shared_ptr<CLineData> line(const std::string& attribute, const std::string& refProductID, const Keys& ref,
                                       const std::string& meisyou = "明細") {
  // Shared, so a test can keep a handle and compare it with the row the sheet holds after the
  // read.
  auto l = std::make_shared<CLineData>();
  l->setFieldText(fid::Attribute, attribute);
  l->setFieldText(fid::RefProductID, refProductID);
  l->setFieldText(fid::RefGroupCodeL, ref.l);
  l->setFieldText(fid::RefGroupCodeM, ref.m);
  l->setFieldText(fid::RefGroupCodeS, ref.s);
  l->setFieldText(fid::RefDataCode, ref.d);
  l->setFieldText(fid::Meisyou, meisyou);
  return l;
}

}  // namespace accessor_test
