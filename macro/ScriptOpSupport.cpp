/*
 * Stores an integer in a result as the text ops::integerText makes of it.
 */
#include "macro/private/ScriptOpSupport.h"

#include "macro/ops/ScriptNumeric.h"

namespace Script::detail {

void writeInteger(CScriptObject& result, std::int64_t value) { result.setValue(ops::integerText(value)); }

}  // namespace Script::detail
