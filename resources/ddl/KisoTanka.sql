-- Reference schema of a KisoTanka database (NSD), statement-library version 2.00.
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

CREATE TABLE KisoTankaProperty (
  ProductID          VARCHAR(64),
  Name               VARCHAR(255),
  UpdateDate         VARCHAR(32),
  Memo               VARCHAR(4000),
  RowIndex           INTEGER
);

CREATE TABLE KisoTankaGroups (
  GroupCodeL         VARCHAR(64) NOT NULL,
  GroupCodeM         VARCHAR(64) NOT NULL,
  GroupCodeS         VARCHAR(64) NOT NULL,
  GroupName          VARCHAR(255),
  TreeLevel          INTEGER,
  RowIndex           INTEGER,
  ETB                VARCHAR(255),
  CONSTRAINT PK_KisoTankaGroups PRIMARY KEY (GroupCodeL, GroupCodeM, GroupCodeS)
);

CREATE TABLE KisoTankaDatas (
  GroupCodeL         VARCHAR(64) NOT NULL,
  GroupCodeM         VARCHAR(64) NOT NULL,
  GroupCodeS         VARCHAR(64) NOT NULL,
  DataCode           VARCHAR(64) NOT NULL,
  Meisyou            VARCHAR(255),
  Kikaku             VARCHAR(255),
  Tani               VARCHAR(255),
  UpdateDate         VARCHAR(32),
  RowIndex           INTEGER,
  Attribute          VARCHAR(64),
  Material           VARCHAR(64),
  MarkupFlag         VARCHAR(64),
  Confidence         VARCHAR(64),
  RefMemo            VARCHAR(4000),
  Script             BLOB SUB_TYPE TEXT,
  Notes              VARCHAR(4000),
  UsingCount         INTEGER,
  CONSTRAINT PK_KisoTankaDatas PRIMARY KEY (GroupCodeL, GroupCodeM, GroupCodeS, DataCode)
);

-- Unit prices per locate code. Version 2.00: no RefMemo column; KisoTanka_2.01_patch.sql adds it.
CREATE TABLE Tanka (
  GroupCodeL         VARCHAR(64) NOT NULL,
  GroupCodeM         VARCHAR(64) NOT NULL,
  GroupCodeS         VARCHAR(64) NOT NULL,
  DataCode           VARCHAR(64) NOT NULL,
  LocateCode         VARCHAR(64) NOT NULL,
  Tanka              VARCHAR(64),
  CONSTRAINT PK_Tanka PRIMARY KEY (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, LocateCode)
);

CREATE TABLE KisoTankaLocate (
  LocateCode         VARCHAR(64) NOT NULL,
  LocateName         VARCHAR(255),
  UsingCount         INTEGER,
  RowIndex           INTEGER,
  CONSTRAINT PK_KisoTankaLocate PRIMARY KEY (LocateCode)
);
