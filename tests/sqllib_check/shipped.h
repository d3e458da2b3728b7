#pragma once
// What the tool ships under resources/: the statement library and one
// reference schema per database kind.
#include <string>
#include <vector>

namespace vt_shipped {

inline std::string resourcesDir() { return VT_RESOURCES_DIR; }
inline std::string libraryFolder() { return resourcesDir() + "/Resources/SQLLib"; }

struct Kind {
  const char* script;  // resources/ddl/<script>.sql
  const char* word;    // the kind word in statement names, upper case
};

// Statement names without one of these words serve every kind.
inline const std::vector<Kind>& kinds() {
  static const std::vector<Kind> k = {
      {"SekouPackage", "SEKOUPACKAGE"}, {"KisoTanka", "KISOTANKA"}, {"KoujiKousyu", "KOUJIKOUSYU"},
      {"Tankahyou", "TANKAHYOU"},       {"Syokeihi", "SYOKEIHI"},   {"Report", "REPORT"},
      {"FieldDB", "FIELDDB"},
  };
  return k;
}

inline constexpr const char* kSystemTableStatements[] = {
    "AppendSysInformation",    "InsertSysInformation", "DeleteSysInformation",
    "SelectSysInformation",    "InsertPatchHistory",   "ModifyPatchHistory",
    "DeletePatchHistory",      "SelectPatchHistorySingle", "SelectPatchHistory",
};

}  // namespace vt_shipped
