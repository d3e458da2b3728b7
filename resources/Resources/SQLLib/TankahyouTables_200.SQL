Version 0.99
DBVersion 2.00

//
// Tankahyou: the group tree and the unit-price sheets.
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

// ---- Groups ----------------------------------------------------------------

BEGINSQL AppendTankahyouDBGroupsByGroupL
INSERT INTO TankahyouGroups
  (GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :GroupName, :TreeLevel,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM TankahyouGroups
     WHERE TreeLevel = 1),
   :ETB)
ENDSQL

BEGINSQL AppendTankahyouDBGroupsByGroupM
INSERT INTO TankahyouGroups
  (GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :GroupName, :TreeLevel,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM TankahyouGroups
     WHERE TreeLevel = 2 AND GroupCodeL = :GroupCodeL),
   :ETB)
ENDSQL

BEGINSQL AppendTankahyouDBGroupsByGroupS
INSERT INTO TankahyouGroups
  (GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :GroupName, :TreeLevel,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM TankahyouGroups
     WHERE TreeLevel = 3 AND GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM),
   :ETB)
ENDSQL

BEGINSQL InsertTankahyouDBGroups
INSERT INTO TankahyouGroups
  (GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :GroupName, :TreeLevel, :RowIndex, :ETB)
ENDSQL

BEGINSQL ModifyTankahyouDBGroupsWithoutRowIndex
UPDATE TankahyouGroups
   SET GroupName = :GroupName, TreeLevel = :TreeLevel, ETB = :ETB
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL ModifyTankahyouDBGroups
UPDATE TankahyouGroups
   SET GroupName = :GroupName, TreeLevel = :TreeLevel, RowIndex = :RowIndex, ETB = :ETB
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL DeleteTankahyouDBGroups
DELETE FROM TankahyouGroups
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL SelectTankahyouDBGroupsByGroupL
SELECT GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB
  FROM TankahyouGroups
 WHERE TreeLevel = 1
   AND (GroupCodeL = :GroupCodeL OR COALESCE(CAST(:GroupCodeL AS VARCHAR(64)), '') = '')
 ORDER BY RowIndex, GroupCodeL
ENDSQL

BEGINSQL SelectTankahyouDBGroupsByGroupM
SELECT GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB
  FROM TankahyouGroups
 WHERE TreeLevel = 2 AND GroupCodeL = :GroupCodeL
   AND (GroupCodeM = :GroupCodeM OR COALESCE(CAST(:GroupCodeM AS VARCHAR(64)), '') = '')
 ORDER BY RowIndex, GroupCodeM
ENDSQL

BEGINSQL SelectTankahyouDBGroupsByGroupS
SELECT GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB
  FROM TankahyouGroups
 WHERE TreeLevel = 3 AND GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM
   AND (GroupCodeS = :GroupCodeS OR COALESCE(CAST(:GroupCodeS AS VARCHAR(64)), '') = '')
 ORDER BY RowIndex, GroupCodeS
ENDSQL

BEGINSQL SelectTankahyouDBGroupsSingle
SELECT GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB
  FROM TankahyouGroups
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL SelectTankahyouDBGroups
SELECT GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB
  FROM TankahyouGroups
 ORDER BY GroupCodeL, GroupCodeM, GroupCodeS
ENDSQL

// One row of a copied group: the source row's values under the destination
// keys and RowIndex.
BEGINSQL CopyTankahyouGroups
INSERT INTO TankahyouGroups
  (GroupCodeL, GroupCodeM, GroupCodeS, GroupName, TreeLevel, RowIndex, ETB)
SELECT :D_GroupCodeL, :D_GroupCodeM, :D_GroupCodeS, GroupName, TreeLevel, :D_RowIndex, ETB
  FROM TankahyouGroups
 WHERE GroupCodeL = :S_GroupCodeL AND GroupCodeM = :S_GroupCodeM
   AND GroupCodeS = :S_GroupCodeS
ENDSQL

// ---- Datas -----------------------------------------------------------------

BEGINSQL AppendTankahyouDBDatas
INSERT INTO TankahyouDatas
  (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Kikaku, Tani, UpdateDate,
   RowIndex, Attribute, Material, MarkupFlag, Confidence, RefMemo, Abstract, Script,
   CellScript, Tanka, Kingaku, TaniSuuryou, SekouRyou, Total, GUIScript, GUIBinSource,
   GUIInitData, VRound, MRound, Notes, UsingCount)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :DataCode, :Meisyou, :Kikaku, :Tani, :UpdateDate,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM TankahyouDatas
     WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS),
   :Attribute, :Material, :MarkupFlag, :Confidence, :RefMemo, :Abstract, :Script,
   :CellScript, :Tanka, :Kingaku, :TaniSuuryou, :SekouRyou, :Total, :GUIScript,
   :GUIBinSource, :GUIInitData, :VRound, :MRound, :Notes, :UsingCount)
ENDSQL

BEGINSQL InsertTankahyouDBDatas
INSERT INTO TankahyouDatas
  (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Kikaku, Tani, UpdateDate,
   RowIndex, Attribute, Material, MarkupFlag, Confidence, RefMemo, Abstract, Script,
   CellScript, Tanka, Kingaku, TaniSuuryou, SekouRyou, Total, GUIScript, GUIBinSource,
   GUIInitData, VRound, MRound, Notes, UsingCount)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :DataCode, :Meisyou, :Kikaku, :Tani, :UpdateDate,
   :RowIndex, :Attribute, :Material, :MarkupFlag, :Confidence, :RefMemo, :Abstract, :Script,
   :CellScript, :Tanka, :Kingaku, :TaniSuuryou, :SekouRyou, :Total, :GUIScript,
   :GUIBinSource, :GUIInitData, :VRound, :MRound, :Notes, :UsingCount)
ENDSQL

BEGINSQL ModifyTankahyouDBDatasWithoutRowIndex
UPDATE TankahyouDatas
   SET Meisyou = :Meisyou, Kikaku = :Kikaku, Tani = :Tani, UpdateDate = :UpdateDate,
       Attribute = :Attribute, Material = :Material, MarkupFlag = :MarkupFlag,
       Confidence = :Confidence, RefMemo = :RefMemo, Abstract = :Abstract, Script = :Script,
       CellScript = :CellScript, Tanka = :Tanka, Kingaku = :Kingaku,
       TaniSuuryou = :TaniSuuryou, SekouRyou = :SekouRyou, Total = :Total,
       GUIScript = :GUIScript, GUIBinSource = :GUIBinSource, GUIInitData = :GUIInitData,
       VRound = :VRound, MRound = :MRound, Notes = :Notes, UsingCount = :UsingCount
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
ENDSQL

BEGINSQL ModifyTankahyouDBDatas
UPDATE TankahyouDatas
   SET Meisyou = :Meisyou, Kikaku = :Kikaku, Tani = :Tani, UpdateDate = :UpdateDate,
       RowIndex = :RowIndex, Attribute = :Attribute, Material = :Material,
       MarkupFlag = :MarkupFlag, Confidence = :Confidence, RefMemo = :RefMemo,
       Abstract = :Abstract, Script = :Script, CellScript = :CellScript, Tanka = :Tanka,
       Kingaku = :Kingaku, TaniSuuryou = :TaniSuuryou, SekouRyou = :SekouRyou,
       Total = :Total, GUIScript = :GUIScript, GUIBinSource = :GUIBinSource,
       GUIInitData = :GUIInitData, VRound = :VRound, MRound = :MRound, Notes = :Notes,
       UsingCount = :UsingCount
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
ENDSQL

BEGINSQL DeleteTankahyouDBDatas
DELETE FROM TankahyouDatas
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
ENDSQL

BEGINSQL SelectTankahyouDBDatasSingle
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Kikaku, Tani, UpdateDate,
       RowIndex, Attribute, Material, MarkupFlag, Confidence, RefMemo, Abstract, Script,
       CellScript, Tanka, Kingaku, TaniSuuryou, SekouRyou, Total, GUIScript, GUIBinSource,
       GUIInitData, VRound, MRound, Notes, UsingCount
  FROM TankahyouDatas
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
ENDSQL

BEGINSQL SelectTankahyouDBDatasMulti
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Kikaku, Tani, UpdateDate,
       RowIndex, Attribute, Material, MarkupFlag, Confidence, RefMemo, Abstract, Script,
       CellScript, Tanka, Kingaku, TaniSuuryou, SekouRyou, Total, GUIScript, GUIBinSource,
       GUIInitData, VRound, MRound, Notes, UsingCount
  FROM TankahyouDatas
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
 ORDER BY RowIndex, DataCode
ENDSQL

BEGINSQL SelectTankahyouDBDatasAll
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Kikaku, Tani, UpdateDate,
       RowIndex, Attribute, Material, MarkupFlag, Confidence, RefMemo, Abstract, Script,
       CellScript, Tanka, Kingaku, TaniSuuryou, SekouRyou, Total, GUIScript, GUIBinSource,
       GUIInitData, VRound, MRound, Notes, UsingCount
  FROM TankahyouDatas
 ORDER BY GroupCodeL, GroupCodeM, GroupCodeS, RowIndex, DataCode
ENDSQL
