// Macro-text package: a packed text read into a package packs (or is refused
// as unpackable), and that packed text reads to the same macros and packs the
// same again. A key written as "*" and a field name reads as that field's
// label, and a name that is itself a label reads as its field: such names
// are no field's and are left out of the check.
#include "dataitems/CFieldLabelMap.h"
#include "dataitems/CScriptPackage.h"
#include "foundation/CException.h"
#include "fuzz/fuzz_support.h"

using DataConverter::CScriptPackage;

void fuzzOne(std::string_view data) {
  CScriptPackage read;
  read.unpack(std::string(data));
  static const CFieldLabelMap labels;
  for (const auto& entry : read.scripts())
    if (labels.resolve(labels.resolve("*" + entry.first)) != entry.first) return;
  std::string packed;
  try {
    packed = read.pack();
  } catch (const RunTimeException&) {
    return;  // a macro ending in half a double-byte character
  }
  CScriptPackage back;
  back.unpack(packed);
  FUZZ_CHECK(back.scripts() == read.scripts());
  FUZZ_CHECK(back.pack() == packed);
}
