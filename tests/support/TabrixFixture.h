// Small template and old-layout files for the conversion tests, made in the
// test: the template has tables A (with a column the old file lacks) and B
// (which the old file lacks); the old file's A has an extra column, and the
// old file has a table the template lacks.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/db/Connection.h"
#include "support/Files.h"

namespace kelvo::test {

inline const char* kTemplateSql = R"(
CREATE TABLE [Sites] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,
  [SiteID] VARCHAR(10) COLLATE NOCASE NOT NULL,
  [Lat] DOUBLE, [Elev] SMALLINT,
  [Notes] VARCHAR(50) COLLATE NOCASE);
CREATE UNIQUE INDEX [Sites_SiteID] ON [Sites] ([SiteID]);
CREATE TABLE [Version_Control] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT, [Version] VARCHAR(10), [ReleaseDate] DOUBLE);
INSERT INTO [Version_Control] ([Version],[ReleaseDate]) VALUES ('2.0', 45000);
)";

inline const char* kOldSql = R"(
CREATE TABLE [Sites] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,
  [SiteID] VARCHAR(20) COLLATE NOCASE NOT NULL,
  [Lat] DOUBLE,
  [Owner] VARCHAR(30));
INSERT INTO [Sites] ([dbnum],[SiteID],[Lat],[Owner]) VALUES
  (3, 'UFGA', 29.63, 'Gainesville'), (7, 'KSAS', 39.2, NULL), (8, 'O''Hare', -1.5, 'x');
CREATE TABLE [Old_Notes] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT, [Text] VARCHAR(20));
INSERT INTO [Old_Notes] ([Text]) VALUES ('kept?');
)";

inline void MakeDb(const std::string& path, const std::string& sql) {
  db::Connection(path, db::Connection::Mode::Create).ExecuteScript(sql);
}

}  // namespace kelvo::test
