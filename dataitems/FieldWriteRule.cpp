#include "dataitems/FieldWriteRule.h"

#include "dataitems/CFieldCaption.h"
#include "dataitems/CFieldLabelMap.h"
#include "dataitems/CSekisanSplitItemList.h"
#include "dataitems/ItemState.h"
#include "macro/CScriptVariables.h"

bool isFieldWritable(const std::string& kindCode, const std::string& fieldLabel) {
  static const CSekisanSplitItemList splitItems;
  static const CFieldLabelMap labels;
  const std::string field = labels.resolve(fieldLabel);
  const std::string mode = Script::getTrimmedSystemVariable("$JobMode");
  if (mode == "N") return true;
  if ((mode == "M" || mode == "J") && kindCode == "SD" && field == "Tanka") return false;
  if (getActiveSplit() != 1 && !splitItems.contains(CFieldCaption::getInstance()->getID(field))) return false;
  return true;
}
