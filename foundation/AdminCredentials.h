#pragma once
// The database administrator password used for every login and as the
// fallback of an empty PassWord setting. Nothing of it is compiled into the
// program as plain text, and it must never be logged or shown.
//
// Sources, first one that gives a non-empty value wins:
//   1. the environment variable VANTREL_ADMIN_PASSWORD (UTF-8);
//   2. the first line of $XDG_CONFIG_HOME/vantrel/admin-password (or
//      ~/.config/vantrel/admin-password); the file must belong to the user and
//      grant no permissions to group or others, else plat::EInOutError;
//   3. the product's factory default.
#include <string>

namespace AdminCredentials {

inline constexpr const char* kEnvironmentVariable = "VANTREL_ADMIN_PASSWORD";

std::string adminPassword();

// Where the password file is looked for (CP932 path); empty when neither
// XDG_CONFIG_HOME nor HOME is set.
std::string passwordFilePath();

}  // namespace AdminCredentials
