/*
 * Holds, as static lists, what the kind table suites check: operations() gives one Op per
 * operation case of each data table module, bindings() one Binding per table, and
 * familyStatements() the statement names of the family's shared tables. Op and Binding rows use
 * the same kind and table spellings, and every table in operations() has exactly one Binding,
 * which is where a Src::Params row finds the names it binds. operations() and bindings() build
 * their vectors once, on the first call, and return that same object afterwards;
 * familyStatements() builds a new list on each call. versionsOf and libraryVersions give the
 * library versions to run against.
 */
#pragma once
// The operation list of every data table module of the kit database kinds:
// which statement each operation runs, whether it first opens the module's
// database (openDB with its DB code), and where its parameters come from.
// The statement names are the contract with the shipped library; the suites
// check the library against this list and the modules against the library.
#include <string>
#include <vector>

namespace vt_kind_tables {

// Where an operation's parameters come from.
enum class Src {
  // Every None row leaves fields empty. Each row with empty fields is either None or Params.
  None,     // no parameters
  // Params rows leave fields empty: the names to bind are the params of the Binding with the same
  // kind and table, in that order. Every append and modify row uses it; for example KisoTanka
  // Locate append binds LocateCode LocateName UsingCount RowIndex.
  Params,   // setParams (item): the table's binding list, right-trimmed
  // Differs from Trimmed only in trimming: a code "01  " is bound as "01  " here. Every exist row
  // uses it, and among the delete rows only SekouPackage Parameters does.
  Item,     // the listed fields of the item, as they are
  // Every delete row except SekouPackage Parameters uses it; a code "01  " is bound as "01".
  Trimmed,  // the listed fields of the item, right-trimmed
  // The values come from the module's properties, not from a passed item. Used by many multi,
  // single and bySQL rows; for example KisoTanka Datas multi takes GroupCodeL GroupCodeM
  // GroupCodeS LocateCode from the properties.
  Props,    // the module's key properties of the listed fields
  // Only the copy rows that name a statement use it, each with kCopyParams as fields; the
  // SekouPackage copy rows have no statement and use None.
  ByName,   // the copy statement: source and destination keys by name
};

// One case of one module operation. A table has several rows for one operation when the case
// changes the statement or the source, e.g. three exist TreeLevel rows for KisoTanka Groups. It is
// an aggregate with no default member values, so each entry in operations() gives all seven
// members in declaration order.
struct Op {
  // Spelled exactly as it appears inside the statement names, e.g. KoujiKousyu in
  // AppendKoujiKousyuDBDatasByGroupL.
  const char* kind;       // kind word and reference schema: "KisoTanka", ...
  // Shared by all rows of one module and not unique on its own: Groups, Datas and Sheets each
  // occur under several kinds.
  const char* table;      // the module's table and registration name
  // Words in parentheses note something the row itself shows: the Report row "single (runs multi)"
  // names SelectReportDBDatasMulti, and "append TreeLevel other (RowIndex := 1)" names the Insert
  // statement rather than an Append one.
  const char* op;         // operation and the case it covers
  // Empty in every bySQL row and in the three SekouPackage copy rows. Several rows can share one
  // statement under different op labels, e.g. KisoTanka Tanka multi and all (runs multi) both name
  // SelectKisoTankaDBTankaMulti with the same fields.
  const char* statement;  // "" for the caller's text (selectBySQL) or the literal copy select
  // Set per row, not per operation name. Every multi and single row is true, and every append,
  // modify, delete and copy row is false. Exist rows are true only for KisoTanka Groups, and bySQL
  // rows only for Tankahyou Datas and SekouPackage Datas; all rows differ between tables.
  bool opensDB;
  // Chosen per row, so two rows on one statement can bind differently: KisoTanka Groups exist
  // TreeLevel 1 takes the item's fields (Item), while multi TreeLevel 1 takes properties (Props),
  // both on SelectKisoTankaDBGroupsByGroupL.
  Src src;
  // Empty for Params and None rows. Otherwise the names come in the order written; for example the
  // delete, exist and single rows of KisoTanka Tanka list the same five keys, GroupCodeL through
  // LocateCode, while its multi row drops LocateCode.
  const char* fields;     // registry names, blank-separated
};

// Library versions the suites run a kind on: 2.01 is the KisoTanka
// database whose Tanka table has RefMemo.
inline std::vector<std::string> versionsOf(const std::string& kind) {
  // The comparison is exact and case sensitive, so any other spelling falls through to the next
  // line.
  if (kind == "KisoTanka") return {"2.00", "2.01"};
  // Every other string, including an empty one and kinds that have no Op rows, gets 2.00 alone.
  return {"2.00"};
}

// Library versions a connection of any kind can select: a database whose
// DBVersion reads 2.01 selects it too.
inline std::vector<std::string> libraryVersions() { return {"2.00", "2.01"}; }

// The statements of the family's own tables (system information, patch
// history, Property, the Tankahyou Sheets model, the field database), by
// kind; the completeness check finds them beside the data tables'.
struct FamilyStatement {
  // One of the seven kinds the loops below use; FieldDB is among them although no Op row has that
  // kind.
  const char* kind;
  // A std::string, not a pointer like kind, because the Property names are built by concatenation
  // at run time and the entry must own that text.
  std::string statement;
};

// Entries come in a fixed order: nine system information and patch history names for each of seven
// kinds (63), three Property names for six kinds (18), eight Tankahyou Sheets names and three
// FieldDB names, 92 in all. A name repeats only under different kinds and never twice within one
// kind, so each kind and statement pair occurs once.
inline std::vector<FamilyStatement> familyStatements() {
  std::vector<FamilyStatement> list;
  // FieldDB is included here, so all seven kinds get the same nine system information and patch
  // history names; the statement text alone repeats across kinds.
  for (const char* kind : {"KisoTanka", "KoujiKousyu", "Tankahyou", "Syokeihi", "Report", "SekouPackage", "FieldDB"}) {
    // The first four are system information names, the last five patch history;
    // SelectPatchHistorySingle and SelectPatchHistory are separate entries.
    for (const char* s : {"AppendSysInformation", "InsertSysInformation", "DeleteSysInformation", "SelectSysInformation",
                          "InsertPatchHistory", "ModifyPatchHistory", "DeletePatchHistory", "SelectPatchHistorySingle",
                          "SelectPatchHistory"}) {
      // The literal converts to std::string for the statement; kind stays a pointer to a literal
      // with static storage.
      list.push_back({kind, s});
    }
  }
  // Six kinds: FieldDB is left out and gets no Property names, only its own three below.
  for (const char* kind : {"KisoTanka", "KoujiKousyu", "Tankahyou", "Syokeihi", "Report", "SekouPackage"}) {
    // The name is verb, kind and DBProperty joined, e.g. Insert and KisoTanka give
    // InsertKisoTankaDBProperty.
    for (const char* verb : {"Insert", "Delete", "Select"}) list.push_back({kind, std::string(verb) + kind + "DBProperty"});
  }
  // Only Tankahyou has Sheets statements among the family's; no Op row has a Tankahyou Sheets
  // table, so these names exist only in this list.
  for (const char* s : {"AppendTankahyouDBSheets", "InsertTankahyouDBSheets", "ModifyTankahyouDBSheetsWithoutRowIndex",
                        "ModifyTankahyouDBSheets", "DeleteTankahyouDBSheets", "SelectTankahyouDBSheetsSingle",
                        "SelectTankahyouDBSheetsMulti", "SelectTankahyouDBSheetsAll"}) {
    // Under Tankahyou, so that kind ends up with twenty family statements: nine shared, three
    // Property and these eight.
    list.push_back({"Tankahyou", s});
  }
  // FieldDB's own three, named after the kind itself rather than after a table.
  for (const char* s : {"InsertFieldDB", "DeleteFieldDB", "SelectFieldDB"}) list.push_back({"FieldDB", s});
  // Returned by value, so each call yields an independent vector of 92 entries.
  return list;
}

// The seven copy parameter names: S_ on the three source group codes, D_ on the three destination
// group codes, plus D_RowIndex. Being inline constexpr, it has one definition shared by every
// source that includes the header. Every ByName row uses it as fields, so a change here changes
// all three copy rows at once.
inline constexpr const char* kCopyParams =
    "S_GroupCodeL S_GroupCodeM S_GroupCodeS D_GroupCodeL D_GroupCodeM D_GroupCodeS D_RowIndex";

// clang-format off
inline const std::vector<Op>& operations() {
  // Built once on the first call and kept for the program's life, so the returned reference stays
  // valid; the language makes that first initialization thread-safe. Each table lists its
  // operations in one order: append, modify, delete, exist, multi, all, single, bySQL, then copy
  // where it has one. Group type tables have one Append statement per TreeLevel 1 to 3, and
  // TreeLevel other goes to the Insert statement; in the other tables with RowIndex cases, append
  // with RowIndex blank names an Append statement and RowIndex set an Insert one, and modify with
  // RowIndex blank names a WithoutRowIndex statement.
  static const std::vector<Op> ops = {
    // ---- KisoTanka Groups (group type)
    {"KisoTanka", "Groups", "append TreeLevel 1",   "AppendKisoTankaDBGroupsByGroupL", false, Src::Params, ""},
    {"KisoTanka", "Groups", "append TreeLevel 2",   "AppendKisoTankaDBGroupsByGroupM", false, Src::Params, ""},
    {"KisoTanka", "Groups", "append TreeLevel 3",   "AppendKisoTankaDBGroupsByGroupS", false, Src::Params, ""},
    {"KisoTanka", "Groups", "append TreeLevel other (RowIndex := 1)", "InsertKisoTankaDBGroups", false, Src::Params, ""},
    {"KisoTanka", "Groups", "append RowIndex set",  "InsertKisoTankaDBGroups", false, Src::Params, ""},
    {"KisoTanka", "Groups", "modify RowIndex blank", "ModifyKisoTankaDBGroupsWithoutRowIndex", false, Src::Params, ""},
    {"KisoTanka", "Groups", "modify RowIndex set",  "ModifyKisoTankaDBGroups", false, Src::Params, ""},
    {"KisoTanka", "Groups", "delete",               "DeleteKisoTankaDBGroups", false, Src::Trimmed, "GroupCodeL GroupCodeM GroupCodeS"},
    {"KisoTanka", "Groups", "exist TreeLevel 1",    "SelectKisoTankaDBGroupsByGroupL", true, Src::Item, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"KisoTanka", "Groups", "exist TreeLevel 2",    "SelectKisoTankaDBGroupsByGroupM", true, Src::Item, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"KisoTanka", "Groups", "exist TreeLevel other", "SelectKisoTankaDBGroupsByGroupS", true, Src::Item, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"KisoTanka", "Groups", "multi TreeLevel 1",    "SelectKisoTankaDBGroupsByGroupL", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"KisoTanka", "Groups", "multi TreeLevel 2",    "SelectKisoTankaDBGroupsByGroupM", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"KisoTanka", "Groups", "multi TreeLevel other", "SelectKisoTankaDBGroupsByGroupS", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"KisoTanka", "Groups", "all",                  "SelectKisoTankaDBGroups", true, Src::None, ""},
    {"KisoTanka", "Groups", "single",               "SelectKisoTankaDBGroupsSingle", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"KisoTanka", "Groups", "bySQL",                "", false, Src::Props, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"KisoTanka", "Groups", "copy",                 "CopyKisoTankaGroups", false, Src::ByName, kCopyParams},
    // ---- KisoTanka Datas (full type; companion hooks pass through)
    {"KisoTanka", "Datas", "append RowIndex blank", "AppendKisoTankaDBDatas", false, Src::Params, ""},
    {"KisoTanka", "Datas", "append RowIndex set",   "InsertKisoTankaDBDatas", false, Src::Params, ""},
    {"KisoTanka", "Datas", "modify RowIndex blank", "ModifyKisoTankaDBDatasWithoutRowIndex", false, Src::Params, ""},
    {"KisoTanka", "Datas", "modify RowIndex set",   "ModifyKisoTankaDBDatas", false, Src::Params, ""},
    {"KisoTanka", "Datas", "delete",                "DeleteKisoTankaDBDatas", false, Src::Trimmed, "GroupCodeL GroupCodeM GroupCodeS DataCode"},
    {"KisoTanka", "Datas", "exist",                 "SelectKisoTankaDBDatasSingle", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS DataCode LocateCode"},
    {"KisoTanka", "Datas", "multi",                 "SelectKisoTankaDBDatasMulti", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS LocateCode"},
    {"KisoTanka", "Datas", "all",                   "SelectKisoTankaDBDatasAll", true, Src::None, ""},
    {"KisoTanka", "Datas", "single",                "SelectKisoTankaDBDatasSingle", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS DataCode LocateCode"},
    {"KisoTanka", "Datas", "bySQL",                 "", false, Src::None, ""},
    // ---- KisoTanka Tanka (Insert and Modify only)
    {"KisoTanka", "Tanka", "append",                "InsertKisoTankaDBTanka", false, Src::Params, ""},
    {"KisoTanka", "Tanka", "modify",                "ModifyKisoTankaDBTanka", false, Src::Params, ""},
    {"KisoTanka", "Tanka", "delete",                "DeleteKisoTankaDBTanka", false, Src::Trimmed, "GroupCodeL GroupCodeM GroupCodeS DataCode LocateCode"},
    {"KisoTanka", "Tanka", "exist",                 "SelectKisoTankaDBTankaSingle", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS DataCode LocateCode"},
    {"KisoTanka", "Tanka", "multi",                 "SelectKisoTankaDBTankaMulti", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS DataCode"},
    {"KisoTanka", "Tanka", "all (runs multi)",      "SelectKisoTankaDBTankaMulti", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS DataCode"},
    {"KisoTanka", "Tanka", "single",                "SelectKisoTankaDBTankaSingle", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS DataCode LocateCode"},
    {"KisoTanka", "Tanka", "bySQL",                 "", false, Src::Props, "GroupCodeL GroupCodeM GroupCodeS DataCode LocateCode"},
    // ---- KisoTanka Locate
    {"KisoTanka", "Locate", "append RowIndex blank", "AppendKisoTankaDBLocate", false, Src::Params, ""},
    {"KisoTanka", "Locate", "append RowIndex set",  "InsertKisoTankaDBLocate", false, Src::Params, ""},
    {"KisoTanka", "Locate", "modify RowIndex blank", "ModifyKisoTankaDBLocateWithoutRowIndex", false, Src::Params, ""},
    {"KisoTanka", "Locate", "modify RowIndex set",  "ModifyKisoTankaDBLocate", false, Src::Params, ""},
    {"KisoTanka", "Locate", "delete",               "DeleteKisoTankaDBLocate", false, Src::Trimmed, "LocateCode"},
    {"KisoTanka", "Locate", "exist",                "SelectKisoTankaDBLocateSingle", false, Src::Item, "LocateCode"},
    {"KisoTanka", "Locate", "multi",                "SelectKisoTankaDBLocateMulti", true, Src::None, ""},
    {"KisoTanka", "Locate", "all (runs multi)",     "SelectKisoTankaDBLocateMulti", true, Src::None, ""},
    {"KisoTanka", "Locate", "single",               "SelectKisoTankaDBLocateSingle", true, Src::Props, "LocateCode"},
    {"KisoTanka", "Locate", "bySQL",                "", false, Src::Props, "LocateCode"},

    // ---- KoujiKousyu Datas (group type; DataCode made from the group codes)
    {"KoujiKousyu", "Datas", "append TreeLevel 1",  "AppendKoujiKousyuDBDatasByGroupL", false, Src::Params, ""},
    {"KoujiKousyu", "Datas", "append TreeLevel 2",  "AppendKoujiKousyuDBDatasByGroupM", false, Src::Params, ""},
    {"KoujiKousyu", "Datas", "append TreeLevel 3",  "AppendKoujiKousyuDBDatasByGroupS", false, Src::Params, ""},
    {"KoujiKousyu", "Datas", "append TreeLevel other (RowIndex := 1)", "InsertKoujiKousyuDBDatas", false, Src::Params, ""},
    {"KoujiKousyu", "Datas", "append RowIndex set", "InsertKoujiKousyuDBDatas", false, Src::Params, ""},
    {"KoujiKousyu", "Datas", "modify RowIndex blank", "ModifyKoujiKousyuDBDatasWithoutRowIndex", false, Src::Params, ""},
    {"KoujiKousyu", "Datas", "modify RowIndex set", "ModifyKoujiKousyuDBDatas", false, Src::Params, ""},
    {"KoujiKousyu", "Datas", "delete",              "DeleteKoujiKousyuDBDatas", false, Src::Trimmed, "GroupCodeL GroupCodeM GroupCodeS"},
    {"KoujiKousyu", "Datas", "exist TreeLevel 1",   "SelectKoujiKousyuDBDatasByGroupL", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"KoujiKousyu", "Datas", "exist TreeLevel 2",   "SelectKoujiKousyuDBDatasByGroupM", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"KoujiKousyu", "Datas", "exist TreeLevel other", "SelectKoujiKousyuDBDatasByGroupS", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"KoujiKousyu", "Datas", "multi TreeLevel 1",   "SelectKoujiKousyuDBDatasByGroupL", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"KoujiKousyu", "Datas", "multi TreeLevel 2",   "SelectKoujiKousyuDBDatasByGroupM", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"KoujiKousyu", "Datas", "multi TreeLevel other", "SelectKoujiKousyuDBDatasByGroupS", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"KoujiKousyu", "Datas", "all",                 "SelectKoujiKousyuDBDatas", false, Src::None, ""},
    {"KoujiKousyu", "Datas", "single",              "SelectKoujiKousyuDBDatasSingle", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"KoujiKousyu", "Datas", "bySQL",               "", false, Src::None, ""},
    {"KoujiKousyu", "Datas", "copy",                "CopyKoujiKousyuDatas", false, Src::ByName, kCopyParams},

    // ---- Report Datas (full type; single runs multi)
    {"Report", "Datas", "append RowIndex blank",    "AppendReportDBDatas", false, Src::Params, ""},
    {"Report", "Datas", "append RowIndex set",      "InsertReportDBDatas", false, Src::Params, ""},
    {"Report", "Datas", "modify RowIndex blank",    "ModifyReportDBDatasWithoutRowIndex", false, Src::Params, ""},
    {"Report", "Datas", "modify RowIndex set",      "ModifyReportDBDatas", false, Src::Params, ""},
    {"Report", "Datas", "delete",                   "DeleteReportDBDatas", false, Src::Trimmed, "DataCode"},
    {"Report", "Datas", "exist",                    "SelectReportDBDatasSingle", false, Src::Item, "DataCode"},
    {"Report", "Datas", "multi",                    "SelectReportDBDatasMulti", true, Src::None, ""},
    {"Report", "Datas", "all",                      "SelectReportDBDatasAll", true, Src::None, ""},
    {"Report", "Datas", "single (runs multi)",      "SelectReportDBDatasMulti", true, Src::None, ""},
    {"Report", "Datas", "bySQL",                    "", false, Src::Props, "DataCode"},

    // ---- Syokeihi Sheets (full type, packing; keyed by Hash; single runs multi)
    {"Syokeihi", "Sheets", "append RowIndex blank", "AppendSyokeihiDBSheets", false, Src::Params, ""},
    {"Syokeihi", "Sheets", "append RowIndex set",   "InsertSyokeihiDBSheets", false, Src::Params, ""},
    {"Syokeihi", "Sheets", "modify RowIndex blank", "ModifySyokeihiDBSheetsWithoutRowIndex", false, Src::Params, ""},
    {"Syokeihi", "Sheets", "modify RowIndex set",   "ModifySyokeihiDBSheets", false, Src::Params, ""},
    {"Syokeihi", "Sheets", "delete",                "DeleteSyokeihiDBSheets", false, Src::Trimmed, "Hash"},
    {"Syokeihi", "Sheets", "exist",                 "SelectSyokeihiDBSheetsSingle", false, Src::Item, "Hash"},
    {"Syokeihi", "Sheets", "multi",                 "SelectSyokeihiDBSheetsMulti", true, Src::None, ""},
    {"Syokeihi", "Sheets", "all",                   "SelectSyokeihiDBSheetsAll", false, Src::None, ""},
    {"Syokeihi", "Sheets", "single (runs multi)",   "SelectSyokeihiDBSheetsMulti", true, Src::None, ""},
    {"Syokeihi", "Sheets", "bySQL",                 "", false, Src::Props, "Hash"},

    // ---- Tankahyou Groups (group type)
    {"Tankahyou", "Groups", "append TreeLevel 1",   "AppendTankahyouDBGroupsByGroupL", false, Src::Params, ""},
    {"Tankahyou", "Groups", "append TreeLevel 2",   "AppendTankahyouDBGroupsByGroupM", false, Src::Params, ""},
    {"Tankahyou", "Groups", "append TreeLevel 3",   "AppendTankahyouDBGroupsByGroupS", false, Src::Params, ""},
    {"Tankahyou", "Groups", "append TreeLevel other (RowIndex := 1)", "InsertTankahyouDBGroups", false, Src::Params, ""},
    {"Tankahyou", "Groups", "append RowIndex set",  "InsertTankahyouDBGroups", false, Src::Params, ""},
    {"Tankahyou", "Groups", "modify RowIndex blank", "ModifyTankahyouDBGroupsWithoutRowIndex", false, Src::Params, ""},
    {"Tankahyou", "Groups", "modify RowIndex set",  "ModifyTankahyouDBGroups", false, Src::Params, ""},
    {"Tankahyou", "Groups", "delete",               "DeleteTankahyouDBGroups", false, Src::Trimmed, "GroupCodeL GroupCodeM GroupCodeS"},
    {"Tankahyou", "Groups", "exist TreeLevel 1",    "SelectTankahyouDBGroupsByGroupL", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"Tankahyou", "Groups", "exist TreeLevel 2",    "SelectTankahyouDBGroupsByGroupM", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"Tankahyou", "Groups", "exist TreeLevel other", "SelectTankahyouDBGroupsByGroupS", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"Tankahyou", "Groups", "multi TreeLevel 1",    "SelectTankahyouDBGroupsByGroupL", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"Tankahyou", "Groups", "multi TreeLevel 2",    "SelectTankahyouDBGroupsByGroupM", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"Tankahyou", "Groups", "multi TreeLevel other", "SelectTankahyouDBGroupsByGroupS", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"Tankahyou", "Groups", "all",                  "SelectTankahyouDBGroups", false, Src::None, ""},
    {"Tankahyou", "Groups", "single",               "SelectTankahyouDBGroupsSingle", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"Tankahyou", "Groups", "bySQL",                "", false, Src::Props, "GroupCodeL GroupCodeM GroupCodeS TreeLevel"},
    {"Tankahyou", "Groups", "copy",                 "CopyTankahyouGroups", false, Src::ByName, kCopyParams},
    // ---- Tankahyou Datas (full type, packing)
    {"Tankahyou", "Datas", "append RowIndex blank", "AppendTankahyouDBDatas", false, Src::Params, ""},
    {"Tankahyou", "Datas", "append RowIndex set",   "InsertTankahyouDBDatas", false, Src::Params, ""},
    {"Tankahyou", "Datas", "modify RowIndex blank", "ModifyTankahyouDBDatasWithoutRowIndex", false, Src::Params, ""},
    {"Tankahyou", "Datas", "modify RowIndex set",   "ModifyTankahyouDBDatas", false, Src::Params, ""},
    {"Tankahyou", "Datas", "delete",                "DeleteTankahyouDBDatas", false, Src::Trimmed, "GroupCodeL GroupCodeM GroupCodeS DataCode"},
    {"Tankahyou", "Datas", "exist",                 "SelectTankahyouDBDatasSingle", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS DataCode"},
    {"Tankahyou", "Datas", "multi",                 "SelectTankahyouDBDatasMulti", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS"},
    {"Tankahyou", "Datas", "all",                   "SelectTankahyouDBDatasAll", true, Src::None, ""},
    {"Tankahyou", "Datas", "single",                "SelectTankahyouDBDatasSingle", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS DataCode"},
    {"Tankahyou", "Datas", "bySQL",                 "", true, Src::None, ""},

    // ---- SekouPackage GroupsL, GroupsM, DataCapter (copy reads only)
    {"SekouPackage", "GroupsL", "append RowIndex blank", "AppendSekouPackageDBGroupsLByGroupL", false, Src::Params, ""},
    {"SekouPackage", "GroupsL", "append RowIndex set", "InsertSekouPackageDBGroupsL", false, Src::Params, ""},
    {"SekouPackage", "GroupsL", "modify RowIndex blank", "ModifySekouPackageDBGroupsLWithoutRowIndex", false, Src::Params, ""},
    {"SekouPackage", "GroupsL", "modify RowIndex set", "ModifySekouPackageDBGroupsL", false, Src::Params, ""},
    {"SekouPackage", "GroupsL", "delete",           "DeleteSekouPackageDBGroupsL", false, Src::Trimmed, "CategoryL"},
    {"SekouPackage", "GroupsL", "exist",            "SelectSekouPackageDBGroupsLSingle", false, Src::Item, "CategoryL"},
    {"SekouPackage", "GroupsL", "multi",            "SelectSekouPackageDBGroupsL", true, Src::Props, "CategoryL"},
    {"SekouPackage", "GroupsL", "all",              "SelectSekouPackageDBGroupsL", false, Src::None, ""},
    {"SekouPackage", "GroupsL", "single",           "SelectSekouPackageDBGroupsLSingle", true, Src::Props, "CategoryL"},
    {"SekouPackage", "GroupsL", "bySQL",            "", false, Src::Props, "CategoryL"},
    {"SekouPackage", "GroupsL", "copy",             "", false, Src::None, ""},
    {"SekouPackage", "GroupsM", "append RowIndex blank", "AppendSekouPackageDBGroupsMByGroupL", false, Src::Params, ""},
    {"SekouPackage", "GroupsM", "append RowIndex set", "InsertSekouPackageDBGroupsM", false, Src::Params, ""},
    {"SekouPackage", "GroupsM", "modify RowIndex blank", "ModifySekouPackageDBGroupsMWithoutRowIndex", false, Src::Params, ""},
    {"SekouPackage", "GroupsM", "modify RowIndex set", "ModifySekouPackageDBGroupsM", false, Src::Params, ""},
    {"SekouPackage", "GroupsM", "delete",           "DeleteSekouPackageDBGroupsM", false, Src::Trimmed, "CategoryL CategoryM"},
    {"SekouPackage", "GroupsM", "exist",            "SelectSekouPackageDBGroupsMSingle", false, Src::Item, "CategoryL CategoryM"},
    {"SekouPackage", "GroupsM", "multi",            "SelectSekouPackageDBGroupsM", true, Src::Props, "CategoryL CategoryM"},
    {"SekouPackage", "GroupsM", "all",              "SelectSekouPackageDBGroupsM", false, Src::None, ""},
    {"SekouPackage", "GroupsM", "single",           "SelectSekouPackageDBGroupsMSingle", true, Src::Props, "CategoryL CategoryM"},
    {"SekouPackage", "GroupsM", "bySQL",            "", false, Src::Props, "CategoryL CategoryM"},
    {"SekouPackage", "GroupsM", "copy",             "", false, Src::None, ""},
    {"SekouPackage", "DataCapter", "append RowIndex blank", "AppendSekouPackageDBDataCapter", false, Src::Params, ""},
    {"SekouPackage", "DataCapter", "append RowIndex set", "InsertSekouPackageDBDataCapter", false, Src::Params, ""},
    {"SekouPackage", "DataCapter", "modify RowIndex blank", "ModifySekouPackageDBDataCapterWithoutRowIndex", false, Src::Params, ""},
    {"SekouPackage", "DataCapter", "modify RowIndex set", "ModifySekouPackageDBDataCapter", false, Src::Params, ""},
    {"SekouPackage", "DataCapter", "delete",        "DeleteSekouPackageDBDataCapter", false, Src::Trimmed, "CategoryL CategoryM GroupCodeL GroupCodeM GroupCodeS"},
    {"SekouPackage", "DataCapter", "exist",         "SelectSekouPackageDBDataCapterSingle", false, Src::Item, "CategoryL CategoryM GroupCodeL GroupCodeM GroupCodeS"},
    {"SekouPackage", "DataCapter", "multi",         "SelectSekouPackageDBDataCapter", true, Src::Props, "CategoryL CategoryM"},
    {"SekouPackage", "DataCapter", "all",           "SelectSekouPackageDBDataCapterAll", false, Src::None, ""},
    {"SekouPackage", "DataCapter", "single",        "SelectSekouPackageDBDataCapterSingle", true, Src::Props, "CategoryL CategoryM GroupCodeL GroupCodeM GroupCodeS"},
    {"SekouPackage", "DataCapter", "bySQL",         "", false, Src::Props, "CategoryL CategoryM GroupCodeL GroupCodeM GroupCodeS"},
    {"SekouPackage", "DataCapter", "copy",          "", false, Src::None, ""},

    // ---- SekouPackage data and condition tables (append fails by raising)
    {"SekouPackage", "Datas", "append",             "InsertSekouPackageDBDatas", false, Src::Params, ""},
    {"SekouPackage", "Datas", "modify",             "ModifySekouPackageDBDatas", false, Src::Params, ""},
    {"SekouPackage", "Datas", "delete",             "DeleteSekouPackageDBDatas", false, Src::Trimmed, "GroupCodeL GroupCodeM GroupCodeS DataCode"},
    {"SekouPackage", "Datas", "exist",              "SelectSekouPackageDBDatasSingle", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS DataCode"},
    {"SekouPackage", "Datas", "multi",              "SelectSekouPackageDBDatasMulti", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS"},
    {"SekouPackage", "Datas", "all",                "SelectSekouPackageDBDatasAll", true, Src::None, ""},
    {"SekouPackage", "Datas", "single",             "SelectSekouPackageDBDatasSingle", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS DataCode"},
    {"SekouPackage", "Datas", "bySQL",              "", true, Src::None, ""},
    {"SekouPackage", "Sheets", "append RowIndex blank", "AppendSekouPackageDBSheets", false, Src::Params, ""},
    {"SekouPackage", "Sheets", "append RowIndex set", "InsertSekouPackageDBSheets", false, Src::Params, ""},
    {"SekouPackage", "Sheets", "modify RowIndex blank", "ModifySekouPackageDBSheetsWithoutRowIndex", false, Src::Params, ""},
    {"SekouPackage", "Sheets", "modify RowIndex set", "ModifySekouPackageDBSheets", false, Src::Params, ""},
    {"SekouPackage", "Sheets", "delete",            "DeleteSekouPackageDBSheets", false, Src::Trimmed, "GroupCodeL GroupCodeM GroupCodeS DataCode Hash"},
    {"SekouPackage", "Sheets", "exist",             "SelectSekouPackageDBSheetsSingle", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS DataCode Hash"},
    {"SekouPackage", "Sheets", "multi",             "SelectSekouPackageDBSheets", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS DataCode"},
    {"SekouPackage", "Sheets", "all",               "SelectSekouPackageDBSheetsAll", true, Src::None, ""},
    {"SekouPackage", "Sheets", "single",            "SelectSekouPackageDBSheetsSingle", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS DataCode Hash"},
    {"SekouPackage", "Sheets", "bySQL",             "", false, Src::Props, "GroupCodeL GroupCodeM GroupCodeS DataCode Hash"},
    {"SekouPackage", "JokenName", "append",         "InsertSekouPackageDBJokenName", false, Src::Params, ""},
    {"SekouPackage", "JokenName", "modify",         "ModifySekouPackageDBJokenName", false, Src::Params, ""},
    {"SekouPackage", "JokenName", "delete",         "DeleteSekouPackageDBJokenName", false, Src::Trimmed, "GroupCodeL GroupCodeM GroupCodeS JokenCode"},
    {"SekouPackage", "JokenName", "exist",          "SelectSekouPackageDBJokenNameSingle", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS JokenCode"},
    {"SekouPackage", "JokenName", "multi",          "SelectSekouPackageDBJokenName", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS"},
    {"SekouPackage", "JokenName", "all",            "SelectSekouPackageDBJokenNameAll", false, Src::None, ""},
    {"SekouPackage", "JokenName", "single",         "SelectSekouPackageDBJokenNameSingle", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS JokenCode"},
    {"SekouPackage", "JokenName", "bySQL",          "", false, Src::Props, "GroupCodeL GroupCodeM GroupCodeS JokenCode"},
    {"SekouPackage", "JokenElement", "append",      "InsertSekouPackageDBJokenElement", false, Src::Params, ""},
    {"SekouPackage", "JokenElement", "modify",      "ModifySekouPackageDBJokenElement", false, Src::Params, ""},
    {"SekouPackage", "JokenElement", "delete",      "DeleteSekouPackageDBJokenElement", false, Src::Trimmed, "GroupCodeL GroupCodeM GroupCodeS JokenCode ItemCode"},
    {"SekouPackage", "JokenElement", "exist",       "SelectSekouPackageDBJokenElementSingle", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS JokenCode ItemCode"},
    {"SekouPackage", "JokenElement", "multi",       "SelectSekouPackageDBJokenElement", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS"},
    {"SekouPackage", "JokenElement", "all",         "SelectSekouPackageDBJokenElementAll", false, Src::None, ""},
    {"SekouPackage", "JokenElement", "single",      "SelectSekouPackageDBJokenElementSingle", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS JokenCode ItemCode"},
    {"SekouPackage", "JokenElement", "bySQL",       "", false, Src::Props, "GroupCodeL GroupCodeM GroupCodeS JokenCode ItemCode"},
    {"SekouPackage", "JokenMatrix", "append",       "InsertSekouPackageDBJokenMatrix", false, Src::Params, ""},
    {"SekouPackage", "JokenMatrix", "modify",       "ModifySekouPackageDBJokenMatrix", false, Src::Params, ""},
    {"SekouPackage", "JokenMatrix", "delete",       "DeleteSekouPackageDBJokenMatrix", false, Src::Trimmed, "GroupCodeL GroupCodeM GroupCodeS Combination"},
    {"SekouPackage", "JokenMatrix", "exist",        "SelectSekouPackageDBJokenMatrixSingle", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS Combination"},
    {"SekouPackage", "JokenMatrix", "multi",        "SelectSekouPackageDBJokenMatrix", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS"},
    {"SekouPackage", "JokenMatrix", "all",          "SelectSekouPackageDBJokenMatrixAll", false, Src::None, ""},
    {"SekouPackage", "JokenMatrix", "single",       "SelectSekouPackageDBJokenMatrixSingle", true, Src::Props, "GroupCodeL GroupCodeM GroupCodeS Combination"},
    {"SekouPackage", "JokenMatrix", "bySQL",        "", false, Src::Props, "GroupCodeL GroupCodeM GroupCodeS Combination"},
    {"SekouPackage", "Parameters", "append",        "InsertSekouPackageDBParameters", false, Src::Params, ""},
    {"SekouPackage", "Parameters", "modify",        "ModifySekouPackageDBParameters", false, Src::Params, ""},
    {"SekouPackage", "Parameters", "delete",        "DeleteSekouPackageDBParameters", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS DataCode Hash"},
    {"SekouPackage", "Parameters", "exist",         "SelectSekouPackageDBParametersSingle", false, Src::Item, "GroupCodeL GroupCodeM GroupCodeS DataCode Hash ItemCode"},
    {"SekouPackage", "Parameters", "multi",         "SelectSekouPackageDBParametersMulti", true, Src::None, ""},
    {"SekouPackage", "Parameters", "all (runs multi)", "SelectSekouPackageDBParametersMulti", true, Src::None, ""},
    {"SekouPackage", "Parameters", "single",        "SelectSekouPackageDBParameters", true, Src::Props, "DataCode"},
    {"SekouPackage", "Parameters", "bySQL",         "", false, Src::Props, "DataCode"},
    {"SekouPackage", "StdTanka", "append",          "InsertSekouPackageDBStdTanka", false, Src::Params, ""},
    {"SekouPackage", "StdTanka", "modify",          "ModifySekouPackageDBStdTanka", false, Src::Params, ""},
    {"SekouPackage", "StdTanka", "delete",          "DeleteSekouPackageDBStdTanka", false, Src::Trimmed, "DataCode"},
    {"SekouPackage", "StdTanka", "exist",           "SelectSekouPackageDBStdTankaSingle", false, Src::Item, "DataCode"},
    {"SekouPackage", "StdTanka", "multi",           "SelectSekouPackageDBStdTankaMulti", true, Src::None, ""},
    {"SekouPackage", "StdTanka", "all (runs multi)", "SelectSekouPackageDBStdTankaMulti", true, Src::None, ""},
    {"SekouPackage", "StdTanka", "single",          "SelectSekouPackageDBStdTanka", true, Src::Props, "DataCode"},
    {"SekouPackage", "StdTanka", "bySQL",           "", false, Src::Props, "DataCode"},
    {"SekouPackage", "Environment", "append",       "InsertSekouPackageDBEnvironment", false, Src::Params, ""},
    {"SekouPackage", "Environment", "modify",       "ModifySekouPackageDBEnvironment", false, Src::Params, ""},
    {"SekouPackage", "Environment", "delete",       "DeleteSekouPackageDBEnvironment", false, Src::Trimmed, "DataCode"},
    {"SekouPackage", "Environment", "exist",        "SelectSekouPackageDBEnvironmentSingle", false, Src::Item, "DataCode"},
    {"SekouPackage", "Environment", "multi",        "SelectSekouPackageDBEnvironmentMulti", true, Src::None, ""},
    {"SekouPackage", "Environment", "all (runs multi)", "SelectSekouPackageDBEnvironmentMulti", true, Src::None, ""},
    {"SekouPackage", "Environment", "single",       "SelectSekouPackageDBEnvironment", true, Src::Props, "DataCode"},
    {"SekouPackage", "Environment", "bySQL",        "", false, Src::Props, "DataCode"},
    {"SekouPackage", "TankaCorrTable", "append",    "InsertSekouPackageDBTankaCorrTable", false, Src::Params, ""},
    {"SekouPackage", "TankaCorrTable", "modify",    "ModifySekouPackageDBTankaCorrTable", false, Src::Params, ""},
    {"SekouPackage", "TankaCorrTable", "delete",    "DeleteSekouPackageDBTankaCorrTable", false, Src::Trimmed, "DataCode"},
    {"SekouPackage", "TankaCorrTable", "exist",     "SelectSekouPackageDBTankaCorrTableSingle", false, Src::Item, "DataCode"},
    {"SekouPackage", "TankaCorrTable", "multi",     "SelectSekouPackageDBTankaCorrTableMulti", true, Src::None, ""},
    {"SekouPackage", "TankaCorrTable", "all (runs multi)", "SelectSekouPackageDBTankaCorrTableMulti", true, Src::None, ""},
    {"SekouPackage", "TankaCorrTable", "single",    "SelectSekouPackageDBTankaCorrTable", true, Src::Props, "DataCode"},
    {"SekouPackage", "TankaCorrTable", "bySQL",     "", false, Src::Props, "DataCode"},
  };
  // The same object on every call. Its entries point only to string literals and kCopyParams, so
  // nothing they point to is ever freed.
  return ops;
}
// clang-format on

// What a table binds and reads: setParams binds `params` (right-trimmed, in
// order); setFields reads `reads` from the row's columns of the same names.
struct Binding {
  // Same spelling as Op::kind; each kind and table pair occurs once in bindings().
  const char* kind;
  // The SekouPackage rows come in a different order here than in operations(), so the two lists
  // cannot be paired by position.
  const char* table;
  // Values repeat across tables: 9 for KisoTanka Groups, Tankahyou Groups, KoujiKousyu Datas and
  // SekouPackage GroupsL and GroupsM; 16 for both Sheets tables; 2 for KisoTanka Tanka and
  // SekouPackage StdTanka; 1 for KisoTanka Datas and Report Datas.
  int dataType;        // of the record createData makes; 3 = CTankahyouData
  // Blank-separated and never including ProductID. A Src::Params row of the same kind and table
  // binds exactly these names; KisoTanka Tanka, for example, binds seven, GroupCodeL through
  // RefMemo.
  const char* params;
  // ProductID followed by params in every table but three: KisoTanka Datas reads Tanka and
  // RetLocateCode where params has LocateCode, and SekouPackage Datas and Sheets read exactly
  // their params with no ProductID.
  const char* reads;
};

// clang-format off
inline const std::vector<Binding>& bindings() {
  // One Binding for each of the 21 tables in operations(): none of them lacks one and none is
  // listed twice. Built once on the first call, like the operation list.
  static const std::vector<Binding> b = {
    {"KisoTanka", "Groups", 9,
     "GroupCodeL GroupCodeM GroupCodeS GroupName TreeLevel RowIndex ETB",
     "ProductID GroupCodeL GroupCodeM GroupCodeS GroupName TreeLevel RowIndex ETB"},
    {"KisoTanka", "Datas", 1,
     "GroupCodeL GroupCodeM GroupCodeS DataCode Meisyou Kikaku Tani UpdateDate RowIndex Attribute "
     "Material MarkupFlag Confidence RefMemo Script Notes UsingCount LocateCode",
     "ProductID GroupCodeL GroupCodeM GroupCodeS DataCode Meisyou Kikaku Tani UpdateDate RowIndex "
     "Attribute Material MarkupFlag Confidence RefMemo Script Notes UsingCount Tanka RetLocateCode"},
    {"KisoTanka", "Tanka", 2,
     "GroupCodeL GroupCodeM GroupCodeS DataCode LocateCode Tanka RefMemo",
     "ProductID GroupCodeL GroupCodeM GroupCodeS DataCode LocateCode Tanka RefMemo"},
    {"KisoTanka", "Locate", 20,
     "LocateCode LocateName UsingCount RowIndex",
     "ProductID LocateCode LocateName UsingCount RowIndex"},
    {"KoujiKousyu", "Datas", 9,
     "GroupCodeL GroupCodeM GroupCodeS TreeLevel Meisyou Kikaku Tani RowIndex ETB RefMemo UpdateDate "
     "Script Attribute MarkupFlag Notes UsingCount",
     "ProductID GroupCodeL GroupCodeM GroupCodeS TreeLevel Meisyou Kikaku Tani RowIndex ETB RefMemo "
     "UpdateDate Script Attribute MarkupFlag Notes UsingCount"},
    {"Report", "Datas", 1,
     "DataCode FormCode RowIndex FormName PaperSize Orientation LMargin RMargin UMargin BMargin Format",
     "ProductID DataCode FormCode RowIndex FormName PaperSize Orientation LMargin RMargin UMargin "
     "BMargin Format"},
    {"Syokeihi", "Sheets", 16,
     "Hash RowIndex Layer Attribute Material Meisyou Kikaku Tani RefMemo Abstract Tanka Kingaku "
     "Suuryou TaniSuuryou VRound MRound Script CellScript DataType MarkupFlag ExtFlag Notes "
     "RefProductID RefGroupCodeL RefGroupCodeM RefGroupCodeS RefDataCode",
     "ProductID Hash RowIndex Layer Attribute Material Meisyou Kikaku Tani RefMemo Abstract Tanka "
     "Kingaku Suuryou TaniSuuryou VRound MRound Script CellScript DataType MarkupFlag ExtFlag Notes "
     "RefProductID RefGroupCodeL RefGroupCodeM RefGroupCodeS RefDataCode"},
    {"Tankahyou", "Groups", 9,
     "GroupCodeL GroupCodeM GroupCodeS GroupName TreeLevel RowIndex ETB",
     "ProductID GroupCodeL GroupCodeM GroupCodeS GroupName TreeLevel RowIndex ETB"},
    {"Tankahyou", "Datas", 3,
     "GroupCodeL GroupCodeM GroupCodeS DataCode Meisyou Kikaku Tani UpdateDate RowIndex Attribute "
     "Material MarkupFlag Confidence RefMemo Abstract Script CellScript Tanka Kingaku TaniSuuryou "
     "SekouRyou Total GUIScript GUIBinSource GUIInitData VRound MRound Notes UsingCount",
     "ProductID GroupCodeL GroupCodeM GroupCodeS DataCode Meisyou Kikaku Tani UpdateDate RowIndex "
     "Attribute Material MarkupFlag Confidence RefMemo Abstract Script CellScript Tanka Kingaku "
     "TaniSuuryou SekouRyou Total GUIScript GUIBinSource GUIInitData VRound MRound Notes UsingCount"},
    {"SekouPackage", "GroupsL", 9,
     "CategoryL GroupName RowIndex Visible ETB",
     "ProductID CategoryL GroupName RowIndex Visible ETB"},
    {"SekouPackage", "GroupsM", 9,
     "CategoryL CategoryM GroupName RowIndex Visible ETB",
     "ProductID CategoryL CategoryM GroupName RowIndex Visible ETB"},
    {"SekouPackage", "DataCapter", 25,
     "CategoryL CategoryM GroupCodeL GroupCodeM GroupCodeS Meisyou RowIndex",
     "ProductID CategoryL CategoryM GroupCodeL GroupCodeM GroupCodeS Meisyou RowIndex"},
    {"SekouPackage", "JokenName", 26,
     "GroupCodeL GroupCodeM GroupCodeS JokenCode RowIndex Meisyou DataType Visible",
     "ProductID GroupCodeL GroupCodeM GroupCodeS JokenCode RowIndex Meisyou DataType Visible"},
    {"SekouPackage", "JokenElement", 27,
     "GroupCodeL GroupCodeM GroupCodeS JokenCode ItemCode Meisyou",
     "ProductID GroupCodeL GroupCodeM GroupCodeS JokenCode ItemCode Meisyou"},
    {"SekouPackage", "JokenMatrix", 28,
     "GroupCodeL GroupCodeM GroupCodeS Combination DataCode",
     "ProductID GroupCodeL GroupCodeM GroupCodeS Combination DataCode"},
    {"SekouPackage", "Datas", 21,
     "GroupCodeL GroupCodeM GroupCodeS DataCode Meisyou Kikaku Tani Tanka LTanka UpdateDate Attribute "
     "Material Confidence RefMemo Abstract Script CellScript VRound MRound PRound Notes SnowFlag "
     "HSekouFlag",
     "GroupCodeL GroupCodeM GroupCodeS DataCode Meisyou Kikaku Tani Tanka LTanka UpdateDate Attribute "
     "Material Confidence RefMemo Abstract Script CellScript VRound MRound PRound Notes SnowFlag "
     "HSekouFlag"},
    {"SekouPackage", "Sheets", 16,
     "GroupCodeL GroupCodeM GroupCodeS DataCode Hash RowIndex Attribute RefDataCode DataType Meisyou "
     "Tanka Tani LTanka Suuryou Rate Percentage VRound MRound PRound Script CellScript",
     "GroupCodeL GroupCodeM GroupCodeS DataCode Hash RowIndex Attribute RefDataCode DataType Meisyou "
     "Tanka Tani LTanka Suuryou Rate Percentage VRound MRound PRound Script CellScript"},
    {"SekouPackage", "Parameters", 31,
     "GroupCodeL GroupCodeM GroupCodeS DataCode Hash Attribute ItemCode Section Meisyou Tani Value1",
     "ProductID GroupCodeL GroupCodeM GroupCodeS DataCode Hash Attribute ItemCode Section Meisyou "
     "Tani Value1"},
    {"SekouPackage", "StdTanka", 2,
     "DataCode Attribute Meisyou Kikaku Tani Tanka BTanka KTanka MRound ExtFlag UpdateDate Datas",
     "ProductID DataCode Attribute Meisyou Kikaku Tani Tanka BTanka KTanka MRound ExtFlag UpdateDate "
     "Datas"},
    {"SekouPackage", "Environment", 32,
     "RowIndex Source",
     "ProductID RowIndex Source"},
    {"SekouPackage", "TankaCorrTable", 33,
     "DataCode Attribute RefGroupCodeL RefGroupCodeM RefGroupCodeS RefDataCode",
     "ProductID DataCode Attribute RefGroupCodeL RefGroupCodeM RefGroupCodeS RefDataCode"},
  };
  // A reference to the function-local static; it stays valid until the program ends.
  return b;
}
// clang-format on

}  // namespace vt_kind_tables
