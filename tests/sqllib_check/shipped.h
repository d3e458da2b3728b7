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

// What the table modules ask for: each kind's Property, the Tankahyou sheet
// lines and the field database.
inline const std::vector<std::string>& tableStatements() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const char* kind : {"KisoTanka", "KoujiKousyu", "Tankahyou", "Syokeihi", "Report", "SekouPackage"})
      for (const char* verb : {"Insert", "Delete", "Select"}) n.push_back(std::string(verb) + kind + "DBProperty");
    for (const char* s : {"AppendTankahyouDBSheets", "InsertTankahyouDBSheets", "ModifyTankahyouDBSheets",
                          "ModifyTankahyouDBSheetsWithoutRowIndex", "DeleteTankahyouDBSheets",
                          "SelectTankahyouDBSheetsSingle", "SelectTankahyouDBSheetsMulti",
                          "SelectTankahyouDBSheetsAll", "InsertFieldDB", "DeleteFieldDB", "SelectFieldDB"})
      n.push_back(s);
    return n;
  }();
  return names;
}

}  // namespace vt_shipped
