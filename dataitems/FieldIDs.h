#pragma once
// Field ids by registered name, for code that names a field it binds. They
// come from the same list as the registry's entries (FieldList.inc), so a
// name and its id cannot drift apart; ids whose name is no identifier
// ("$TableLoop", "$VariableCap", "$Variable") have no constant.

namespace fid {

#define VT_FIELD(name, id) inline constexpr int name = id;
#define VT_FIELD_TEXT(text, id)
#include "dataitems/FieldList.inc"
#undef VT_FIELD
#undef VT_FIELD_TEXT

}  // namespace fid
