Version 0.99
DBVersion 2.01

//
// Report: the report form layouts.
//
// Parameters are named after the columns (":Name"); a copy statement names
// its source keys "S_x" and its destination values "D_x". Comment lines stand
// at the first column, so that no comment reaches the database.
//
// An Append gives the row the next free RowIndex among its siblings; an
// Insert takes the RowIndex it is given.
//

// ---- Datas -----------------------------------------------------------------

BEGINSQL AppendReportDBDatas
INSERT INTO ReportDatas
  (DataCode, FormCode, RowIndex, FormName, PaperSize, Orientation, LMargin, RMargin,
   UMargin, BMargin, Format)
VALUES
  (:DataCode, :FormCode,
   (SELECT COALESCE(MAX(RowIndex), 0) + 1 FROM ReportDatas),
   :FormName, :PaperSize, :Orientation, :LMargin, :RMargin, :UMargin, :BMargin, :Format)
ENDSQL

BEGINSQL InsertReportDBDatas
INSERT INTO ReportDatas
  (DataCode, FormCode, RowIndex, FormName, PaperSize, Orientation, LMargin, RMargin,
   UMargin, BMargin, Format)
VALUES
  (:DataCode, :FormCode, :RowIndex, :FormName, :PaperSize, :Orientation, :LMargin, :RMargin,
   :UMargin, :BMargin, :Format)
ENDSQL

BEGINSQL ModifyReportDBDatasWithoutRowIndex
UPDATE ReportDatas
   SET FormCode = :FormCode, FormName = :FormName, PaperSize = :PaperSize,
       Orientation = :Orientation, LMargin = :LMargin, RMargin = :RMargin,
       UMargin = :UMargin, BMargin = :BMargin, Format = :Format
 WHERE DataCode = :DataCode
ENDSQL

BEGINSQL ModifyReportDBDatas
UPDATE ReportDatas
   SET FormCode = :FormCode, RowIndex = :RowIndex, FormName = :FormName,
       PaperSize = :PaperSize, Orientation = :Orientation, LMargin = :LMargin,
       RMargin = :RMargin, UMargin = :UMargin, BMargin = :BMargin, Format = :Format
 WHERE DataCode = :DataCode
ENDSQL

BEGINSQL DeleteReportDBDatas
DELETE FROM ReportDatas
 WHERE DataCode = :DataCode
ENDSQL

BEGINSQL SelectReportDBDatasSingle
SELECT DataCode, FormCode, RowIndex, FormName, PaperSize, Orientation, LMargin, RMargin,
       UMargin, BMargin, Format
  FROM ReportDatas
 WHERE DataCode = :DataCode
ENDSQL

BEGINSQL SelectReportDBDatasMulti
SELECT DataCode, FormCode, RowIndex, FormName, PaperSize, Orientation, LMargin, RMargin,
       UMargin, BMargin, Format
  FROM ReportDatas
 ORDER BY RowIndex, DataCode
ENDSQL

BEGINSQL SelectReportDBDatasAll
SELECT DataCode, FormCode, RowIndex, FormName, PaperSize, Orientation, LMargin, RMargin,
       UMargin, BMargin, Format
  FROM ReportDatas
 ORDER BY DataCode
ENDSQL
