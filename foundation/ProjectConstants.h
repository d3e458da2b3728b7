#pragma once
// Constants chosen once for the whole program: the alphabets and keys of
// the text scrambler and of the password cipher. Stored files depend on
// them, so they never change.

namespace ProjectConstants {

// ---- Text scrambler ----
// (filled in with the scrambler)

// ---- Password cipher ----
// (filled in with the cipher)

}  // namespace ProjectConstants
