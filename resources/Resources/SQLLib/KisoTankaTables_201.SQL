Version 0.99
DBVersion 2.01

//
// Version 2.01: a KisoTanka database whose Tanka table carries RefMemo; the
// other tables are those of version 2.00.
//
// KisoTanka: the group tree, the price data, the unit prices per locate code
// and the locate codes.
//
// Parameters are named after the columns (":Name"); the copy statement names
// its source keys "S_x" and its destination values "D_x". Comment lines stand
// at the first column, so that no comment reaches the database.
//
// An Append gives the row the next free RowIndex among its siblings; an
// Insert takes the RowIndex it is given. A filter code of a group select that
// is empty (or not bound) selects every code of its level.
//

// ---- Groups ----------------------------------------------------------------

BEGINSQL AppendKisoTankaDBGroupsByGroupL
INSERT INTO KisoTankaGroups
  (GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :GroupName, :TreeLevel,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM KisoTankaGroups
     WHERE TreeLevel = 1),
   :ETB)
ENDSQL

BEGINSQL AppendKisoTankaDBGroupsByGroupM
INSERT INTO KisoTankaGroups
  (GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :GroupName, :TreeLevel,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM KisoTankaGroups
     WHERE TreeLevel = 2 AND GroupCodeL = :GroupCodeL),
   :ETB)
ENDSQL

BEGINSQL AppendKisoTankaDBGroupsByGroupS
INSERT INTO KisoTankaGroups
  (GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :GroupName, :TreeLevel,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM KisoTankaGroups
     WHERE TreeLevel = 3 AND GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM),
   :ETB)
ENDSQL

BEGINSQL InsertKisoTankaDBGroups
INSERT INTO KisoTankaGroups
  (GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :GroupName, :TreeLevel, :RowIndex, :ETB)
ENDSQL

BEGINSQL ModifyKisoTankaDBGroupsWithoutRowIndex
UPDATE KisoTankaGroups
   SET GroupName = :GroupName,
       TreeLevel = :TreeLevel,
       ETB = :ETB
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL ModifyKisoTankaDBGroups
UPDATE KisoTankaGroups
   SET GroupName = :GroupName,
       TreeLevel = :TreeLevel,
       RowIndex = :RowIndex,
       ETB = :ETB
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL DeleteKisoTankaDBGroups
DELETE FROM KisoTankaGroups
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL SelectKisoTankaDBGroupsByGroupL
SELECT GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB
  FROM KisoTankaGroups
 WHERE TreeLevel = 1
   AND (GroupCodeL = :GroupCodeL OR COALESCE(CAST(:GroupCodeL AS VARCHAR(64)), '') = '')
 ORDER BY RowIndex, GroupCodeL
ENDSQL

BEGINSQL SelectKisoTankaDBGroupsByGroupM
SELECT GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB
  FROM KisoTankaGroups
 WHERE TreeLevel = 2 AND GroupCodeL = :GroupCodeL
   AND (GroupCodeM = :GroupCodeM OR COALESCE(CAST(:GroupCodeM AS VARCHAR(64)), '') = '')
 ORDER BY RowIndex, GroupCodeM
ENDSQL

BEGINSQL SelectKisoTankaDBGroupsByGroupS
SELECT GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB
  FROM KisoTankaGroups
 WHERE TreeLevel = 3 AND GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM
   AND (GroupCodeS = :GroupCodeS OR COALESCE(CAST(:GroupCodeS AS VARCHAR(64)), '') = '')
 ORDER BY RowIndex, GroupCodeS
ENDSQL

BEGINSQL SelectKisoTankaDBGroupsSingle
SELECT GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB
  FROM KisoTankaGroups
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL SelectKisoTankaDBGroups
SELECT GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB
  FROM KisoTankaGroups
 ORDER BY GroupCodeL, GroupCodeM, GroupCodeS
ENDSQL

// One row of a copied group: the source row's values under the destination
// keys and RowIndex.
BEGINSQL CopyKisoTankaGroups
INSERT INTO KisoTankaGroups
  (GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB)
SELECT :D_GroupCodeL, :D_GroupCodeM, :D_GroupCodeS, GroupName, TreeLevel, :D_RowIndex, ETB
  FROM KisoTankaGroups
 WHERE GroupCodeL = :S_GroupCodeL AND GroupCodeM = :S_GroupCodeM AND GroupCodeS = :S_GroupCodeS
ENDSQL

// ---- Datas -----------------------------------------------------------------
// The row selects deliver the unit price of the locate code asked for (Tanka)
// and the locate code it was found under (RetLocateCode); both are empty when
// the data has no price there.

BEGINSQL AppendKisoTankaDBDatas
INSERT INTO KisoTankaDatas
  (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Kikaku, Tani, UpdateDate,
   RowIndex, Attribute, Material, MarkupFlag, Confidence, RefMemo, Script, Notes,
   UsingCount)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :DataCode, :Meisyou, :Kikaku, :Tani, :UpdateDate,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM KisoTankaDatas
     WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS),
   :Attribute, :Material, :MarkupFlag, :Confidence, :RefMemo, :Script, :Notes,
   :UsingCount)
ENDSQL

BEGINSQL InsertKisoTankaDBDatas
INSERT INTO KisoTankaDatas
  (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Kikaku, Tani, UpdateDate,
   RowIndex, Attribute, Material, MarkupFlag, Confidence, RefMemo, Script, Notes,
   UsingCount)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :DataCode, :Meisyou, :Kikaku, :Tani, :UpdateDate,
   :RowIndex, :Attribute, :Material, :MarkupFlag, :Confidence, :RefMemo, :Script, :Notes,
   :UsingCount)
ENDSQL

BEGINSQL ModifyKisoTankaDBDatasWithoutRowIndex
UPDATE KisoTankaDatas
   SET Meisyou = :Meisyou, Kikaku = :Kikaku, Tani = :Tani, UpdateDate = :UpdateDate,
       Attribute = :Attribute, Material = :Material, MarkupFlag = :MarkupFlag,
       Confidence = :Confidence, RefMemo = :RefMemo, Script = :Script, Notes = :Notes,
       UsingCount = :UsingCount
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
ENDSQL

BEGINSQL ModifyKisoTankaDBDatas
UPDATE KisoTankaDatas
   SET Meisyou = :Meisyou, Kikaku = :Kikaku, Tani = :Tani, UpdateDate = :UpdateDate,
       RowIndex = :RowIndex, Attribute = :Attribute, Material = :Material,
       MarkupFlag = :MarkupFlag, Confidence = :Confidence, RefMemo = :RefMemo,
       Script = :Script, Notes = :Notes, UsingCount = :UsingCount
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
ENDSQL

BEGINSQL DeleteKisoTankaDBDatas
DELETE FROM KisoTankaDatas
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
ENDSQL

BEGINSQL SelectKisoTankaDBDatasSingle
SELECT D.GroupCodeL, D.GroupCodeM, D.GroupCodeS, D.DataCode, D.Meisyou, D.Kikaku, D.Tani,
       D.UpdateDate, D.RowIndex, D.Attribute, D.Material, D.MarkupFlag, D.Confidence,
       D.RefMemo, D.Script, D.Notes, D.UsingCount,
       (SELECT T.Tanka FROM Tanka T
         WHERE T.GroupCodeL = D.GroupCodeL AND T.GroupCodeM = D.GroupCodeM
           AND T.GroupCodeS = D.GroupCodeS AND T.DataCode = D.DataCode
           AND T.LocateCode = :LocateCode) AS Tanka,
       (SELECT T.LocateCode FROM Tanka T
         WHERE T.GroupCodeL = D.GroupCodeL AND T.GroupCodeM = D.GroupCodeM
           AND T.GroupCodeS = D.GroupCodeS AND T.DataCode = D.DataCode
           AND T.LocateCode = :LocateCode) AS RetLocateCode
  FROM KisoTankaDatas D
 WHERE D.GroupCodeL = :GroupCodeL AND D.GroupCodeM = :GroupCodeM
   AND D.GroupCodeS = :GroupCodeS AND D.DataCode = :DataCode
ENDSQL

BEGINSQL SelectKisoTankaDBDatasMulti
SELECT D.GroupCodeL, D.GroupCodeM, D.GroupCodeS, D.DataCode, D.Meisyou, D.Kikaku, D.Tani,
       D.UpdateDate, D.RowIndex, D.Attribute, D.Material, D.MarkupFlag, D.Confidence,
       D.RefMemo, D.Script, D.Notes, D.UsingCount,
       (SELECT T.Tanka FROM Tanka T
         WHERE T.GroupCodeL = D.GroupCodeL AND T.GroupCodeM = D.GroupCodeM
           AND T.GroupCodeS = D.GroupCodeS AND T.DataCode = D.DataCode
           AND T.LocateCode = :LocateCode) AS Tanka,
       (SELECT T.LocateCode FROM Tanka T
         WHERE T.GroupCodeL = D.GroupCodeL AND T.GroupCodeM = D.GroupCodeM
           AND T.GroupCodeS = D.GroupCodeS AND T.DataCode = D.DataCode
           AND T.LocateCode = :LocateCode) AS RetLocateCode
  FROM KisoTankaDatas D
 WHERE D.GroupCodeL = :GroupCodeL AND D.GroupCodeM = :GroupCodeM
   AND D.GroupCodeS = :GroupCodeS
 ORDER BY D.RowIndex, D.DataCode
ENDSQL

BEGINSQL SelectKisoTankaDBDatasAll
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Kikaku, Tani, UpdateDate,
       RowIndex, Attribute, Material, MarkupFlag, Confidence, RefMemo, Script, Notes,
       UsingCount
  FROM KisoTankaDatas
 ORDER BY GroupCodeL, GroupCodeM, GroupCodeS, RowIndex, DataCode
ENDSQL

// ---- Tanka -----------------------------------------------------------------

BEGINSQL InsertKisoTankaDBTanka
INSERT INTO Tanka
  (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, LocateCode, Tanka, RefMemo)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :DataCode, :LocateCode, :Tanka, :RefMemo)
ENDSQL

BEGINSQL ModifyKisoTankaDBTanka
UPDATE Tanka
   SET Tanka = :Tanka,
       RefMemo = :RefMemo
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode AND LocateCode = :LocateCode
ENDSQL

BEGINSQL DeleteKisoTankaDBTanka
DELETE FROM Tanka
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode AND LocateCode = :LocateCode
ENDSQL

BEGINSQL SelectKisoTankaDBTankaSingle
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, LocateCode, Tanka, RefMemo
  FROM Tanka
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode AND LocateCode = :LocateCode
ENDSQL

BEGINSQL SelectKisoTankaDBTankaMulti
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, LocateCode, Tanka, RefMemo
  FROM Tanka
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
 ORDER BY LocateCode
ENDSQL

// ---- Locate ----------------------------------------------------------------

BEGINSQL AppendKisoTankaDBLocate
INSERT INTO KisoTankaLocate
  (LocateCode, LocateName, UsingCount, RowIndex)
VALUES
  (:LocateCode, :LocateName, :UsingCount,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM KisoTankaLocate))
ENDSQL

BEGINSQL InsertKisoTankaDBLocate
INSERT INTO KisoTankaLocate
  (LocateCode, LocateName, UsingCount, RowIndex)
VALUES
  (:LocateCode, :LocateName, :UsingCount, :RowIndex)
ENDSQL

BEGINSQL ModifyKisoTankaDBLocateWithoutRowIndex
UPDATE KisoTankaLocate
   SET LocateName = :LocateName,
       UsingCount = :UsingCount
 WHERE LocateCode = :LocateCode
ENDSQL

BEGINSQL ModifyKisoTankaDBLocate
UPDATE KisoTankaLocate
   SET LocateName = :LocateName,
       UsingCount = :UsingCount,
       RowIndex = :RowIndex
 WHERE LocateCode = :LocateCode
ENDSQL

BEGINSQL DeleteKisoTankaDBLocate
DELETE FROM KisoTankaLocate
 WHERE LocateCode = :LocateCode
ENDSQL

BEGINSQL SelectKisoTankaDBLocateSingle
SELECT LocateCode, LocateName, UsingCount, RowIndex
  FROM KisoTankaLocate
 WHERE LocateCode = :LocateCode
ENDSQL

BEGINSQL SelectKisoTankaDBLocateMulti
SELECT LocateCode, LocateName, UsingCount, RowIndex
  FROM KisoTankaLocate
 ORDER BY RowIndex, LocateCode
ENDSQL
