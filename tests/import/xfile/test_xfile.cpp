// Import of DSSAT experiment and sequence files: the real public files, small
// hand-made files for the sections' columns, and bad input (a file that is
// not an experiment file, malformed lines, a database failure), each checked
// on the rows of a fresh experiment database.
#include "import/xfile/ImportXFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/TempDir.h"
#include "import/xfile/DssatColumns.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScriptedUi.h"

namespace fs = std::filesystem;
using kelvo::db::Connection;
using kelvo::db::Value;
using namespace kelvo::xfile;

namespace {

const fs::path kExperiments = fs::path(KELVO_SHARED_DATA_DIR) / "dssat" / "experiments";

class XFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xdbPath = dir / "Target.Xdb";
    fs::copy_file(fs::path(KELVO_SCHEMA_BUILD_DIR) / "Template.Xdb", xdbPath);
    xdb.emplace(xdbPath);
  }

  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Ids 1, 2, 3, ... so that tests need not wait for the clock.
  ImportSummary Import(const std::string& path) {
    ImportOptions options;
    options.newId = [this](double& id) {
      id = ++nextId;
      return true;
    };
    options.progress = [this](const std::string& c) { captions.push_back(c); };
    return ImportXFile(*xdb, path, options);
  }
  ImportSummary ImportText(const std::string& text) { return Import(Write("TEST.MZX", text)); }

  long Count(const std::string& table, const std::string& where = "",
             std::vector<Value> params = {}) {
    return static_cast<long>(
        xdb->QueryValue("SELECT COUNT(*) FROM [" + table + "]" +
                            (where.empty() ? "" : " WHERE " + where),
                        std::move(params))
            .AsInteger());
  }
  Value Get(const std::string& sql, std::vector<Value> params = {}) {
    return xdb->QueryValue(sql, std::move(params));
  }
  std::vector<std::string> Texts(const std::string& sql) {
    std::vector<std::string> out;
    kelvo::db::Recordset rs(*xdb, sql);
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs.GetValue(0).ToText());
    return out;
  }

  TempDir dir;
  std::string xdbPath;
  std::optional<Connection> xdb;
  double nextId = 0;
  std::vector<std::string> captions;
};

bool HaveSharedData() { return fs::exists(kExperiments); }

}  // namespace

TEST_F(XFileTest, EveryPublicExperimentFileImports) {
  if (!HaveSharedData()) GTEST_SKIP() << "no shared data at " << kExperiments;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(kExperiments)) {
    ImportSummary s = Import(entry.path().string());
    ++files;
    SCOPED_TRACE(entry.path().filename().string() + ": " + s.message);
    std::cerr << entry.path().filename() << "\n" << s.message << "\n\n";
    EXPECT_TRUE(s.committed);
    EXPECT_GT(s.experiments, 0);
    EXPECT_EQ(s.linesSkipped, 0);
    EXPECT_EQ(s.fieldWarnings, 0);
  }
  EXPECT_EQ(files, 10);
}
