Version 0.99
DBVersion 2.01

//
// Tankahyou: the breakdown lines of the unit-price sheets.
//
// Statement parameters are named after the columns (":Name"); comment lines
// inside a block stand at the first column, so that no comment reaches the
// database with a statement.
//

// RowIndex not given: after every line of the table.
BEGINSQL AppendTankahyouDBSheets
INSERT INTO TankahyouSheets
  (
   GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash,
   Meisyou, Kikaku, Tani, UpdateDate, RowIndex,
   Attribute, Material, MarkupFlag, Confidence, RefMemo,
   Abstract, Script, CellScript, Tanka, Kingaku,
   TaniSuuryou, Suuryou, SekouRyou, Total, GUIScript,
   GUIBinSource, GUIInitData, VRound, MRound, DataType,
   ExtFlag, RefProductID, RefGroupCodeL, RefGroupCodeM, RefGroupCodeS,
   RefDataCode, Notes)
VALUES
  (
   :GroupCodeL, :GroupCodeM, :GroupCodeS, :DataCode, :Hash,
   :Meisyou, :Kikaku, :Tani, :UpdateDate, (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM TankahyouSheets),
   :Attribute, :Material, :MarkupFlag, :Confidence, :RefMemo,
   :Abstract, :Script, :CellScript, :Tanka, :Kingaku,
   :TaniSuuryou, :Suuryou, :SekouRyou, :Total, :GUIScript,
   :GUIBinSource, :GUIInitData, :VRound, :MRound, :DataType,
   :ExtFlag, :RefProductID, :RefGroupCodeL, :RefGroupCodeM, :RefGroupCodeS,
   :RefDataCode, :Notes)
ENDSQL

BEGINSQL InsertTankahyouDBSheets
INSERT INTO TankahyouSheets
  (
   GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash,
   Meisyou, Kikaku, Tani, UpdateDate, RowIndex,
   Attribute, Material, MarkupFlag, Confidence, RefMemo,
   Abstract, Script, CellScript, Tanka, Kingaku,
   TaniSuuryou, Suuryou, SekouRyou, Total, GUIScript,
   GUIBinSource, GUIInitData, VRound, MRound, DataType,
   ExtFlag, RefProductID, RefGroupCodeL, RefGroupCodeM, RefGroupCodeS,
   RefDataCode, Notes)
VALUES
  (
   :GroupCodeL, :GroupCodeM, :GroupCodeS, :DataCode, :Hash,
   :Meisyou, :Kikaku, :Tani, :UpdateDate, :RowIndex,
   :Attribute, :Material, :MarkupFlag, :Confidence, :RefMemo,
   :Abstract, :Script, :CellScript, :Tanka, :Kingaku,
   :TaniSuuryou, :Suuryou, :SekouRyou, :Total, :GUIScript,
   :GUIBinSource, :GUIInitData, :VRound, :MRound, :DataType,
   :ExtFlag, :RefProductID, :RefGroupCodeL, :RefGroupCodeM, :RefGroupCodeS,
   :RefDataCode, :Notes)
ENDSQL

BEGINSQL ModifyTankahyouDBSheets
UPDATE TankahyouSheets
   SET
       Meisyou = :Meisyou,
       Kikaku = :Kikaku,
       Tani = :Tani,
       UpdateDate = :UpdateDate,
       RowIndex = :RowIndex,
       Attribute = :Attribute,
       Material = :Material,
       MarkupFlag = :MarkupFlag,
       Confidence = :Confidence,
       RefMemo = :RefMemo,
       Abstract = :Abstract,
       Script = :Script,
       CellScript = :CellScript,
       Tanka = :Tanka,
       Kingaku = :Kingaku,
       TaniSuuryou = :TaniSuuryou,
       Suuryou = :Suuryou,
       SekouRyou = :SekouRyou,
       Total = :Total,
       GUIScript = :GUIScript,
       GUIBinSource = :GUIBinSource,
       GUIInitData = :GUIInitData,
       VRound = :VRound,
       MRound = :MRound,
       DataType = :DataType,
       ExtFlag = :ExtFlag,
       RefProductID = :RefProductID,
       RefGroupCodeL = :RefGroupCodeL,
       RefGroupCodeM = :RefGroupCodeM,
       RefGroupCodeS = :RefGroupCodeS,
       RefDataCode = :RefDataCode,
       Notes = :Notes
 WHERE GroupCodeL = :GroupCodeL
   AND GroupCodeM = :GroupCodeM
   AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
   AND Hash = :Hash
ENDSQL

BEGINSQL ModifyTankahyouDBSheetsWithoutRowIndex
UPDATE TankahyouSheets
   SET
       Meisyou = :Meisyou,
       Kikaku = :Kikaku,
       Tani = :Tani,
       UpdateDate = :UpdateDate,
       Attribute = :Attribute,
       Material = :Material,
       MarkupFlag = :MarkupFlag,
       Confidence = :Confidence,
       RefMemo = :RefMemo,
       Abstract = :Abstract,
       Script = :Script,
       CellScript = :CellScript,
       Tanka = :Tanka,
       Kingaku = :Kingaku,
       TaniSuuryou = :TaniSuuryou,
       Suuryou = :Suuryou,
       SekouRyou = :SekouRyou,
       Total = :Total,
       GUIScript = :GUIScript,
       GUIBinSource = :GUIBinSource,
       GUIInitData = :GUIInitData,
       VRound = :VRound,
       MRound = :MRound,
       DataType = :DataType,
       ExtFlag = :ExtFlag,
       RefProductID = :RefProductID,
       RefGroupCodeL = :RefGroupCodeL,
       RefGroupCodeM = :RefGroupCodeM,
       RefGroupCodeS = :RefGroupCodeS,
       RefDataCode = :RefDataCode,
       Notes = :Notes
 WHERE GroupCodeL = :GroupCodeL
   AND GroupCodeM = :GroupCodeM
   AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
   AND Hash = :Hash
ENDSQL

BEGINSQL DeleteTankahyouDBSheets
DELETE FROM TankahyouSheets
 WHERE GroupCodeL = :GroupCodeL
   AND GroupCodeM = :GroupCodeM
   AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
   AND Hash = :Hash
ENDSQL

BEGINSQL SelectTankahyouDBSheetsSingle
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash, Meisyou, Kikaku, Tani, UpdateDate, RowIndex, Attribute, Material, MarkupFlag, Confidence, RefMemo, Abstract, Script, CellScript, Tanka, Kingaku, TaniSuuryou, Suuryou, SekouRyou, Total, GUIScript, GUIBinSource, GUIInitData, VRound, MRound, DataType, ExtFlag, RefProductID, RefGroupCodeL, RefGroupCodeM, RefGroupCodeS, RefDataCode, Notes
  FROM TankahyouSheets
 WHERE GroupCodeL = :GroupCodeL
   AND GroupCodeM = :GroupCodeM
   AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
   AND Hash = :Hash
ENDSQL

BEGINSQL SelectTankahyouDBSheetsMulti
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash, Meisyou, Kikaku, Tani, UpdateDate, RowIndex, Attribute, Material, MarkupFlag, Confidence, RefMemo, Abstract, Script, CellScript, Tanka, Kingaku, TaniSuuryou, Suuryou, SekouRyou, Total, GUIScript, GUIBinSource, GUIInitData, VRound, MRound, DataType, ExtFlag, RefProductID, RefGroupCodeL, RefGroupCodeM, RefGroupCodeS, RefDataCode, Notes
  FROM TankahyouSheets
 WHERE GroupCodeL = :GroupCodeL
   AND GroupCodeM = :GroupCodeM
   AND GroupCodeS = :GroupCodeS
   AND DataCode = :DataCode
 ORDER BY RowIndex
ENDSQL

BEGINSQL SelectTankahyouDBSheetsAll
SELECT GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash, Meisyou, Kikaku, Tani, UpdateDate, RowIndex, Attribute, Material, MarkupFlag, Confidence, RefMemo, Abstract, Script, CellScript, Tanka, Kingaku, TaniSuuryou, Suuryou, SekouRyou, Total, GUIScript, GUIBinSource, GUIInitData, VRound, MRound, DataType, ExtFlag, RefProductID, RefGroupCodeL, RefGroupCodeM, RefGroupCodeS, RefDataCode, Notes
  FROM TankahyouSheets
 ORDER BY GroupCodeL, GroupCodeM, GroupCodeS, DataCode, RowIndex
ENDSQL

