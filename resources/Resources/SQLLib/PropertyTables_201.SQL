Version 0.99
DBVersion 2.01

//
// The Property table of every kit database kind.
//
// Statement parameters are named after the columns (":Name"); comment lines
// inside a block stand at the first column, so that no comment reaches the
// database with a statement.
//

// KisoTanka: the one record naming the database.
BEGINSQL InsertKisoTankaDBProperty
INSERT INTO KisoTankaProperty
  (
   ProductID, Name, UpdateDate, Memo, RowIndex)
VALUES
  (
   :ProductID, :Name, :UpdateDate, :Memo, :RowIndex)
ENDSQL

BEGINSQL DeleteKisoTankaDBProperty
DELETE FROM KisoTankaProperty
ENDSQL

BEGINSQL SelectKisoTankaDBProperty
SELECT ProductID, Name, UpdateDate, Memo, RowIndex
  FROM KisoTankaProperty
ENDSQL

// KoujiKousyu: the one record naming the database.
BEGINSQL InsertKoujiKousyuDBProperty
INSERT INTO KoujiKousyuProperty
  (
   ProductID, AuthorityCode, Name, UpdateDate, Memo,
   RowIndex)
VALUES
  (
   :ProductID, :AuthorityCode, :Name, :UpdateDate, :Memo,
   :RowIndex)
ENDSQL

BEGINSQL DeleteKoujiKousyuDBProperty
DELETE FROM KoujiKousyuProperty
ENDSQL

BEGINSQL SelectKoujiKousyuDBProperty
SELECT ProductID, AuthorityCode, Name, UpdateDate, Memo, RowIndex
  FROM KoujiKousyuProperty
ENDSQL

// Tankahyou: the one record naming the database.
BEGINSQL InsertTankahyouDBProperty
INSERT INTO TankahyouProperty
  (
   ProductID, AuthorityCode, Name, UpdateDate, Memo,
   RowIndex)
VALUES
  (
   :ProductID, :AuthorityCode, :Name, :UpdateDate, :Memo,
   :RowIndex)
ENDSQL

BEGINSQL DeleteTankahyouDBProperty
DELETE FROM TankahyouProperty
ENDSQL

BEGINSQL SelectTankahyouDBProperty
SELECT ProductID, AuthorityCode, Name, UpdateDate, Memo, RowIndex
  FROM TankahyouProperty
ENDSQL

// Syokeihi: the one record naming the database.
BEGINSQL InsertSyokeihiDBProperty
INSERT INTO SyokeihiProperty
  (
   ProductID, AuthorityCode, Name, UpdateDate, Memo,
   RowIndex, Script, GUIScript, GUIBinSource, GUIInitData,
   ETB)
VALUES
  (
   :ProductID, :AuthorityCode, :Name, :UpdateDate, :Memo,
   :RowIndex, :Script, :GUIScript, :GUIBinSource, :GUIInitData,
   :ETB)
ENDSQL

BEGINSQL DeleteSyokeihiDBProperty
DELETE FROM SyokeihiProperty
ENDSQL

BEGINSQL SelectSyokeihiDBProperty
SELECT ProductID, AuthorityCode, Name, UpdateDate, Memo, RowIndex, Script, GUIScript, GUIBinSource, GUIInitData, ETB
  FROM SyokeihiProperty
ENDSQL

// Report: the one record naming the database.
BEGINSQL InsertReportDBProperty
INSERT INTO ReportProperty
  (
   ProductID, AuthorityCode, Name, UpdateDate, Memo,
   RowIndex)
VALUES
  (
   :ProductID, :AuthorityCode, :Name, :UpdateDate, :Memo,
   :RowIndex)
ENDSQL

BEGINSQL DeleteReportDBProperty
DELETE FROM ReportProperty
ENDSQL

BEGINSQL SelectReportDBProperty
SELECT ProductID, AuthorityCode, Name, UpdateDate, Memo, RowIndex
  FROM ReportProperty
ENDSQL

// SekouPackage: the one record naming the database.
BEGINSQL InsertSekouPackageDBProperty
INSERT INTO Property
  (
   ProductID, AuthorityCode, Name, UpdateDate, Memo,
   RowIndex)
VALUES
  (
   :ProductID, :AuthorityCode, :Name, :UpdateDate, :Memo,
   :RowIndex)
ENDSQL

BEGINSQL DeleteSekouPackageDBProperty
DELETE FROM Property
ENDSQL

BEGINSQL SelectSekouPackageDBProperty
SELECT ProductID, AuthorityCode, Name, UpdateDate, Memo, RowIndex
  FROM Property
ENDSQL

