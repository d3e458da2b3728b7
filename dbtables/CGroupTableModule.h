#pragma once
// The group type of the table-module family: the rows of a group tree,
// keyed by GroupCodeL, GroupCodeM, GroupCodeS and a TreeLevel of 1, 2 or 3.
// Appends, existence checks and key selects take the statement of the
// row's level; copyGroup copies every row of a group under another.
#include <array>
#include <string>
#include <vector>

#include "dataitems/FieldIDs.h"
#include "dbtables/CTableModule.h"

namespace VantrelDBModuleV2 {

// The literal select of a group copy and what it binds: every listed
// field is a condition; an optional one only when the source's value is
// not empty.
struct GroupCopyDef {
  std::string select;  // "SELECT ... FROM <table> "
  struct Condition {
    int field;
    std::string text;  // "WHERE GroupCodeL = :GroupCodeL "
    bool optional;
  };
  std::vector<Condition> conditions;
  // Fields of the work record that take the destination's value when it is
  // not empty.
  std::vector<int> destinationFields;
  // Run for each listed row; "" writes nothing (the copy only reads).
  std::string copyStatement;
};

// Reads the source group's rows, then runs the copy statement for each of
// them under the destination's keys, and commits retaining. A failure rolls
// back every copy of the run and passes to the caller.
void copyGroupRows(CDatabaseModule& module, const GroupCopyDef& copy, CDataItem& source,
                   CDataItem& destination);

struct GroupDef {
  // By tree level 1, 2, 3.
  std::array<TableOp, 3> appendByLevel, existByLevel, multiByLevel;
  GroupCopyDef copy;
};

// The keys of a group row, and the keys with the tree level.
inline const std::vector<int> kGroupKeys = {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS};
inline const std::vector<int> kGroupKeysAndLevel = {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS,
                                                    fid::TreeLevel};

// The three statements of levels 1, 2, 3, alike in everything else.
std::array<TableOp, 3> byLevel(const std::string& large, const std::string& middle, const std::string& small,
                               bool opensDB, ParamSource source, const std::vector<int>& fields = {});

// The group tree ("Groups") of a kind whose statements are named
// "<verb><kind>DBGroups..." and whose copy statement is "Copy<kind>Groups".
// The kinds differ only in whether the select of every row and the level
// existence checks open the database first.
TableDef groupTreeTableDef(const std::string& kind, bool selectAllOpensDB);
GroupDef groupTreeGroupDef(const std::string& kind, bool existOpensDB);

class CGroupTableModule : public CTableModule {
 public:
  CGroupTableModule(const TableDef& def, const GroupDef& group, std::shared_ptr<CSQLLibrary> library);
  CGroupTableModule(const TableDef& def, const GroupDef& group, std::shared_ptr<CDBConnecter> connecter,
                    std::shared_ptr<CSQLLibrary> library);

  // RowIndex blank: the Append of the item's TreeLevel (1 to 3); any other
  // level makes RowIndex "1" and inserts. RowIndex set: Insert.
  void appendData(CDataItem& item) override;
  // The select of the item's level (1, 2, any other: 3).
  bool existData(CDataItem& item) override;
  // The select of the TreeLevel property (1, 2, any other: 3).
  void selectMulti() override;
  void copyGroup(CDataItem& source, CDataItem& destination) override;

 private:
  static std::size_t levelIndex(int level) { return level == 1 ? 0 : level == 2 ? 1 : 2; }
  const GroupDef& group_;
};

template <class Self>
class CGroupTableModuleOf : public CGroupTableModule {
 public:
  explicit CGroupTableModuleOf(std::shared_ptr<CSQLLibrary> library)
      : CGroupTableModule(Self::tableDef(), Self::groupDef(), std::move(library)) {}
  CGroupTableModuleOf(std::shared_ptr<CDBConnecter> connecter, std::shared_ptr<CSQLLibrary> library)
      : CGroupTableModule(Self::tableDef(), Self::groupDef(), std::move(connecter), std::move(library)) {}
  std::unique_ptr<CDatabaseModule> clone() const override { return std::make_unique<Self>(getLibrary()); }
};

}  // namespace VantrelDBModuleV2
