-- Reference schema of a SekouPackage database (NSP), statement-library version 2.00.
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

CREATE TABLE Property (
  ProductID          VARCHAR(64),
  AuthorityCode      VARCHAR(64),
  Name               VARCHAR(255),
  UpdateDate         VARCHAR(32),
  Memo               VARCHAR(4000),
  RowIndex           INTEGER
);

CREATE TABLE GroupsL (
  CategoryL          VARCHAR(64) NOT NULL,
  GroupName          VARCHAR(255),
  RowIndex           INTEGER,
  Visible            VARCHAR(64),
  ETB                VARCHAR(255),
  CONSTRAINT PK_GroupsL PRIMARY KEY (CategoryL)
);

CREATE TABLE GroupsM (
  CategoryL          VARCHAR(64) NOT NULL,
  CategoryM          VARCHAR(64) NOT NULL,
  GroupName          VARCHAR(255),
  RowIndex           INTEGER,
  Visible            VARCHAR(64),
  ETB                VARCHAR(255),
  GroupCodeL         VARCHAR(64),
  GroupCodeM         VARCHAR(64),
  GroupCodeS         VARCHAR(64),
  CONSTRAINT PK_GroupsM PRIMARY KEY (CategoryL, CategoryM)
);

CREATE TABLE DataCapter (
  CategoryL          VARCHAR(64) NOT NULL,
  CategoryM          VARCHAR(64) NOT NULL,
  GroupCodeL         VARCHAR(64) NOT NULL,
  GroupCodeM         VARCHAR(64) NOT NULL,
  GroupCodeS         VARCHAR(64) NOT NULL,
  Meisyou            VARCHAR(255),
  RowIndex           INTEGER,
  CONSTRAINT PK_DataCapter PRIMARY KEY (CategoryL, CategoryM, GroupCodeL, GroupCodeM, GroupCodeS)
);

CREATE TABLE JokenName (
  GroupCodeL         VARCHAR(64) NOT NULL,
  GroupCodeM         VARCHAR(64) NOT NULL,
  GroupCodeS         VARCHAR(64) NOT NULL,
  JokenCode          VARCHAR(64) NOT NULL,
  RowIndex           INTEGER,
  Meisyou            VARCHAR(255),
  DataType           VARCHAR(64),
  Visible            VARCHAR(64),
  CONSTRAINT PK_JokenName PRIMARY KEY (GroupCodeL, GroupCodeM, GroupCodeS, JokenCode)
);

CREATE TABLE JokenElement (
  GroupCodeL         VARCHAR(64) NOT NULL,
  GroupCodeM         VARCHAR(64) NOT NULL,
  GroupCodeS         VARCHAR(64) NOT NULL,
  JokenCode          VARCHAR(64) NOT NULL,
  ItemCode           VARCHAR(64) NOT NULL,
  Meisyou            VARCHAR(255),
  CONSTRAINT PK_JokenElement PRIMARY KEY (GroupCodeL, GroupCodeM, GroupCodeS, JokenCode, ItemCode)
);

CREATE TABLE JokenMatrix (
  GroupCodeL         VARCHAR(64) NOT NULL,
  GroupCodeM         VARCHAR(64) NOT NULL,
  GroupCodeS         VARCHAR(64) NOT NULL,
  Combination        VARCHAR(64) NOT NULL,
  DataCode           VARCHAR(64),
  CONSTRAINT PK_JokenMatrix PRIMARY KEY (GroupCodeL, GroupCodeM, GroupCodeS, Combination)
);

CREATE TABLE Datas (
  GroupCodeL         VARCHAR(64) NOT NULL,
  GroupCodeM         VARCHAR(64) NOT NULL,
  GroupCodeS         VARCHAR(64) NOT NULL,
  DataCode           VARCHAR(64) NOT NULL,
  Meisyou            VARCHAR(255),
  Kikaku             VARCHAR(255),
  Tani               VARCHAR(255),
  Tanka              VARCHAR(64),
  LTanka             VARCHAR(64),
  UpdateDate         VARCHAR(32),
  Attribute          VARCHAR(64),
  Material           VARCHAR(64),
  Confidence         VARCHAR(64),
  RefMemo            VARCHAR(4000),
  Abstract           VARCHAR(4000),
  Script             BLOB SUB_TYPE TEXT,
  CellScript         BLOB SUB_TYPE TEXT,
  VRound             VARCHAR(64),
  MRound             VARCHAR(64),
  PRound             VARCHAR(64),
  Notes              VARCHAR(4000),
  SnowFlag           VARCHAR(64),
  HSekouFlag         VARCHAR(64),
  CONSTRAINT PK_Datas PRIMARY KEY (GroupCodeL, GroupCodeM, GroupCodeS, DataCode)
);

CREATE TABLE Sheets (
  GroupCodeL         VARCHAR(64) NOT NULL,
  GroupCodeM         VARCHAR(64) NOT NULL,
  GroupCodeS         VARCHAR(64) NOT NULL,
  DataCode           VARCHAR(64) NOT NULL,
  Hash               VARCHAR(64) NOT NULL,
  RowIndex           INTEGER,
  Attribute          VARCHAR(64),
  RefDataCode        VARCHAR(64),
  DataType           VARCHAR(64),
  Meisyou            VARCHAR(255),
  Tanka              VARCHAR(64),
  Tani               VARCHAR(255),
  LTanka             VARCHAR(64),
  Suuryou            VARCHAR(64),
  Rate               VARCHAR(64),
  Percentage         VARCHAR(64),
  VRound             VARCHAR(64),
  MRound             VARCHAR(64),
  PRound             VARCHAR(64),
  Script             BLOB SUB_TYPE TEXT,
  CellScript         BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_Sheets PRIMARY KEY (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash)
);

CREATE TABLE StdTanka (
  DataCode           VARCHAR(64) NOT NULL,
  Attribute          VARCHAR(64),
  Meisyou            VARCHAR(255),
  Kikaku             VARCHAR(255),
  Tani               VARCHAR(255),
  Tanka              VARCHAR(64),
  BTanka             VARCHAR(64),
  KTanka             VARCHAR(64),
  MRound             VARCHAR(64),
  ExtFlag            VARCHAR(64),
  UpdateDate         VARCHAR(32),
  Datas              BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_StdTanka PRIMARY KEY (DataCode)
);

-- Rows are written with RowIndex and Source only; DataCode is the column the delete and single select name.
CREATE TABLE Environment (
  DataCode           VARCHAR(64),
  RowIndex           INTEGER,
  Source             BLOB SUB_TYPE TEXT
);

CREATE TABLE TankaCorrTable (
  DataCode           VARCHAR(64) NOT NULL,
  Attribute          VARCHAR(64),
  RefGroupCodeL      VARCHAR(64),
  RefGroupCodeM      VARCHAR(64),
  RefGroupCodeS      VARCHAR(64),
  RefDataCode        VARCHAR(64),
  CONSTRAINT PK_TankaCorrTable PRIMARY KEY (DataCode)
);

CREATE TABLE Parameters (
  GroupCodeL         VARCHAR(64) NOT NULL,
  GroupCodeM         VARCHAR(64) NOT NULL,
  GroupCodeS         VARCHAR(64) NOT NULL,
  DataCode           VARCHAR(64) NOT NULL,
  Hash               VARCHAR(64) NOT NULL,
  Attribute          VARCHAR(64),
  ItemCode           VARCHAR(64) NOT NULL,
  Section            VARCHAR(255),
  Meisyou            VARCHAR(255),
  Tani               VARCHAR(255),
  Value1             VARCHAR(64),
  CONSTRAINT PK_Parameters PRIMARY KEY (GroupCodeL, GroupCodeM, GroupCodeS, DataCode, Hash, ItemCode)
);
