-- Release table shared by every experiment, results, soil, crop and weather
-- file and its template. The version of a file is the Version of its row with
-- the latest ReleaseDate; a file gets these rows from the template it was
-- copied from, and an upgrade gives it the rows of the current template.
-- A change of table structure after the first release adds a row here (or in
-- the kind's own file when only that kind changes) and goes through the upgrade.

CREATE TABLE [Version_Control] (
  [dbnum]       INTEGER PRIMARY KEY AUTOINCREMENT,
  [Version]     DOUBLE,                        -- release number of the file structure
  [ReleaseDate] DATETIME                       -- day of the release (day serial: days since 30 Dec 1899)
);

-- First release: version 1, 14 Dec 2026.
INSERT INTO [Version_Control] ([Version], [ReleaseDate]) VALUES (1.0, 46370);
