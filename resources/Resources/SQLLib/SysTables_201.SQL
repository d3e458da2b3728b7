Version 0.99
DBVersion 2.01

//
// System information and patch history: the two tables every database of
// every kind carries.
//
// Statement parameters are named after the columns (":Name"); comment lines
// inside a block stand at the first column, so that no comment reaches the
// database with a statement.
//

BEGINSQL AppendSysInformation
// RowIndex not given: the next free place.
INSERT INTO SysInformation
  (DBVersion, ExeVersion, Attribute, BuildDate, InstallDate, ProductID,
   RowIndex, Name, SysInformation, SysData)
VALUES
  (:DBVersion, :ExeVersion, :Attribute, :BuildDate, :InstallDate, :ProductID,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM SysInformation),
   :Name, :SysInformation, :SysData)
ENDSQL

BEGINSQL InsertSysInformation
INSERT INTO SysInformation
  (DBVersion, ExeVersion, Attribute, BuildDate, InstallDate, ProductID,
   RowIndex, Name, SysInformation, SysData)
VALUES
  (:DBVersion, :ExeVersion, :Attribute, :BuildDate, :InstallDate, :ProductID,
   :RowIndex, :Name, :SysInformation, :SysData)
ENDSQL

BEGINSQL DeleteSysInformation
DELETE FROM SysInformation
ENDSQL

BEGINSQL SelectSysInformation
SELECT DBVersion, ExeVersion, Attribute, BuildDate, InstallDate, ProductID,
       RowIndex, Name, SysInformation, SysData
  FROM SysInformation
 ORDER BY RowIndex
ENDSQL

BEGINSQL InsertPatchHistory
INSERT INTO PatchHistory
  (UpdateDate, Messages, ExeVersion, PatchNumber, Memo)
VALUES
  (:UpdateDate, :Messages, :ExeVersion, :PatchNumber, :Memo)
ENDSQL

BEGINSQL ModifyPatchHistory
UPDATE PatchHistory
   SET Messages = :Messages,
       ExeVersion = :ExeVersion,
       PatchNumber = :PatchNumber,
       Memo = :Memo
 WHERE UpdateDate = :UpdateDate
ENDSQL

BEGINSQL DeletePatchHistory
// One patch row is named by its date alone.
DELETE FROM PatchHistory
 WHERE UpdateDate = :UpdateDate
ENDSQL

BEGINSQL SelectPatchHistorySingle
SELECT UpdateDate, Messages, ExeVersion, PatchNumber, Memo
  FROM PatchHistory
 WHERE UpdateDate = :UpdateDate
ENDSQL

BEGINSQL SelectPatchHistory
SELECT UpdateDate, Messages, ExeVersion, PatchNumber, Memo
  FROM PatchHistory
 ORDER BY UpdateDate
ENDSQL
