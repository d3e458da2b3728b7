/*
 * The KoujiKousyu "Datas" table has two definitions: a TableDef for the plain operations and a
 * GroupDef for the group ones. The GroupDef holds per-level statements, a SELECT assembled from
 * clauses, and the copy statement. The hooks carry the record's text in Script, and on reading
 * rebuild DataCode and set Rate.
 */
#include "dbtables/KoujiKousyuModules.h"

#include "dataitems/CDataItem.h"
#include "dataitems/FieldIDs.h"

namespace VantrelDBModuleV2 {

namespace {

using P = ParamSource;

}  // namespace

const TableDef& CKoujiKousyuDBDatasModule::tableDef() {
  static const TableDef def = [] {
    TableDef s;
    s.table = "Datas";
    s.dataType = 9;
    // TreeLevel is bound where other tables bind DataCode: 16 fields, read back as 17 with
    // ProductID first.
    s.paramFields = {fid::GroupCodeL, fid::GroupCodeM, fid::GroupCodeS, fid::TreeLevel,  fid::Meisyou,
                     fid::Kikaku,     fid::Tani,       fid::RowIndex,   fid::ETB,        fid::RefMemo,
                     fid::UpdateDate, fid::Script,     fid::Attribute,  fid::MarkupFlag, fid::Notes,
                     fid::UsingCount};
    s.readFields = s.paramFields;
    s.readFields.insert(s.readFields.begin(), fid::ProductID);
    // append is empty, so appends with a blank RowIndex fall back on this insert.
    s.insert = {"InsertKoujiKousyuDBDatas", false, P::Params, {}};
    s.modify = {"ModifyKoujiKousyuDBDatasWithoutRowIndex", false, P::Params, {}};
    s.modifyRow = {"ModifyKoujiKousyuDBDatas", false, P::Params, {}};
    s.remove = {"DeleteKoujiKousyuDBDatas", false, P::ItemTrimmed, kGroupKeys};
    // Unlike single, all runs without opening the database first.
    s.all = {"SelectKoujiKousyuDBDatas", false, P::None, {}};
    s.single = {"SelectKoujiKousyuDBDatasSingle", true, P::Properties, kGroupKeysAndLevel};
    s.bySQL = {"", false, P::None, {}};
    return s;
  }();
  return def;
}

const GroupDef& CKoujiKousyuDBDatasModule::groupDef() {
  // The base SELECT and each clause end in a space, so a clause can follow directly. The
  // GroupCodeL clause opens with WHERE and the other two with AND.
  static const GroupDef def = {
      byLevel("AppendKoujiKousyuDBDatasByGroupL", "AppendKoujiKousyuDBDatasByGroupM",
               "AppendKoujiKousyuDBDatasByGroupS", false, P::Params),
      byLevel("SelectKoujiKousyuDBDatasByGroupL", "SelectKoujiKousyuDBDatasByGroupM",
               "SelectKoujiKousyuDBDatasByGroupS", false, P::ItemAsIs, kGroupKeysAndLevel),
      byLevel("SelectKoujiKousyuDBDatasByGroupL", "SelectKoujiKousyuDBDatasByGroupM",
               "SelectKoujiKousyuDBDatasByGroupS", true, P::Properties, kGroupKeysAndLevel),
      {"SELECT GroupCodeL, GroupCodeM, GroupCodeS, TreeLevel, Meisyou, Kikaku, Tani, "
       "RowIndex, RefMemo, UpdateDate, Script, ETB, Attribute, MarkupFlag, Notes, UsingCount "
       "FROM KoujiKousyuDatas ",
       {{fid::GroupCodeL, "WHERE GroupCodeL = :GroupCodeL ", false},
        {fid::GroupCodeM, "AND GroupCodeM = :GroupCodeM ", true},
        {fid::GroupCodeS, "AND GroupCodeS = :GroupCodeS ", true}},
       kGroupKeys,
       "CopyKoujiKousyuDatas"},
  };
  return def;
}

void CKoujiKousyuDBDatasModule::prepareRecord(CDataItem& item) { item.setFieldText(fid::Script, item.getText()); }

void CKoujiKousyuDBDatasModule::finishRecord(CDataItem& item) {
  item.setText(item.getFieldText(fid::Script));
  // The three codes are joined as stored, untrimmed; for example L "01", M "02", S "03" give
  // DataCode "010203".
  item.setFieldText(fid::DataCode, item.getFieldText(fid::GroupCodeL) + item.getFieldText(fid::GroupCodeM) +
                                       item.getFieldText(fid::GroupCodeS));
  item.setFieldText(fid::Rate, "1.0");
}

}  // namespace VantrelDBModuleV2
