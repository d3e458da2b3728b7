-- Reference schema of a Tankahyou database (NST), statement-library version 2.00.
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

CREATE TABLE TankahyouProperty (
  ProductID          VARCHAR(64),
  AuthorityCode      VARCHAR(64),
  Name               VARCHAR(255),
  UpdateDate         VARCHAR(32),
  Memo               VARCHAR(4000),
  RowIndex           INTEGER
);

CREATE TABLE TankahyouGroups (
  GroupCodeL         VARCHAR(64) NOT NULL,
  GroupCodeM         VARCHAR(64) NOT NULL,
  GroupCodeS         VARCHAR(64) NOT NULL,
  GroupName          VARCHAR(255),
  TreeLevel          INTEGER,
  RowIndex           INTEGER,
  ETB                VARCHAR(255),
  CONSTRAINT PK_TankahyouGroups PRIMARY KEY (GroupCodeL, GroupCodeM, GroupCodeS)
);

CREATE TABLE TankahyouDatas (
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
  Abstract           VARCHAR(4000),
  Script             BLOB SUB_TYPE TEXT,
  CellScript         BLOB SUB_TYPE TEXT,
  Tanka              VARCHAR(64),
  Kingaku            VARCHAR(64),
  TaniSuuryou        VARCHAR(64),
  SekouRyou          VARCHAR(64),
  Total              VARCHAR(64),
  GUIScript          BLOB SUB_TYPE TEXT,
  GUIBinSource       BLOB SUB_TYPE TEXT,
  GUIInitData        BLOB SUB_TYPE TEXT,
  VRound             VARCHAR(64),
  MRound             VARCHAR(64),
  Notes              VARCHAR(4000),
  UsingCount         INTEGER,
  CONSTRAINT PK_TankahyouDatas PRIMARY KEY (GroupCodeL, GroupCodeM, GroupCodeS, DataCode)
);

CREATE TABLE TankahyouSheets (
  GroupCodeL         VARCHAR(64) NOT NULL,
  GroupCodeM         VARCHAR(64) NOT NULL,
  GroupCodeS         VARCHAR(64) NOT NULL,
  DataCode           VARCHAR(64) NOT NULL,
  Hash               VARCHAR(64) NOT NULL,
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
  Abstract           VARCHAR(4000),
  Script             BLOB SUB_TYPE TEXT,
  CellScript         BLOB SUB_TYPE TEXT,
  Tanka              VARCHAR(64),
  Kingaku            VARCHAR(64),
  TaniSuuryou        VARCHAR(64),
  Suuryou            VARCHAR(64),
  SekouRyou          VARCHAR(64),
  Total              VARCHAR(64),
  GUIScript          BLOB SUB_TYPE TEXT,
  GUIBinSource       BLOB SUB_TYPE TEXT,
  GUIInitData        BLOB SUB_TYPE TEXT,
  VRound             VARCHAR(64),
  MRound             VARCHAR(64),
  DataType           VARCHAR(64),
  ExtFlag            VARCHAR(64),
  RefProductID       VARCHAR(64),
  RefGroupCodeL      VARCHAR(64),
  RefGroupCodeM      VARCHAR(64),
  RefGroupCodeS      VARCHAR(64),
  RefDataCode        VARCHAR(64),
  Notes              VARCHAR(4000),
  CONSTRAINT PK_TankahyouSheets PRIMARY KEY (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash)
);
