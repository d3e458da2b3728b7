#pragma once
// Whether a macro may write a field of an item: the data functions that
// write cells ask before every write. The job mode ("$JobMode") and the
// active split are read afresh at every call.
#include <string>

// kindCode: the item's Attribute code ("SD" ...); fieldLabel: a sheet column
// label, a field name or a "*" form, judged by the field a cell write through
// it reaches (CFieldLabelMap::getReachedFieldID). Job mode "N" writes
// everything; modes "M" and "J" refuse Tanka of "SD" items; outside split 1
// only the split fields are writable.
bool isFieldWritable(const std::string& kindCode, const std::string& fieldLabel);
