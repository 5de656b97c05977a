-- Chart definition tables: the standard charts of the system database and the
-- user's own charts of the user database have the same three tables. A
-- definition is one Charts row with the module and field rows of its ChartID.

CREATE TABLE [Charts] (
  [dbnum]   INTEGER PRIMARY KEY AUTOINCREMENT,
  [ChartID] DOUBLE,                            -- definition id (yyyymmddhhmmss of its first save)
  [Title]   VARCHAR(255) COLLATE NOCASE,       -- title shown in the chart lists
  [XAxis]   VARCHAR(50) COLLATE NOCASE,        -- field name on the X axis
  [Type]    SMALLINT,                          -- chart style: 0 bar, 1 line, 2 XY
  [3D]      SMALLINT                           -- 3D box: 0 unticked, 1 ticked
);
CREATE UNIQUE INDEX [Charts_Key] ON [Charts] ([ChartID]);

CREATE TABLE [Chart-Modules] (
  [dbnum]   INTEGER PRIMARY KEY AUTOINCREMENT,
  [ChartID] DOUBLE,                            -- definition id (Charts)
  [Module]  VARCHAR(50) COLLATE NOCASE         -- a module ticked in the definition
);
CREATE INDEX [Chart-Modules_Chart] ON [Chart-Modules] ([ChartID]);

CREATE TABLE [Chart-Fields] (
  [dbnum]   INTEGER PRIMARY KEY AUTOINCREMENT,
  [ChartID] DOUBLE,                            -- definition id (Charts)
  [Field]   VARCHAR(255) COLLATE NOCASE        -- a ticked field as the results tree shows it
);
CREATE INDEX [Chart-Fields_Chart] ON [Chart-Fields] ([ChartID]);
