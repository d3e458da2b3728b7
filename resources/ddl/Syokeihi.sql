-- Reference schema of a Syokeihi database (NSK), statement-library version 2.00.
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

CREATE TABLE SyokeihiProperty (
  ProductID          VARCHAR(64),
  AuthorityCode      VARCHAR(64),
  Name               VARCHAR(255),
  UpdateDate         VARCHAR(32),
  Memo               VARCHAR(4000),
  RowIndex           INTEGER,
  Script             BLOB SUB_TYPE TEXT,
  GUIScript          BLOB SUB_TYPE TEXT,
  GUIBinSource       BLOB SUB_TYPE TEXT,
  GUIInitData        BLOB SUB_TYPE TEXT,
  ETB                VARCHAR(255)
);

CREATE TABLE SyokeihiSheets (
  Hash               VARCHAR(64) NOT NULL,
  RowIndex           INTEGER,
  Layer              VARCHAR(64),
  Attribute          VARCHAR(64),
  Material           VARCHAR(64),
  Meisyou            VARCHAR(255),
  Kikaku             VARCHAR(255),
  Tani               VARCHAR(255),
  RefMemo            VARCHAR(4000),
  Abstract           VARCHAR(4000),
  Tanka              VARCHAR(64),
  Kingaku            VARCHAR(64),
  Suuryou            VARCHAR(64),
  TaniSuuryou        VARCHAR(64),
  VRound             VARCHAR(64),
  MRound             VARCHAR(64),
  Script             BLOB SUB_TYPE TEXT,
  CellScript         BLOB SUB_TYPE TEXT,
  DataType           VARCHAR(64),
  MarkupFlag         VARCHAR(64),
  ExtFlag            VARCHAR(64),
  Notes              VARCHAR(4000),
  RefProductID       VARCHAR(64),
  RefGroupCodeL      VARCHAR(64),
  RefGroupCodeM      VARCHAR(64),
  RefGroupCodeS      VARCHAR(64),
  RefDataCode        VARCHAR(64),
  CONSTRAINT PK_SyokeihiSheets PRIMARY KEY (Hash)
);
