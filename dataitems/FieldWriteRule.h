#pragma once
// Whether a macro may write a field of an item: the data functions that
// write cells ask before every write. The job mode ("$JobMode") and the
// active split are read afresh at every call.
#include <string>

// kindCode: the item's Attribute code ("SD" ...); fieldLabel: a sheet column
// label or a field name. Job mode "N" writes everything; modes "M" and "J"
// refuse Tanka of "SD" items; outside split 1 only the split fields are
// writable.
bool isFieldWritable(const std::string& kindCode, const std::string& fieldLabel);
