Version 0.99
DBVersion 2.00

//
// The field database: its one record.
//
// Statement parameters are named after the columns (":Name"); comment lines
// inside a block stand at the first column, so that no comment reaches the
// database with a statement.
//

BEGINSQL InsertFieldDB
INSERT INTO FieldDB
  (
   RowIndex, RefKisoTankaDB1, RefKisoTankaDB2, RefTankahyouDB, RefKoujiKousyuDB,
   RefSyokeihiDB, RefPrtFormatDB, RefLocateCode1, RefLocateCode2, LocateCode,
   KisoTankaName1, KisoTankaName2, KoujiKousyuName, TankahyouName, SyokeihiName,
   PrtFormatName, LocateName1, LocateName2, Name, JobMode,
   UchiwakeCaption, TankahyouCaption, RefMemo, Reserve, RoundList,
   Method, Sector, Genre, Substance, Caption,
   InitTemplateName, Mode, LastEditDate)
VALUES
  (
   :RowIndex, :RefKisoTankaDB1, :RefKisoTankaDB2, :RefTankahyouDB, :RefKoujiKousyuDB,
   :RefSyokeihiDB, :RefPrtFormatDB, :RefLocateCode1, :RefLocateCode2, :LocateCode,
   :KisoTankaName1, :KisoTankaName2, :KoujiKousyuName, :TankahyouName, :SyokeihiName,
   :PrtFormatName, :LocateName1, :LocateName2, :Name, :JobMode,
   :UchiwakeCaption, :TankahyouCaption, :RefMemo, :Reserve, :RoundList,
   :Method, :Sector, :Genre, :Substance, :Caption,
   :InitTemplateName, :Mode, :LastEditDate)
ENDSQL

BEGINSQL DeleteFieldDB
DELETE FROM FieldDB
ENDSQL

BEGINSQL SelectFieldDB
SELECT RowIndex, RefKisoTankaDB1, RefKisoTankaDB2, RefTankahyouDB, RefKoujiKousyuDB, RefSyokeihiDB, RefPrtFormatDB, RefLocateCode1, RefLocateCode2, LocateCode, KisoTankaName1, KisoTankaName2, KoujiKousyuName, TankahyouName, SyokeihiName, PrtFormatName, LocateName1, LocateName2, Name, JobMode, UchiwakeCaption, TankahyouCaption, RefMemo, Reserve, RoundList, Method, Sector, Genre, Substance, Caption, InitTemplateName, Mode, StartDate, LastEditDate
  FROM FieldDB
ENDSQL

