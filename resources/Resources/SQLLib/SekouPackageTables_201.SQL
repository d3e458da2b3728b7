Version 0.99
DBVersion 2.01

//
// SekouPackage: the category tree (GroupsL, GroupsM), the chapter table
// (DataCapter), the package data and sheets, the condition tables, the
// parameters, the standard unit prices, the environment texts and the
// unit-price correspondence table.
//
// Parameters are named after the columns (":Name"); a copy statement names
// its source keys "S_x" and its destination values "D_x". Comment lines stand
// at the first column, so that no comment reaches the database.
//
// An Append gives the row the next free RowIndex among its siblings; an
// Insert takes the RowIndex it is given.
// A category code of a category select that is empty (or not bound) selects
// every category.
//

// ---- GroupsL ---------------------------------------------------------------

BEGINSQL AppendSekouPackageDBGroupsLByGroupL
INSERT INTO GroupsL
  (CategoryL, GroupName, RowIndex, Visible, ETB)
VALUES
  (:CategoryL, :GroupName,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM GroupsL),
   :Visible, :ETB)
ENDSQL

BEGINSQL InsertSekouPackageDBGroupsL
INSERT INTO GroupsL
  (CategoryL, GroupName, RowIndex, Visible, ETB)
VALUES
  (:CategoryL, :GroupName, :RowIndex, :Visible, :ETB)
ENDSQL

BEGINSQL ModifySekouPackageDBGroupsLWithoutRowIndex
UPDATE GroupsL
   SET GroupName = :GroupName, Visible = :Visible, ETB = :ETB
 WHERE CategoryL = :CategoryL
ENDSQL

BEGINSQL ModifySekouPackageDBGroupsL
UPDATE GroupsL
   SET GroupName = :GroupName, RowIndex = :RowIndex, Visible = :Visible, ETB = :ETB
 WHERE CategoryL = :CategoryL
ENDSQL

BEGINSQL DeleteSekouPackageDBGroupsL
DELETE FROM GroupsL
 WHERE CategoryL = :CategoryL
ENDSQL

BEGINSQL SelectSekouPackageDBGroupsLSingle
SELECT CategoryL, GroupName, RowIndex, Visible, ETB
  FROM GroupsL
 WHERE CategoryL = :CategoryL
ENDSQL

BEGINSQL SelectSekouPackageDBGroupsL
SELECT CategoryL, GroupName, RowIndex, Visible, ETB
  FROM GroupsL
 WHERE (CategoryL = :CategoryL OR COALESCE(CAST(:CategoryL AS VARCHAR(64)), '') = '')
 ORDER BY RowIndex, CategoryL
ENDSQL

// ---- GroupsM ---------------------------------------------------------------

BEGINSQL AppendSekouPackageDBGroupsMByGroupL
INSERT INTO GroupsM
  (CategoryL, CategoryM, GroupName, RowIndex, Visible, ETB)
VALUES
  (:CategoryL, :CategoryM, :GroupName,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM GroupsM
     WHERE CategoryL = :CategoryL),
   :Visible, :ETB)
ENDSQL

BEGINSQL InsertSekouPackageDBGroupsM
INSERT INTO GroupsM
  (CategoryL, CategoryM, GroupName, RowIndex, Visible, ETB)
VALUES
  (:CategoryL, :CategoryM, :GroupName, :RowIndex, :Visible, :ETB)
ENDSQL

BEGINSQL ModifySekouPackageDBGroupsMWithoutRowIndex
UPDATE GroupsM
   SET GroupName = :GroupName, Visible = :Visible, ETB = :ETB
 WHERE CategoryL = :CategoryL AND CategoryM = :CategoryM
ENDSQL

BEGINSQL ModifySekouPackageDBGroupsM
UPDATE GroupsM
   SET GroupName = :GroupName, RowIndex = :RowIndex, Visible = :Visible, ETB = :ETB
 WHERE CategoryL = :CategoryL AND CategoryM = :CategoryM
ENDSQL

BEGINSQL DeleteSekouPackageDBGroupsM
DELETE FROM GroupsM
 WHERE CategoryL = :CategoryL AND CategoryM = :CategoryM
ENDSQL

BEGINSQL SelectSekouPackageDBGroupsMSingle
SELECT CategoryL, CategoryM, GroupName, RowIndex, Visible, ETB
  FROM GroupsM
 WHERE CategoryL = :CategoryL AND CategoryM = :CategoryM
ENDSQL

BEGINSQL SelectSekouPackageDBGroupsM
SELECT CategoryL, CategoryM, GroupName, RowIndex, Visible, ETB
  FROM GroupsM
 WHERE (CategoryL = :CategoryL OR COALESCE(CAST(:CategoryL AS VARCHAR(64)), '') = '')
   AND (CategoryM = :CategoryM OR COALESCE(CAST(:CategoryM AS VARCHAR(64)), '') = '')
 ORDER BY CategoryL, RowIndex, CategoryM
ENDSQL

// ---- DataCapter ------------------------------------------------------------

BEGINSQL AppendSekouPackageDBDataCapter
INSERT INTO DataCapter
  (CategoryL, CategoryM, GroupCodeL, GroupCodeM, GroupCodeS, Meisyou, RowIndex)
VALUES
  (:CategoryL, :CategoryM, :GroupCodeL, :GroupCodeM, :GroupCodeS, :Meisyou,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM DataCapter
     WHERE CategoryL = :CategoryL AND CategoryM = :CategoryM))
ENDSQL

BEGINSQL InsertSekouPackageDBDataCapter
INSERT INTO DataCapter
  (CategoryL, CategoryM, GroupCodeL, GroupCodeM, GroupCodeS, Meisyou, RowIndex)
VALUES
  (:CategoryL, :CategoryM, :GroupCodeL, :GroupCodeM, :GroupCodeS, :Meisyou, :RowIndex)
ENDSQL

BEGINSQL ModifySekouPackageDBDataCapterWithoutRowIndex
UPDATE DataCapter
   SET Meisyou = :Meisyou
 WHERE CategoryL = :CategoryL AND CategoryM = :CategoryM AND GroupCodeL = :GroupCodeL
   AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL ModifySekouPackageDBDataCapter
UPDATE DataCapter
   SET Meisyou = :Meisyou, RowIndex = :RowIndex
 WHERE CategoryL = :CategoryL AND CategoryM = :CategoryM AND GroupCodeL = :GroupCodeL
   AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL DeleteSekouPackageDBDataCapter
DELETE FROM DataCapter
 WHERE CategoryL = :CategoryL AND CategoryM = :CategoryM AND GroupCodeL = :GroupCodeL
   AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL SelectSekouPackageDBDataCapterSingle
SELECT CategoryL, CategoryM, GroupCodeL, GroupCodeM, GroupCodeS, Meisyou, RowIndex
  FROM DataCapter
 WHERE CategoryL = :CategoryL AND CategoryM = :CategoryM AND GroupCodeL = :GroupCodeL
   AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
ENDSQL

BEGINSQL SelectSekouPackageDBDataCapter
SELECT CategoryL, CategoryM, GroupCodeL, GroupCodeM, GroupCodeS, Meisyou, RowIndex
  FROM DataCapter
 WHERE (CategoryL = :CategoryL OR COALESCE(CAST(:CategoryL AS VARCHAR(64)), '') = '')
   AND (CategoryM = :CategoryM OR COALESCE(CAST(:CategoryM AS VARCHAR(64)), '') = '')
 ORDER BY CategoryL, CategoryM, RowIndex
ENDSQL

BEGINSQL SelectSekouPackageDBDataCapterAll
SELECT CategoryL, CategoryM, GroupCodeL, GroupCodeM, GroupCodeS, Meisyou, RowIndex
  FROM DataCapter
 ORDER BY CategoryL, CategoryM, GroupCodeL, GroupCodeM, GroupCodeS
ENDSQL

// ---- JokenName -------------------------------------------------------------

BEGINSQL InsertSekouPackageDBJokenName
INSERT INTO JokenName
  (GroupCodeL, GroupCodeM, GroupCodeS, JokenCode, RowIndex, Meisyou, DataType, Visible)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :JokenCode, :RowIndex, :Meisyou, :DataType,
   :Visible)
ENDSQL

BEGINSQL ModifySekouPackageDBJokenName
UPDATE JokenName
   SET RowIndex = :RowIndex, Meisyou = :Meisyou, DataType = :DataType, Visible = :Visible
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND JokenCode = :JokenCode
ENDSQL

BEGINSQL DeleteSekouPackageDBJokenName
DELETE FROM JokenName
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND JokenCode = :JokenCode
ENDSQL

BEGINSQL SelectSekouPackageDBJokenNameSingle
SELECT GroupCodeL, GroupCodeM, GroupCodeS, JokenCode, RowIndex, Meisyou, DataType, Visible
  FROM JokenName
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND JokenCode = :JokenCode
ENDSQL

BEGINSQL SelectSekouPackageDBJokenName
SELECT GroupCodeL, GroupCodeM, GroupCodeS, JokenCode, RowIndex, Meisyou, DataType, Visible
  FROM JokenName
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
 ORDER BY RowIndex, JokenCode
ENDSQL

BEGINSQL SelectSekouPackageDBJokenNameAll
SELECT GroupCodeL, GroupCodeM, GroupCodeS, JokenCode, RowIndex, Meisyou, DataType, Visible
  FROM JokenName
 ORDER BY GroupCodeL, GroupCodeM, GroupCodeS, RowIndex, JokenCode
ENDSQL

// ---- JokenElement ----------------------------------------------------------

BEGINSQL InsertSekouPackageDBJokenElement
INSERT INTO JokenElement
  (GroupCodeL, GroupCodeM, GroupCodeS, JokenCode, ItemCode, Meisyou)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :JokenCode, :ItemCode, :Meisyou)
ENDSQL

BEGINSQL ModifySekouPackageDBJokenElement
UPDATE JokenElement
   SET Meisyou = :Meisyou
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND JokenCode = :JokenCode AND ItemCode = :ItemCode
ENDSQL

BEGINSQL DeleteSekouPackageDBJokenElement
DELETE FROM JokenElement
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND JokenCode = :JokenCode AND ItemCode = :ItemCode
ENDSQL

BEGINSQL SelectSekouPackageDBJokenElementSingle
SELECT GroupCodeL, GroupCodeM, GroupCodeS, JokenCode, ItemCode, Meisyou
  FROM JokenElement
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND JokenCode = :JokenCode AND ItemCode = :ItemCode
ENDSQL

BEGINSQL SelectSekouPackageDBJokenElement
SELECT GroupCodeL, GroupCodeM, GroupCodeS, JokenCode, ItemCode, Meisyou
  FROM JokenElement
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
 ORDER BY JokenCode, ItemCode
ENDSQL

BEGINSQL SelectSekouPackageDBJokenElementAll
SELECT GroupCodeL, GroupCodeM, GroupCodeS, JokenCode, ItemCode, Meisyou
  FROM JokenElement
 ORDER BY GroupCodeL, GroupCodeM, GroupCodeS, JokenCode, ItemCode
ENDSQL

// ---- JokenMatrix -----------------------------------------------------------

BEGINSQL InsertSekouPackageDBJokenMatrix
INSERT INTO JokenMatrix
  (GroupCodeL, GroupCodeM, GroupCodeS, Combination, DataCode)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :Combination, :DataCode)
ENDSQL

BEGINSQL ModifySekouPackageDBJokenMatrix
UPDATE JokenMatrix
   SET DataCode = :DataCode
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND Combination = :Combination
ENDSQL

BEGINSQL DeleteSekouPackageDBJokenMatrix
DELETE FROM JokenMatrix
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND Combination = :Combination
ENDSQL

BEGINSQL SelectSekouPackageDBJokenMatrixSingle
SELECT GroupCodeL, GroupCodeM, GroupCodeS, Combination, DataCode
  FROM JokenMatrix
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND Combination = :Combination
ENDSQL

BEGINSQL SelectSekouPackageDBJokenMatrix
SELECT GroupCodeL, GroupCodeM, GroupCodeS, Combination, DataCode
  FROM JokenMatrix
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
 ORDER BY Combination
ENDSQL

BEGINSQL SelectSekouPackageDBJokenMatrixAll
SELECT GroupCodeL, GroupCodeM, GroupCodeS, Combination, DataCode
  FROM JokenMatrix
 ORDER BY GroupCodeL, GroupCodeM, GroupCodeS, Combination
ENDSQL

// ---- Datas -----------------------------------------------------------------

BEGINSQL InsertSekouPackageDBDatas
INSERT INTO Datas
  (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Kikaku, Tani, Tanka, LTanka,
   UpdateDate, Attribute, Material, Confidence, RefMemo, Abstract, Script, CellScript,
   VRound, MRound, PRound, Notes, SnowFlag, HSekouFlag)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :DataCode, :Meisyou, :Kikaku, :Tani, :Tanka,
   :LTanka, :UpdateDate, :Attribute, :Material, :Confidence, :RefMemo, :Abstract, :Script,
   :CellScript, :VRound, :MRound, :PRound, :Notes, :SnowFlag, :HSekouFlag)
ENDSQL

BEGINSQL ModifySekouPackageDBDatas
UPDATE Datas
   SET Meisyou = :Meisyou, Kikaku = :Kikaku, Tani = :Tani, Tanka = :Tanka, LTanka = :LTanka,
       UpdateDate = :UpdateDate, Attribute = :Attribute, Material = :Material,
       Confidence = :Confidence, RefMemo = :RefMemo, Abstract = :Abstract, Script = :Script,
       CellScript = :CellScript, VRound = :VRound, MRound = :MRound, PRound = :PRound,
       Notes = :Notes, SnowFlag = :SnowFlag, HSekouFlag = :HSekouFlag
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
ENDSQL

BEGINSQL DeleteSekouPackageDBDatas
DELETE FROM Datas
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
ENDSQL

BEGINSQL SelectSekouPackageDBDatasSingle
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Kikaku, Tani, Tanka, LTanka,
       UpdateDate, Attribute, Material, Confidence, RefMemo, Abstract, Script, CellScript,
       VRound, MRound, PRound, Notes, SnowFlag, HSekouFlag
  FROM Datas
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
ENDSQL

BEGINSQL SelectSekouPackageDBDatasMulti
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Kikaku, Tani, Tanka, LTanka,
       UpdateDate, Attribute, Material, Confidence, RefMemo, Abstract, Script, CellScript,
       VRound, MRound, PRound, Notes, SnowFlag, HSekouFlag
  FROM Datas
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
 ORDER BY DataCode
ENDSQL

BEGINSQL SelectSekouPackageDBDatasAll
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Meisyou, Kikaku, Tani, Tanka, LTanka,
       UpdateDate, Attribute, Material, Confidence, RefMemo, Abstract, Script, CellScript,
       VRound, MRound, PRound, Notes, SnowFlag, HSekouFlag
  FROM Datas
 ORDER BY GroupCodeL, GroupCodeM, GroupCodeS, DataCode
ENDSQL

// ---- Sheets ----------------------------------------------------------------

BEGINSQL AppendSekouPackageDBSheets
INSERT INTO Sheets
  (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash, RowIndex, Attribute, RefDataCode,
   DataType, Meisyou, Tanka, Tani, LTanka, Suuryou, Rate, Percentage, VRound, MRound,
   PRound, Script, CellScript)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :DataCode, :Hash,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM Sheets
     WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
       AND DataCode = :DataCode),
   :Attribute, :RefDataCode, :DataType, :Meisyou, :Tanka, :Tani, :LTanka, :Suuryou, :Rate,
   :Percentage, :VRound, :MRound, :PRound, :Script, :CellScript)
ENDSQL

BEGINSQL InsertSekouPackageDBSheets
INSERT INTO Sheets
  (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash, RowIndex, Attribute, RefDataCode,
   DataType, Meisyou, Tanka, Tani, LTanka, Suuryou, Rate, Percentage, VRound, MRound,
   PRound, Script, CellScript)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :DataCode, :Hash, :RowIndex, :Attribute,
   :RefDataCode, :DataType, :Meisyou, :Tanka, :Tani, :LTanka, :Suuryou, :Rate, :Percentage,
   :VRound, :MRound, :PRound, :Script, :CellScript)
ENDSQL

BEGINSQL ModifySekouPackageDBSheetsWithoutRowIndex
UPDATE Sheets
   SET Attribute = :Attribute, RefDataCode = :RefDataCode, DataType = :DataType,
       Meisyou = :Meisyou, Tanka = :Tanka, Tani = :Tani, LTanka = :LTanka,
       Suuryou = :Suuryou, Rate = :Rate, Percentage = :Percentage, VRound = :VRound,
       MRound = :MRound, PRound = :PRound, Script = :Script, CellScript = :CellScript
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode AND Hash = :Hash
ENDSQL

BEGINSQL ModifySekouPackageDBSheets
UPDATE Sheets
   SET RowIndex = :RowIndex, Attribute = :Attribute, RefDataCode = :RefDataCode,
       DataType = :DataType, Meisyou = :Meisyou, Tanka = :Tanka, Tani = :Tani,
       LTanka = :LTanka, Suuryou = :Suuryou, Rate = :Rate, Percentage = :Percentage,
       VRound = :VRound, MRound = :MRound, PRound = :PRound, Script = :Script,
       CellScript = :CellScript
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode AND Hash = :Hash
ENDSQL

BEGINSQL DeleteSekouPackageDBSheets
DELETE FROM Sheets
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode AND Hash = :Hash
ENDSQL

BEGINSQL SelectSekouPackageDBSheetsSingle
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash, RowIndex, Attribute, RefDataCode,
       DataType, Meisyou, Tanka, Tani, LTanka, Suuryou, Rate, Percentage, VRound, MRound,
       PRound, Script, CellScript
  FROM Sheets
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode AND Hash = :Hash
ENDSQL

BEGINSQL SelectSekouPackageDBSheets
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash, RowIndex, Attribute, RefDataCode,
       DataType, Meisyou, Tanka, Tani, LTanka, Suuryou, Rate, Percentage, VRound, MRound,
       PRound, Script, CellScript
  FROM Sheets
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
 ORDER BY RowIndex, Hash
ENDSQL

BEGINSQL SelectSekouPackageDBSheetsAll
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash, RowIndex, Attribute, RefDataCode,
       DataType, Meisyou, Tanka, Tani, LTanka, Suuryou, Rate, Percentage, VRound, MRound,
       PRound, Script, CellScript
  FROM Sheets
 ORDER BY GroupCodeL, GroupCodeM, GroupCodeS, DataCode, RowIndex, Hash
ENDSQL

// ---- Parameters ------------------------------------------------------------

BEGINSQL InsertSekouPackageDBParameters
INSERT INTO Parameters
  (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash, Attribute, ItemCode, Section,
   Meisyou, Tani, Value1)
VALUES
  (:GroupCodeL, :GroupCodeM, :GroupCodeS, :DataCode, :Hash, :Attribute, :ItemCode, :Section,
   :Meisyou, :Tani, :Value1)
ENDSQL

BEGINSQL ModifySekouPackageDBParameters
UPDATE Parameters
   SET Attribute = :Attribute, Section = :Section, Meisyou = :Meisyou, Tani = :Tani,
       Value1 = :Value1
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode AND Hash = :Hash AND ItemCode = :ItemCode
ENDSQL

// Every item of the parameter row.
BEGINSQL DeleteSekouPackageDBParameters
DELETE FROM Parameters
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode AND Hash = :Hash
ENDSQL

BEGINSQL SelectSekouPackageDBParametersSingle
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash, Attribute, ItemCode, Section,
       Meisyou, Tani, Value1
  FROM Parameters
 WHERE GroupCodeL = :GroupCodeL AND GroupCodeM = :GroupCodeM AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode AND Hash = :Hash AND ItemCode = :ItemCode
ENDSQL

BEGINSQL SelectSekouPackageDBParametersMulti
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash, Attribute, ItemCode, Section,
       Meisyou, Tani, Value1
  FROM Parameters
 ORDER BY GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash, ItemCode
ENDSQL

BEGINSQL SelectSekouPackageDBParameters
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash, Attribute, ItemCode, Section,
       Meisyou, Tani, Value1
  FROM Parameters
 WHERE DataCode = :DataCode
 ORDER BY GroupCodeL, GroupCodeM, GroupCodeS, Hash, ItemCode
ENDSQL

// ---- StdTanka --------------------------------------------------------------

BEGINSQL InsertSekouPackageDBStdTanka
INSERT INTO StdTanka
  (DataCode, Attribute, Meisyou, Kikaku, Tani, Tanka, BTanka, KTanka, MRound, ExtFlag,
   UpdateDate, Datas)
VALUES
  (:DataCode, :Attribute, :Meisyou, :Kikaku, :Tani, :Tanka, :BTanka, :KTanka, :MRound,
   :ExtFlag, :UpdateDate, :Datas)
ENDSQL

BEGINSQL ModifySekouPackageDBStdTanka
UPDATE StdTanka
   SET Attribute = :Attribute, Meisyou = :Meisyou, Kikaku = :Kikaku, Tani = :Tani,
       Tanka = :Tanka, BTanka = :BTanka, KTanka = :KTanka, MRound = :MRound,
       ExtFlag = :ExtFlag, UpdateDate = :UpdateDate, Datas = :Datas
 WHERE DataCode = :DataCode
ENDSQL

BEGINSQL DeleteSekouPackageDBStdTanka
DELETE FROM StdTanka
 WHERE DataCode = :DataCode
ENDSQL

BEGINSQL SelectSekouPackageDBStdTankaSingle
SELECT DataCode, Attribute, Meisyou, Kikaku, Tani, Tanka, BTanka, KTanka, MRound, ExtFlag,
       UpdateDate, Datas
  FROM StdTanka
 WHERE DataCode = :DataCode
ENDSQL

BEGINSQL SelectSekouPackageDBStdTankaMulti
SELECT DataCode, Attribute, Meisyou, Kikaku, Tani, Tanka, BTanka, KTanka, MRound, ExtFlag,
       UpdateDate, Datas
  FROM StdTanka
 ORDER BY DataCode
ENDSQL

BEGINSQL SelectSekouPackageDBStdTanka
SELECT DataCode, Attribute, Meisyou, Kikaku, Tani, Tanka, BTanka, KTanka, MRound, ExtFlag,
       UpdateDate, Datas
  FROM StdTanka
 WHERE DataCode = :DataCode
 ORDER BY DataCode
ENDSQL

// ---- TankaCorrTable --------------------------------------------------------

BEGINSQL InsertSekouPackageDBTankaCorrTable
INSERT INTO TankaCorrTable
  (DataCode, Attribute, RefGroupCodeL, RefGroupCodeM, RefGroupCodeS, RefDataCode)
VALUES
  (:DataCode, :Attribute, :RefGroupCodeL, :RefGroupCodeM, :RefGroupCodeS, :RefDataCode)
ENDSQL

BEGINSQL ModifySekouPackageDBTankaCorrTable
UPDATE TankaCorrTable
   SET Attribute = :Attribute, RefGroupCodeL = :RefGroupCodeL,
       RefGroupCodeM = :RefGroupCodeM, RefGroupCodeS = :RefGroupCodeS,
       RefDataCode = :RefDataCode
 WHERE DataCode = :DataCode
ENDSQL

BEGINSQL DeleteSekouPackageDBTankaCorrTable
DELETE FROM TankaCorrTable
 WHERE DataCode = :DataCode
ENDSQL

BEGINSQL SelectSekouPackageDBTankaCorrTableSingle
SELECT DataCode, Attribute, RefGroupCodeL, RefGroupCodeM, RefGroupCodeS, RefDataCode
  FROM TankaCorrTable
 WHERE DataCode = :DataCode
ENDSQL

BEGINSQL SelectSekouPackageDBTankaCorrTableMulti
SELECT DataCode, Attribute, RefGroupCodeL, RefGroupCodeM, RefGroupCodeS, RefDataCode
  FROM TankaCorrTable
 ORDER BY DataCode
ENDSQL

BEGINSQL SelectSekouPackageDBTankaCorrTable
SELECT DataCode, Attribute, RefGroupCodeL, RefGroupCodeM, RefGroupCodeS, RefDataCode
  FROM TankaCorrTable
 WHERE DataCode = :DataCode
 ORDER BY DataCode
ENDSQL

// ---- Environment -----------------------------------------------------------

// Rows are written with RowIndex and Source only; DataCode stays empty.
BEGINSQL InsertSekouPackageDBEnvironment
INSERT INTO Environment
  (RowIndex, Source)
VALUES
  (:RowIndex, :Source)
ENDSQL

BEGINSQL ModifySekouPackageDBEnvironment
UPDATE Environment
   SET Source = :Source
 WHERE RowIndex = :RowIndex
ENDSQL

BEGINSQL DeleteSekouPackageDBEnvironment
DELETE FROM Environment
 WHERE DataCode = :DataCode
ENDSQL

BEGINSQL SelectSekouPackageDBEnvironmentSingle
SELECT RowIndex, Source
  FROM Environment
 WHERE DataCode = :DataCode
ENDSQL

BEGINSQL SelectSekouPackageDBEnvironmentMulti
SELECT RowIndex, Source
  FROM Environment
 ORDER BY RowIndex
ENDSQL

BEGINSQL SelectSekouPackageDBEnvironment
SELECT RowIndex, Source
  FROM Environment
 WHERE DataCode = :DataCode
 ORDER BY RowIndex
ENDSQL
