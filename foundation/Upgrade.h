// The version check of experiment, results, soil, crop and weather files
// against the template of their kind, and the upgrade of an older file: a
// work file made from the current template beside the user's file receives
// every row of the carried tables (dbnum kept) in one transaction and is
// renamed over the user's file only after everything was copied.
#pragma once

#include "foundation/DataFiles.h"
#include "platform/db/Connection.h"
#include "platform/db/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvo {

// The template of a file: "Template" and the file's last four characters in
// the program folder (found without regard to letter case).
std::string TemplateFileOf(const std::string& path);

// The tables an upgrade carries over for a kind, in order (for experiment
// files every table of kExperimentTableList); the optional ones (HourlyRain,
// Skipped_Lines, Results_Layer) are carried only when the old file has them.
struct CarriedTable {
  const char* name;
  bool optional;
};
std::vector<CarriedTable> UpgradeTables(DataFileKind kind);

// The main table of the kind (Experiments, Results, Soil_Base, Simple_Crop,
// Stations) when the file lacks it; "" when it holds it, and for Unknown.
std::string MissingMainTable(db::Connection& conn, DataFileKind kind);

// The first of the kind's carried tables, the optional ones left out, that
// the file lacks (for a crop file one of its five tables); "" when it holds
// them all.
std::string MissingCarriedTable(db::Connection& conn, DataFileKind kind);

// The version of a database: the Version of its Version_Control row with the
// latest ReleaseDate; nothing when the table holds no row with a version.
// Throws db::Error when the table is missing or the file cannot be read.
std::optional<db::Value> FileVersion(db::Connection& conn);

// Compares the file's version with its template's. ok is true only when the
// file is current or newer. An older file is offered the upgrade (OK/Cancel);
// after an upgrade ok is false and the file is current. A missing template,
// a file of another kind, a file that is not a database, a missing or empty
// Version_Control give a message and ok false; the file is never changed
// then.
void CheckFileVersion(CallerWindow* window, const std::string& path, bool& ok);

// Rebuilds the file from its template with all rows of the carried tables.
// True with "Update completed for file '" and the path after success; false
// with a message naming the reason after a failure, the file unchanged and
// the work file removed.
bool UpgradeDataFile(CallerWindow* window, const std::string& path,
                     const std::string& templatePath);

}  // namespace kelvo
