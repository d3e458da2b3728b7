-- Reference schema of a Report database (NRP), statement-library version 2.00.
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

CREATE TABLE ReportProperty (
  ProductID          VARCHAR(64),
  AuthorityCode      VARCHAR(64),
  Name               VARCHAR(255),
  UpdateDate         VARCHAR(32),
  Memo               VARCHAR(4000),
  RowIndex           INTEGER
);

CREATE TABLE ReportDatas (
  DataCode           VARCHAR(64) NOT NULL,
  FormCode           VARCHAR(64),
  RowIndex           INTEGER,
  FormName           VARCHAR(255),
  PaperSize          VARCHAR(64),
  Orientation        VARCHAR(64),
  LMargin            VARCHAR(64),
  RMargin            VARCHAR(64),
  UMargin            VARCHAR(64),
  BMargin            VARCHAR(64),
  Format             BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_ReportDatas PRIMARY KEY (DataCode)
);
