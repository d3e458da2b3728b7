#pragma once
// Constants chosen once for the whole program: the alphabets and keys of
// the text scrambler and of the password cipher. Stored files depend on
// them, so they never change.

namespace ProjectConstants {

// ---- Text scrambler ----
// (filled in with the scrambler)

// ---- Password cipher ----
// Order of the 36 characters the password cipher shifts through: every digit
// and lower-case ASCII letter exactly once. Stored PassWord values only
// decipher with the order that enciphered them.
inline constexpr char kCipherAlphabet[] = "qcsiokr86u4efhytv52pbd13jxzm70awn9gl";
// Factory default of the database administrator password, kept only in its
// enciphered form (the same text a new configuration stores as PassWord).
inline constexpr char kAdminPasswordSealed[] = "esrt0z1109";

}  // namespace ProjectConstants
