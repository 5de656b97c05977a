// Shared fixtures of the model-data tests.
#include "model/data/DataFixtures.h"

#include <filesystem>

#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "platform/db/Catalog.h"

namespace kelvo::data::test {

// Copies the generated file before opening it, so whatever a test writes stays in its own folder.
// A second call with the same folder and name overwrites the first copy, inserted rows included.
db::Connection OpenCopy(const TempDir& dir, const std::string& generatedName) {
  const std::string target = dir / generatedName;
  std::filesystem::copy_file(std::string(KELVO_SCHEMA_BUILD_DIR) + "/" + generatedName, target,
                             std::filesystem::copy_options::overwrite_existing);
  return db::Connection(target);
}

// One ? is made per column and the values are bound by position, so both lists must have the same
// length.
void InsertRow(db::Connection& conn, const std::string& table,
               const std::vector<std::string>& columns, const std::vector<db::Value>& values) {
  std::string names;
  std::string marks;
  for (const std::string& column : columns) {
    names += (names.empty() ? "" : ", ") + db::QuoteName(column);
    // An empty text marks the first pass, which takes no comma: two columns give "?, ?".
    marks += marks.empty() ? "?" : ", ?";
  }
  conn.Execute("INSERT INTO " + db::QuoteName(table) + " (" + names + ") VALUES (" + marks + ")",
               values);
}

void InsertCropPar(db::Connection& gdb, const std::string& code) {
  InsertRow(gdb, "Crop_Par",
            {"Code", "Name", "RootC", "RootSloC", "RootIntC", "RootSloN", "VegC", "VegSloC",
             "VegIntC", "VegSloN"},
            {code, "Test crop " + code, 40.0, 20.0, 30.0, 10.0, 42.0, 15.0, 25.0, 5.0});
}

// Without a window there are no warnings to list, so the answer is an empty list.
std::vector<std::string> RunLogLines() {
  return StatusWindowExists() ? StatusWindow().ListError() : std::vector<std::string>{};
}

bool RunLogHas(const std::string& text) {
  for (const std::string& line : RunLogLines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Closing the window does not stand in for resetting the flag, a separate global that would carry
// one test's fatal error into the next.
void ClearRunLog() {
  if (StatusWindowExists()) CloseStatusWindow();
  FatalErrorOccurred = false;
}

}  // namespace kelvo::data::test
