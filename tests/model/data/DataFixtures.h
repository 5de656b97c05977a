// Shared fixtures of the model-data tests: fresh copies of the generated
// databases in a temporary folder, small helpers to insert rows, and access
// to the run log the readers and writers report into.
#pragma once

#include <string>
#include <vector>

#include "support/TempDir.h"
#include "platform/db/Connection.h"
#include "platform/db/Value.h"

namespace kelvo::data::test {

// A copy of a generated database (Template.Sdb, Template.Cdb, Template.Rdb,
// Kelvo.Gdb, crops.cdb) in the test's folder, opened read-write.
db::Connection OpenCopy(const TempDir& dir, const std::string& generatedName);

// Inserts one row: columns and values in the same order.
void InsertRow(db::Connection& conn, const std::string& table,
               const std::vector<std::string>& columns, const std::vector<db::Value>& values);

// A Crop_Par row of the code with the residue composition RootC 40,
// RootSloC 20, RootIntC 30, RootSloN 10, VegC 42, VegSloC 15, VegIntC 25,
// VegSloN 5 [%].
void InsertCropPar(db::Connection& gdb, const std::string& code);

// The run log's warnings list since the last ClearRunLog, and whether a
// line contains the text.
std::vector<std::string> RunLogLines();
bool RunLogHas(const std::string& text);
void ClearRunLog();

}  // namespace kelvo::data::test
