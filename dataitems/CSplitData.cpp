#include "dataitems/CSplitData.h"

#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"

namespace {

const char kCalcEnabled[] = "CalcEnabled";

// Cells that identify an item or place a block in its list: a merge into a
// block never takes them from the source.
bool isIdentityField(int id) {
  return id == fid::TanaLCode || id == fid::TanaSCode || id == fid::DataCode || id == fid::Hash ||
         id == fid::Split;
}

}  // namespace

CSplitData::CSplitData() {
  // Not through the virtual call: a class derived from this one is not
  // built yet.
  CSplitData::setDefaultValues();
  setCalcEnabled(true);
}

CSplitData::~CSplitData() { clearAtoms(); }

CSplitData* CSplitData::cloneImpl() const { return new CSplitData(*this); }

void CSplitData::mergeItem(const CDataItem& other) {
  if (&other == this) return;
  CForceEdit force;
  setText(other.getText());
  setAmountRounding(other.getAmountRounding());
  setQuantityRounding(other.getQuantityRounding());
  other.forEachAtom([&](const CDataAtom& cell) {
    if (!isIdentityField(cell.getID())) putAtom(&cell);
  });
}

void CSplitData::setDefaultValues() {
  setFieldText(fid::ExtFlag, "0");
  setFieldText(fid::UserExtFlag, "0");
}

bool CSplitData::isCalcEnabled() const {
  if (isCalcEnabledForced()) return true;
  CExtDatas& work = getExtDatas();
  work.setText(getFieldText(fid::Datas));
  return work.getValue(kCalcEnabled) != "false";
}

void CSplitData::setCalcEnabled(bool on) {
  CExtDatas& work = getExtDatas();
  work.setText(getFieldText(fid::Datas));
  work.setValue(kCalcEnabled, on ? "" : "false");
  setFieldText(fid::Datas, work.getText());
}

void CSplitData::applyBackupPrice() {
  if (isCalcEnabled()) setFieldText(fid::Tanka, getFieldText(fid::BkupTanka));
}
