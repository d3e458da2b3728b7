-- Reference schema of a FieldDB database (NJB), statement-library version 2.00.
--
-- Run it on a freshly created, empty database: SQL dialect 3,
-- DEFAULT CHARACTER SET SJIS_0208, connected as SYSDBA.
-- Script layout (also valid isql input against such a database):
--   * a line whose first non-blank characters are "--" is a comment;
--   * every statement ends with ";" as the last non-blank character of a
--     line, and no line inside a statement ends with ";";
--   * no other statement separator, no SET TERM, no string literal.
-- Column types: codes, names, dates, amounts and flags are VARCHAR, so any
-- text (for example "1,000" or "2009/04/01") is kept as written; RowIndex,
-- TreeLevel and UsingCount are INTEGER; macro, form and other long texts are
-- BLOB SUB_TYPE TEXT. Keys are the row keys the table modules use.

-- One record naming the database.
CREATE TABLE SysInformation (
  DBVersion          VARCHAR(64),
  ExeVersion         VARCHAR(64),
  Attribute          VARCHAR(64),
  BuildDate          VARCHAR(32),
  InstallDate        VARCHAR(32),
  ProductID          VARCHAR(64),
  RowIndex           INTEGER,
  Name               VARCHAR(255),
  SysInformation     BLOB SUB_TYPE TEXT,
  SysData            BLOB SUB_TYPE TEXT
);

CREATE TABLE PatchHistory (
  UpdateDate         VARCHAR(32) NOT NULL,
  Messages           BLOB SUB_TYPE TEXT,
  ExeVersion         VARCHAR(64),
  PatchNumber        VARCHAR(64),
  Memo               VARCHAR(4000),
  CONSTRAINT PK_PatchHistory PRIMARY KEY (UpdateDate)
);

-- The one record of a field database.
CREATE TABLE FieldDB (
  RowIndex           INTEGER,
  RefKisoTankaDB1    VARCHAR(64),
  RefKisoTankaDB2    VARCHAR(64),
  RefTankahyouDB     VARCHAR(64),
  RefKoujiKousyuDB   VARCHAR(64),
  RefSyokeihiDB      VARCHAR(64),
  RefPrtFormatDB     VARCHAR(64),
  RefLocateCode1     VARCHAR(64),
  RefLocateCode2     VARCHAR(64),
  LocateCode         VARCHAR(64),
  KisoTankaName1     VARCHAR(255),
  KisoTankaName2     VARCHAR(255),
  KoujiKousyuName    VARCHAR(255),
  TankahyouName      VARCHAR(255),
  SyokeihiName       VARCHAR(255),
  PrtFormatName      VARCHAR(255),
  LocateName1        VARCHAR(255),
  LocateName2        VARCHAR(255),
  Name               VARCHAR(255),
  JobMode            VARCHAR(64),
  UchiwakeCaption    VARCHAR(255),
  TankahyouCaption   VARCHAR(255),
  RefMemo            VARCHAR(4000),
  Reserve            VARCHAR(4000),
  RoundList          VARCHAR(4000),
  Method             VARCHAR(255),
  Sector             VARCHAR(255),
  Genre              VARCHAR(255),
  Substance          VARCHAR(255),
  Caption            VARCHAR(255),
  InitTemplateName   VARCHAR(255),
  Mode               VARCHAR(64),
  StartDate          VARCHAR(32),
  LastEditDate       VARCHAR(32)
);
