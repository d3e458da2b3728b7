#pragma once
// Constants chosen once for the whole program: the alphabets and keys of
// the text scrambler and of the password cipher. Stored files depend on
// them, so they never change.

namespace ProjectConstants {

// ---- Text scrambler ----
// Scrambled files (kit identity, manifests, the database-list cache) are
// readable only with these exact values.
// Entry j stands for the key digit of hexadecimal value j (16 distinct bytes).
inline constexpr char kScramblerTransTable[] = "Rk3$Wm8!Tz5%Hq1&";
// Leads every working key, so even the empty key scrambles.
inline constexpr char kScramblerKeyPrefix[] = "KtWp";
// Entry j stands for the hexadecimal digit j in scrambled text (16 distinct
// letters and digits, case-sensitive).
inline constexpr char kScramblerAlphabet[] = "hR7cQm2ZtK9wLa4X";
// Callers' keys (hexadecimal digits).
inline constexpr char kKitInformationKey[] = "302516";  // "Information.file", manifests
inline constexpr char kFileListCacheKey[] = "40817";    // database-list cache lines

// ---- Password cipher ----
// Order of the 36 characters the password cipher shifts through: every digit
// and lower-case ASCII letter exactly once. Stored PassWord values only
// decipher with the order that enciphered them.
inline constexpr char kCipherAlphabet[] = "qcsiokr86u4efhytv52pbd13jxzm70awn9gl";
// Factory default of the database administrator password, kept only in its
// enciphered form (the same text a new configuration stores as PassWord).
inline constexpr char kAdminPasswordSealed[] = "esrt0z1109";

}  // namespace ProjectConstants
