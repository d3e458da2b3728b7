#include "dataitems/FieldWriteRule.h"

#include "dataitems/CFieldLabelMap.h"
#include "dataitems/CSekisanSplitItemList.h"
#include "dataitems/FieldIDs.h"
#include "dataitems/ItemState.h"
#include "macro/CScriptVariables.h"

bool isFieldWritable(const std::string& kindCode, const std::string& fieldLabel) {
  static const CSekisanSplitItemList splitItems;
  static const CFieldLabelMap labels;
  // The field the write reaches, not the label's first meaning: "*Tanka" is
  // Tanka as "E" is.
  const int field = labels.getReachedFieldID(fieldLabel);
  const std::string mode = Script::getTrimmedSystemVariable("$JobMode");
  if (mode == "N") return true;
  if ((mode == "M" || mode == "J") && kindCode == "SD" && field == fid::Tanka) return false;
  if (getActiveSplit() != 1 && !splitItems.contains(field)) return false;
  return true;
}
