// A window whose data file left its name while it was open (another file
// put at the name, or the file moved away) stops showing the lost file when
// it reads its file again: it says so once, and shows the file now at the
// name. Other windows of the same file follow it without a word, and
// nothing of the lost file is written to the file put at the name. (The
// soil and weather windows, with their imports, are tested with their
// windows; the user's coming back from another program under a real X
// server.)
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "support/LostFiles.h"
#include "support/PersonInput.h"
#include "ui/common/WindowUtil.h"
#include "ui/refdata/frmMsdData.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

constexpr double kMaize = 20010101000000;

class LostFiles : public ProgramWindows {
 protected:
  void Press(QAbstractButton* button) {
    Click(button);
    Flush();
  }
  // A copy of the template of `path`'s kind, filled by `fill`, put at
  // `path` in place of the file there (which is moved aside).
  void PutAnotherAt(const std::string& path,
                           const std::function<void(db::Connection&)>& fill) {
    const std::string theirs = dir / ("theirs" + path.substr(path.size() - 4));
    fs::remove(theirs);
    fs::copy_file(prog + "/Template" + path.substr(path.size() - 4), theirs);
    {
      db::Connection c(theirs);
      fill(c);
    }
    fs::rename(path, path + ".mine");
    fs::copy_file(theirs, path);
  }
  static std::vector<std::string> ListItems(frmListExp* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->ListExp->count(); ++i)
      items.push_back(list->ListExp->item(i)->text().toStdString());
    return items;
  }
  static void TwoExperiments(db::Connection& c) {
    c.Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (20010101000000, 'Maize "
              "again'), (20020202000000, 'Wheat')");
  }
};

// The experiment list, and the experiment editor and the measured-data
// window beside it: the window that reads its file again (the list's
// Refresh, the measured-data window's Import...) tells once; every window
// of the file then shows the file at the name, and the import is not begun.
TEST_F(LostFiles, TheWindowsOfAnExperimentFileShowTheFileAtTheName) {
  enum class Road { ListRefresh, MeasuredDataImport };
  const struct {
    const char* what;
    Road road;
  } cases[] = {{"the list's Refresh", Road::ListRefresh},
               {"the measured-data window's Import...", Road::MeasuredDataImport}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frmListExp* list = MaizeList("trial" + std::to_string(++n) + ".Xdb");
    ASSERT_NE(list, nullptr);
    const std::string xdb = list->lblXdbFile();
    frmExp* editor = OpenExpEditor(xdb, kMaize, "Maize");
    ASSERT_NE(editor, nullptr);
    Click(list->cmdMsdData);
    Flush();
    auto* msd = Child<frmMsdData>();
    ASSERT_NE(msd, nullptr);
    ASSERT_EQ(msd->CboExp->count(), 1);
    PutAnotherAt(xdb, TwoExperiments);
    ui.messages.clear();
    ui.fileDialogs.clear();
    Press(c.road == Road::ListRefresh ? list->cmdRefresh : msd->cmdImport);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{ReplacedWords("experiment", xdb)});
    EXPECT_TRUE(ui.fileDialogs.empty()) << "an import was begun";
    EXPECT_EQ(ListItems(list), (std::vector<std::string>{"Maize again", "Wheat"}));
    ASSERT_TRUE(editor->Dc_Exp->HasRecordset());
    EXPECT_EQ(editor->Dc_Exp->Recordset().GetValue("Title").ToText(), "Maize again");
    ASSERT_EQ(msd->CboExp->count(), 2);
    EXPECT_EQ(msd->CboExp->itemText(1).toStdString(), "Wheat");
    // Once: the next reading finds the file at its name.
    ui.messages.clear();
    Press(list->cmdRefresh);
    EXPECT_TRUE(ui.messages.empty()) << MessageTexts().front();
    // Nothing of the lost file went into the file put at the name (the
    // editor gives the experiment it shows a row of notes, as it does on
    // every open).
    EXPECT_EQ(test::Count(xdb, "SELECT COUNT(*) FROM [Experiments] WHERE [Title] IN ('Maize "
                               "again', 'Wheat')"),
              2);
    EXPECT_EQ(test::Count(xdb, "SELECT COUNT(*) FROM [Experiments]"), 2);
    EXPECT_EQ(test::Count(xdb + ".mine", "SELECT COUNT(*) FROM [Experiments]"), 1);
    for (QWidget* w : std::initializer_list<QWidget*>{msd, editor, list}) FrameOf(w)->close();
    Flush();
  }
}

// Import... of the experiment list and of the weather window after their
// file was removed: the first tells that the window no longer shows it, the
// second that the file is not there, once, before any file is chosen.
TEST_F(LostFiles, AnImportIntoAFileNoLongerThereSaysSoBeforeAnyFileIsChosen) {
  int picked = 0;
  const auto picker = frmWeather::PickImportFiles();
  frmWeather::PickImportFiles() = [&picked](frmWeather*) {
    ++picked;
    return std::vector<std::string>{};
  };
  frmListExp* list = MaizeList("trial.Xdb");
  ASSERT_NE(list, nullptr);
  auto* weather = OpenNew<frmWeather>("w.Wdb");
  ASSERT_NE(weather, nullptr);
  const struct {
    const char* noun;
    std::string file;
    QAbstractButton* import;
    std::string notFound;
  } cases[] = {
      {"experiment", list->lblXdbFile(), list->cmdImport, "File not found: " + list->lblXdbFile()},
      {"weather", dir / "w.Wdb", weather->cmdImport, "Weather file not found: " + dir / "w.Wdb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.noun);
    fs::rename(c.file, c.file + ".gone");
    ui.messages.clear();
    ui.fileDialogs.clear();
    for (int click = 0; click < 2; ++click) {
      Click(c.import);
      Flush();
    }
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{GoneWords(c.noun, c.file), c.notFound}));
    EXPECT_TRUE(ui.fileDialogs.empty()) << "a file was chosen to import";
    EXPECT_EQ(picked, 0) << "weather files were chosen to import";
    EXPECT_FALSE(fs::exists(c.file));
  }
  frmWeather::PickImportFiles() = picker;
}

// The crop editor, positioned on a crop by the program (as the experiment
// editor's View crop does) after its file was replaced: it says so once and
// finds the crop in the file at the name.
TEST_F(LostFiles, TheCropEditorFindsItsCropInTheFileAtTheName) {
  const std::string cdb = dir / "crops.Cdb";
  fs::copy_file(prog + "/Template.Cdb", cdb);
  db::Connection(cdb).Execute("INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('MZ')");
  auto* crops = OpenExisting<frmCrops>(cdb);
  ASSERT_NE(crops, nullptr);
  ASSERT_EQ(crops->Dc_Simple_Crop->Recordset().RecordCount(), 1);
  PutAnotherAt(cdb, [](db::Connection& c) {
    c.Execute("INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('WH'), ('SB')");
  });
  ui.messages.clear();
  EXPECT_TRUE(ShowCropSpeciesInForm(cdb, "S", "WH"));
  Flush();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{ReplacedWords("crop", cdb)});
  ASSERT_TRUE(crops->Dc_Simple_Crop->HasRecordset());
  EXPECT_EQ(crops->Dc_Simple_Crop->Recordset().RecordCount(), 2);
  EXPECT_EQ(crops->Dc_Simple_Crop->Recordset().GetValue("SpeciesID").ToText(), "WH");
  EXPECT_EQ(test::Count(cdb + ".mine", "SELECT COUNT(*) FROM [Simple_Crop]"), 1);
}

}  // namespace
}  // namespace kelvo::test
