#pragma once
// Walks of one kind over items that hold items, where a walk meets an item
// walked its own way, of another class: a unit-price sheet below an
// estimate sheet through a breakdown line, or an estimate sheet below a
// unit-price sheet. Each class walks its own levels by a list of its own;
// started inside one another they would still take some stack per change
// of class, and a chain that changes class level by level would run the
// stack out. So the walk under way on the thread takes the other item's
// walk over as work of its own, run after its own: however the chain
// alternates, the walks take the stack of one. An item is walked once per
// outermost walk (a chain that loops back ends; the walks of these kinds
// give the same result however often an item is walked).
#include "dataitems/CDataItem.h"

namespace item_walks {

enum class Kind : unsigned { Clear, StateText };

// Runs body(item) as the outermost walk of the kind on this thread, then
// the walks it handed over; inside a walk of the kind under way, hands
// this one over to it. What body raises ends the whole walk and reaches the
// outermost caller.
void run(Kind kind, CDataItem& item, void (*body)(CDataItem&));

}  // namespace item_walks
