// "Validate..." on every experiment imported from the public DSSAT
// experiment files, with their soils, weather and the shipped crop library
// beside them: each validation runs to its end, and the warning and error
// counts of the run status window are printed per file.
#include "ExpFixture.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "import/sol/ImportSoil.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "support/PersonInput.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

// Puts the editor's validation through a whole folder of experiment files and prints a table of
// what it reported. Soils and weather are imported first, into one database each; then each
// experiment file becomes its own .Xdb, and its experiments are opened one by one in the editor
// and validated by a click. A refused import, a message left after the click or another closing
// caption fails the test. The warning and error counts are printed for reading and not compared
// with expected values.
const fs::path kDssat = fs::path(KELVO_SHARED_DATA_DIR) / "dssat";

class DssatValidationTest : public ExpEditorTest {};

TEST_F(DssatValidationTest, ValidateRunsToItsEndOnEveryImportedExperiment) {
  if (!fs::exists(kDssat / "experiments")) GTEST_SKIP() << "no shared data at " << kDssat;
  fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/crops.cdb", dir / "crops.cdb");
  {
    db::Connection sdb(NewFile("dssat.Sdb"));
    for (const auto& f : fs::directory_iterator(kDssat / "soil"))
      ASSERT_FALSE(sol::ImportSol(sdb, f.path().string()).refused) << f.path();
    db::Connection wdb(NewFile("dssat.Wdb"));
    for (const auto& f : fs::directory_iterator(kDssat / "weather")) {
      const std::string path = f.path().string();
      ASSERT_FALSE(wth::ImportWth(wdb, path, wth::StationIdOfFileName(path)).refused) << path;
    }
  }
  std::vector<fs::path> files;
  for (const auto& f : fs::directory_iterator(kDssat / "experiments")) files.push_back(f.path());
  // The directory iterator promises no order, so the paths are sorted to run the files in the same
  // order each time.
  std::sort(files.begin(), files.end());

  struct Counts {
    int experiments = 0, components = 0, warnings = 0, errors = 0;
    std::map<std::string, int> kinds;  // warning texts without their numbers, counted
  };
  std::map<std::string, Counts> byFile;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string name = file.filename().string();
    const std::string path = NewFile(file.stem().string() + ".Xdb");
    std::vector<std::pair<double, std::string>> experiments;
    {
      // The block ends the connection and the recordset before the editor opens the same file.
      db::Connection conn(path);
      const xfile::ImportSummary s = xfile::ImportXFile(conn, file.string());
      ASSERT_FALSE(s.refused) << s.message;
      db::Recordset rs(conn, "SELECT [ExpID], [Title] FROM [Experiments] ORDER BY [dbnum]");
      for (; !rs.Eof(); rs.MoveNext())
        experiments.emplace_back(rs.GetValue(0).AsReal(), rs.GetValue(1).ToText());
    }
    Counts& counts = byFile[name];
    for (const auto& [id, title] : experiments) {
      SCOPED_TRACE(title);
      MainFileList().Path = dir.path.string();
      // Emptied for each experiment, so that a message found after the click belongs to this one
      // alone.
      ui.messages.clear();
      w = OpenExpEditor(path, id, title);
      ASSERT_TRUE(w) << (ui.messages.empty() ? "" : ui.messages.back().text);
      Click(w->cmdValidateExp, Qt::LeftButton);
      for (const auto& m : ui.messages) ADD_FAILURE() << m.text;
      RunStatus& status = StatusWindow();
      EXPECT_EQ(status.Caption(), " Validation completed.");
      ++counts.experiments;
      // The leading "0" lets an empty label count as zero, where stoi would throw. It changes no
      // number: "12" becomes "012", which stoi reads in base ten as 12.
      counts.warnings += std::stoi("0" + status.Label(StatusLabel::lblNumWarnings));
      counts.errors += std::stoi("0" + status.Label(StatusLabel::lblNumErrors));
      for (const std::string& event : status.ListEvents())
        if (event.rfind("Validating rotation component No. ", 0) == 0) ++counts.components;
      for (std::string text : status.ListError()) {
        // Without digits, texts that differ only in their numbers share one count: "layer 3" and
        // "layer 12" both become "layer ". The cast is needed because isdigit is undefined for
        // negative char values.
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }), text.end());
        ++counts.kinds[text.substr(0, 90)];
      }
      CloseStatusWindow();
      delete w.data();
    }
  }
  std::printf("%-14s %11s %10s %9s %7s\n", "file", "experiments", "components", "warnings", "errors");
  for (const auto& [name, c] : byFile) {
    std::printf("%-14s %11d %10d %9d %7d\n", name.c_str(), c.experiments, c.components, c.warnings,
                c.errors);
    for (const auto& [text, n] : c.kinds) std::printf("    %4d x %s\n", n, text.c_str());
  }
}

}  // namespace
}  // namespace kelvo::test
