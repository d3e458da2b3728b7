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
// (filled in with the cipher)

}  // namespace ProjectConstants
