Version 0.99
DBVersion 2.01

//
// Syokeihi: the lines of the miscellaneous-cost sheet.
//
// Parameters are named after the columns (":Name"); a copy statement names
// its source keys "S_x" and its destination values "D_x". Comment lines stand
// at the first column, so that no comment reaches the database.
//
// An Append gives the row the next free RowIndex among its siblings; an
// Insert takes the RowIndex it is given.
//

// ---- Sheets ----------------------------------------------------------------

BEGINSQL AppendSyokeihiDBSheets
INSERT INTO SyokeihiSheets
  (Hash, RowIndex, Layer, Attribute, Material, Meisyou, Kikaku, Tani, RefMemo, Abstract,
   Tanka, Kingaku, Suuryou, TaniSuuryou, VRound, MRound, Script, CellScript, DataType,
   MarkupFlag, ExtFlag, Notes, RefProductID, RefGroupCodeL, RefGroupCodeM, RefGroupCodeS,
   RefDataCode)
VALUES
  (:Hash,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM SyokeihiSheets),
   :Layer, :Attribute, :Material, :Meisyou, :Kikaku, :Tani, :RefMemo, :Abstract, :Tanka,
   :Kingaku, :Suuryou, :TaniSuuryou, :VRound, :MRound, :Script, :CellScript, :DataType,
   :MarkupFlag, :ExtFlag, :Notes, :RefProductID, :RefGroupCodeL, :RefGroupCodeM,
   :RefGroupCodeS, :RefDataCode)
ENDSQL

BEGINSQL InsertSyokeihiDBSheets
INSERT INTO SyokeihiSheets
  (Hash, RowIndex, Layer, Attribute, Material, Meisyou, Kikaku, Tani, RefMemo, Abstract,
   Tanka, Kingaku, Suuryou, TaniSuuryou, VRound, MRound, Script, CellScript, DataType,
   MarkupFlag, ExtFlag, Notes, RefProductID, RefGroupCodeL, RefGroupCodeM, RefGroupCodeS,
   RefDataCode)
VALUES
  (:Hash, :RowIndex, :Layer, :Attribute, :Material, :Meisyou, :Kikaku, :Tani, :RefMemo,
   :Abstract, :Tanka, :Kingaku, :Suuryou, :TaniSuuryou, :VRound, :MRound, :Script,
   :CellScript, :DataType, :MarkupFlag, :ExtFlag, :Notes, :RefProductID, :RefGroupCodeL,
   :RefGroupCodeM, :RefGroupCodeS, :RefDataCode)
ENDSQL

BEGINSQL ModifySyokeihiDBSheetsWithoutRowIndex
UPDATE SyokeihiSheets
   SET Layer = :Layer, Attribute = :Attribute, Material = :Material, Meisyou = :Meisyou,
       Kikaku = :Kikaku, Tani = :Tani, RefMemo = :RefMemo, Abstract = :Abstract,
       Tanka = :Tanka, Kingaku = :Kingaku, Suuryou = :Suuryou, TaniSuuryou = :TaniSuuryou,
       VRound = :VRound, MRound = :MRound, Script = :Script, CellScript = :CellScript,
       DataType = :DataType, MarkupFlag = :MarkupFlag, ExtFlag = :ExtFlag, Notes = :Notes,
       RefProductID = :RefProductID, RefGroupCodeL = :RefGroupCodeL,
       RefGroupCodeM = :RefGroupCodeM, RefGroupCodeS = :RefGroupCodeS,
       RefDataCode = :RefDataCode
 WHERE Hash = :Hash
ENDSQL

BEGINSQL ModifySyokeihiDBSheets
UPDATE SyokeihiSheets
   SET RowIndex = :RowIndex, Layer = :Layer, Attribute = :Attribute, Material = :Material,
       Meisyou = :Meisyou, Kikaku = :Kikaku, Tani = :Tani, RefMemo = :RefMemo,
       Abstract = :Abstract, Tanka = :Tanka, Kingaku = :Kingaku, Suuryou = :Suuryou,
       TaniSuuryou = :TaniSuuryou, VRound = :VRound, MRound = :MRound, Script = :Script,
       CellScript = :CellScript, DataType = :DataType, MarkupFlag = :MarkupFlag,
       ExtFlag = :ExtFlag, Notes = :Notes, RefProductID = :RefProductID,
       RefGroupCodeL = :RefGroupCodeL, RefGroupCodeM = :RefGroupCodeM,
       RefGroupCodeS = :RefGroupCodeS, RefDataCode = :RefDataCode
 WHERE Hash = :Hash
ENDSQL

BEGINSQL DeleteSyokeihiDBSheets
DELETE FROM SyokeihiSheets
 WHERE Hash = :Hash
ENDSQL

BEGINSQL SelectSyokeihiDBSheetsSingle
SELECT Hash, RowIndex, Layer, Attribute, Material, Meisyou, Kikaku, Tani, RefMemo, Abstract,
       Tanka, Kingaku, Suuryou, TaniSuuryou, VRound, MRound, Script, CellScript, DataType,
       MarkupFlag, ExtFlag, Notes, RefProductID, RefGroupCodeL, RefGroupCodeM,
       RefGroupCodeS, RefDataCode
  FROM SyokeihiSheets
 WHERE Hash = :Hash
ENDSQL

BEGINSQL SelectSyokeihiDBSheetsMulti
SELECT Hash, RowIndex, Layer, Attribute, Material, Meisyou, Kikaku, Tani, RefMemo, Abstract,
       Tanka, Kingaku, Suuryou, TaniSuuryou, VRound, MRound, Script, CellScript, DataType,
       MarkupFlag, ExtFlag, Notes, RefProductID, RefGroupCodeL, RefGroupCodeM,
       RefGroupCodeS, RefDataCode
  FROM SyokeihiSheets
 ORDER BY RowIndex, Hash
ENDSQL

BEGINSQL SelectSyokeihiDBSheetsAll
SELECT Hash, RowIndex, Layer, Attribute, Material, Meisyou, Kikaku, Tani, RefMemo, Abstract,
       Tanka, Kingaku, Suuryou, TaniSuuryou, VRound, MRound, Script, CellScript, DataType,
       MarkupFlag, ExtFlag, Notes, RefProductID, RefGroupCodeL, RefGroupCodeM,
       RefGroupCodeS, RefDataCode
  FROM SyokeihiSheets
 ORDER BY Hash
ENDSQL
