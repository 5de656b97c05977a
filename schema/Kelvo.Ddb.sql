-- Data dictionary Kelvo.Ddb: description, units, limits and result grouping of
-- every data field, and the valid codes of coded fields.

-- One row per table and field. Table is the name a grid's tag gives: a table
-- name, "Crop_Simple" for the fields of Simple_Crop, or "Results_Seasonal_Layer".
CREATE TABLE [Data_Dictionary] (
  [dbnum]     INTEGER PRIMARY KEY AUTOINCREMENT,
  [Module]    VARCHAR(50) COLLATE NOCASE,      -- group of a result field ("Main" marks the main fields)
  [Table]     VARCHAR(50) COLLATE NOCASE,      -- table name as the windows give it
  [Field]     VARCHAR(50) COLLATE NOCASE,      -- field name
  [Short]     VARCHAR(50) COLLATE NOCASE,      -- short display name
  [Units]     VARCHAR(50) COLLATE NOCASE,      -- units of the field
  [Comments]  VARCHAR(255) COLLATE NOCASE,     -- description of the field
  [Min]       DOUBLE,                          -- smallest valid value of a numeric field
  [Max]       DOUBLE,                          -- largest valid value of a numeric field
  [GraphType] VARCHAR(10) COLLATE NOCASE       -- "LAYER" marks a result field given per layer
);
CREATE UNIQUE INDEX [Data_Dictionary_Key] ON [Data_Dictionary] ([Table], [Field]);

-- The valid codes of a field, shared by every table that has a field of that name.
CREATE TABLE [Data_Field_Choices] (
  [dbnum]    INTEGER PRIMARY KEY AUTOINCREMENT,
  [Field]    VARCHAR(50) COLLATE NOCASE,       -- field name
  [ValueStr] VARCHAR(50) COLLATE NOCASE,       -- one valid value
  [Desc]     VARCHAR(255) COLLATE NOCASE       -- meaning of the value
);
CREATE INDEX [Data_Field_Choices_Field] ON [Data_Field_Choices] ([Field], [ValueStr]);
