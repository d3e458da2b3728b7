#pragma once
// The rounding holder lives in the foundation, where the macro language's
// rounding functions reach it too.
#include "foundation/CRoundDecorator.h"
