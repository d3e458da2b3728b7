-- Turns a KisoTanka database of ddl/KisoTanka.sql into statement-library
-- version 2.01: the Tanka table gets its RefMemo column, by which a login
-- recognises the version. Same layout rules as KisoTanka.sql.

ALTER TABLE Tanka ADD RefMemo VARCHAR(4000);
