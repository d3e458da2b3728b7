Version 0.99
DBVersion 2.00

//
// KoujiKousyu: the work-type tree.
//
// Parameters are named after the columns (":Name"); a copy statement names
// its source keys "S_x" and its destination values "D_x". Comment lines stand
// at the first column, so that no comment reaches the database.
//
// An Append gives the row the next free RowIndex among its siblings; an
// Insert takes the RowIndex it is given.
// A filter code of a group select that is empty (or not bound) selects
// every code of its level.
//

// ---- Datas -----------------------------------------------------------------

BEGINSQL AppendKoujiKousyuDBDatasByGroupL
INSERT INTO KoujiKousyuDatas
  (GroupCodeL, GroupCodeM, GroupCodeS, TreeLevel, Meisyou, Kikaku, Tani, RowIndex, ETB,
   RefMemo, UpdateDate, Script, Attribute, MarkupFlag, Notes, UsingCount)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :TreeLevel, :Meisyou, :Kikaku, :Tani,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM KoujiKousyuDatas
     WHERE TreeLevel = 1),
   :ETB, :RefMemo, :UpdateDate, :Script, :Attribute, :MarkupFlag, :Notes, :UsingCount)
ENDSQL

BEGINSQL AppendKoujiKousyuDBDatasByGroupM
INSERT INTO KoujiKousyuDatas
  (GroupCodeL, GroupCodeM, GroupCodeS, TreeLevel, Meisyou, Kikaku, Tani, RowIndex, ETB,
   RefMemo, UpdateDate, Script, Attribute, MarkupFlag, Notes, UsingCount)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :TreeLevel, :Meisyou, :Kikaku, :Tani,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM KoujiKousyuDatas
     WHERE TreeLevel = 2 AND GroupCodeL = :GroupCodeL),
   :ETB, :RefMemo, :UpdateDate, :Script, :Attribute, :MarkupFlag, :Notes, :UsingCount)
ENDSQL

BEGINSQL AppendKoujiKousyuDBDatasByGroupS
INSERT INTO KoujiKousyuDatas
  (GroupCodeL, GroupCodeM, GroupCodeS, TreeLevel, Meisyou, Kikaku, Tani, RowIndex, ETB,
   RefMemo, UpdateDate, Script, Attribute, MarkupFlag, Notes, UsingCount)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :TreeLevel, :Meisyou, :Kikaku, :Tani,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM KoujiKousyuDatas
     WHERE TreeLevel = 3 AND GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM),
   :ETB, :RefMemo, :UpdateDate, :Script, :Attribute, :MarkupFlag, :Notes, :UsingCount)
ENDSQL

BEGINSQL InsertKoujiKousyuDBDatas
INSERT INTO KoujiKousyuDatas
  (GroupCodeL, GroupCodeM, GroupCodeS, TreeLevel, Meisyou, Kikaku, Tani, RowIndex, ETB,
   RefMemo, UpdateDate, Script, Attribute, MarkupFlag, Notes, UsingCount)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :TreeLevel, :Meisyou, :Kikaku, :Tani, :RowIndex,
   :ETB, :RefMemo, :UpdateDate, :Script, :Attribute, :MarkupFlag, :Notes, :UsingCount)
ENDSQL

BEGINSQL ModifyKoujiKousyuDBDatasWithoutRowIndex
UPDATE KoujiKousyuDatas
   SET TreeLevel = :TreeLevel, Meisyou = :Meisyou, Kikaku = :Kikaku, Tani = :Tani,
       ETB = :ETB, RefMemo = :RefMemo, UpdateDate = :UpdateDate, Script = :Script,
       Attribute = :Attribute, MarkupFlag = :MarkupFlag, Notes = :Notes,
       UsingCount = :UsingCount
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL ModifyKoujiKousyuDBDatas
UPDATE KoujiKousyuDatas
   SET TreeLevel = :TreeLevel, Meisyou = :Meisyou, Kikaku = :Kikaku, Tani = :Tani,
       RowIndex = :RowIndex, ETB = :ETB, RefMemo = :RefMemo, UpdateDate = :UpdateDate,
       Script = :Script, Attribute = :Attribute, MarkupFlag = :MarkupFlag, Notes = :Notes,
       UsingCount = :UsingCount
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL DeleteKoujiKousyuDBDatas
DELETE FROM KoujiKousyuDatas
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL SelectKoujiKousyuDBDatasByGroupL
SELECT GroupCodeL, GroupCodeM, GroupCodeS, TreeLevel, Meisyou, Kikaku, Tani, RowIndex, ETB,
       RefMemo, UpdateDate, Script, Attribute, MarkupFlag, Notes, UsingCount
  FROM KoujiKousyuDatas
 WHERE TreeLevel = 1
   AND (GroupCodeL = :GroupCodeL OR COALESCE(CAST(:GroupCodeL AS VARCHAR(64)), '') = '')
 ORDER BY RowIndex, GroupCodeL
ENDSQL

BEGINSQL SelectKoujiKousyuDBDatasByGroupM
SELECT GroupCodeL, GroupCodeM, GroupCodeS, TreeLevel, Meisyou, Kikaku, Tani, RowIndex, ETB,
       RefMemo, UpdateDate, Script, Attribute, MarkupFlag, Notes, UsingCount
  FROM KoujiKousyuDatas
 WHERE TreeLevel = 2 AND GroupCodeL = :GroupCodeL
   AND (GroupCodeM = :GroupCodeM OR COALESCE(CAST(:GroupCodeM AS VARCHAR(64)), '') = '')
 ORDER BY RowIndex, GroupCodeM
ENDSQL

BEGINSQL SelectKoujiKousyuDBDatasByGroupS
SELECT GroupCodeL, GroupCodeM, GroupCodeS, TreeLevel, Meisyou, Kikaku, Tani, RowIndex, ETB,
       RefMemo, UpdateDate, Script, Attribute, MarkupFlag, Notes, UsingCount
  FROM KoujiKousyuDatas
 WHERE TreeLevel = 3 AND GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM
   AND (GroupCodeS = :GroupCodeS OR COALESCE(CAST(:GroupCodeS AS VARCHAR(64)), '') = '')
 ORDER BY RowIndex, GroupCodeS
ENDSQL

BEGINSQL SelectKoujiKousyuDBDatasSingle
SELECT GroupCodeL, GroupCodeM, GroupCodeS, TreeLevel, Meisyou, Kikaku, Tani, RowIndex, ETB,
       RefMemo, UpdateDate, Script, Attribute, MarkupFlag, Notes, UsingCount
  FROM KoujiKousyuDatas
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL SelectKoujiKousyuDBDatas
SELECT GroupCodeL, GroupCodeM, GroupCodeS, TreeLevel, Meisyou, Kikaku, Tani, RowIndex, ETB,
       RefMemo, UpdateDate, Script, Attribute, MarkupFlag, Notes, UsingCount
  FROM KoujiKousyuDatas
 ORDER BY GroupCodeL, GroupCodeM, GroupCodeS
ENDSQL

// One row of a copied group: the source row's values under the destination
// keys and RowIndex.
BEGINSQL CopyKoujiKousyuDatas
INSERT INTO KoujiKousyuDatas
  (GroupCodeL, GroupCodeM, GroupCodeS, TreeLevel, Meisyou, Kikaku, Tani, RowIndex, ETB,
   RefMemo, UpdateDate, Script, Attribute, MarkupFlag, Notes, UsingCount)
SELECT :D_GroupCodeL, :D_GroupCodeM, :D_GroupCodeS, TreeLevel, Meisyou, Kikaku, Tani,
       :D_RowIndex, ETB, RefMemo, UpdateDate, Script, Attribute, MarkupFlag, Notes,
       UsingCount
  FROM KoujiKousyuDatas
 WHERE GroupCodeL = :S_GroupCodeL AND GroupCodeM = :S_GroupCodeM
   AND GroupCodeS = :S_GroupCodeS
ENDSQL
