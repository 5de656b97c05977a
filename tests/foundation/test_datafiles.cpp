// Opening data files by kind, the window openers and the recent-file list.
#include "DataFileFixture.h"

#include "foundation/RecentFiles.h"
#include "foundation/TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

// The windows as the openers see them: which files are shown, and what was
// asked of them.
struct FakeWindows {
  std::map<std::string, DataFileKind> shown;  // canonical path -> kind
  std::vector<std::string> created;           // captions
  std::vector<std::string> activated;
  std::vector<std::pair<std::string, std::string>> ids;  // path, id
  int menuRefreshes = 0;

  void Install() {
    auto& h = DataFileHooks();
    h.isShown = [this](DataFileKind, const std::string& p) { return shown.count(p) > 0; };
    h.create = [this](DataFileKind k, const std::string& caption, const std::string& p) {
      created.push_back(caption);
      shown[fs::weakly_canonical(p).string()] = k;
      return true;
    };
    h.activate = [this](DataFileKind, const std::string& p) { activated.push_back(p); };
    h.showId = [this](DataFileKind, const std::string& p, const std::string& id) {
      ids.emplace_back(p, id);
    };
    h.recentFilesChanged = [this] { ++menuRefreshes; };
  }
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class OpenFiles : public DataFileTest {
 protected:
  FakeWindows windows;
  void SetUp() override {
    DataFileTest::SetUp();
    windows.Install();
  }
};

TEST_F(OpenFiles, RefusalsByPath) {
  std::string elsewhereTemplate = dir / "sub/template.xdb";
  fs::create_directories(dir / "sub");
  fs::copy_file(prog + "/Template.Xdb", elsewhereTemplate);
  // An experiment file whose results file is a link to the results template:
  // its runs would write there.
  const std::string beside = NewFile("Beside.Xdb");
  fs::create_symlink(prog + "/Template.Rdb", dir / "Beside.Rdb");
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {prog + "/Template.Sdb", "Template files cannot be opened."},
      {prog + "/TEMPLATE.XDB", "Template files cannot be opened."},
      {prog + "/./template.Wdb", "Template files cannot be opened."},
      {"a.x", "File extension not recognized."},
      {dir / "nodot", "File must have a valid extension."},
      {dir / "Missing.Sdb", "File not found: " + (dir / "Missing.Sdb")},
      {beside, "The file '" + (dir / "Beside.Rdb") + "' is a link to Kelvo's own file '" + prog +
                   "/Template.Rdb' and cannot be opened."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ui.messages.clear();
    bool ok = true;
    OpenDataFile(nullptr, c.path, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_FALSE(ui.busy);
  }
  EXPECT_TRUE(windows.created.empty());

  // Of the refused entries of the recent list, only one that reaches a file
  // of the program's leaves it: the user's experiment file stays (its
  // results file may be put right), a link to the template goes.
  const std::string linked = dir / "Linked.Sdb";
  fs::create_symlink(prog + "/Template.Sdb", linked);
  WriteListFile(RecentListPath(), {beside, linked});
  for (const std::string& refused : {beside, linked}) {
    SCOPED_TRACE(refused);
    bool opened = true;
    OpenDataFile(nullptr, refused, opened);
    EXPECT_FALSE(opened);
  }
  EXPECT_EQ(ReadRecentFiles(), std::vector<std::string>{beside});

  // A file named like a template outside the program folder opens.
  ui.messages.clear();
  bool ok = false;
  OpenDataFile(nullptr, elsewhereTemplate, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(windows.created,
            std::vector<std::string>{"Experiment file: " + Lower(elsewhereTemplate)});
}


TEST_F(OpenFiles, FileOfEachKindOpensOnceAndFollowsTheHiddenList) {
  std::string sdb = NewFile("soils/Mine.Sdb");
  bool ok = false;
  OpenDataFile(nullptr, sdb, ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(windows.created, std::vector<std::string>{"Soil file: " + Lower(sdb)});
  EXPECT_EQ(MainFileList().Path, dir / "soils");
  EXPECT_EQ(ReadRecentFiles(), std::vector<std::string>{sdb});
  EXPECT_EQ(windows.menuRefreshes, 1);

  // Again: the window comes back, no second window, the list unchanged.
  OpenDataFile(nullptr, sdb, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(windows.created.size(), 1u);
  EXPECT_EQ(windows.activated.size(), 1u);
  EXPECT_EQ(windows.menuRefreshes, 1);

  // An open crop file says so; an open weather file moves to the station quietly.
  std::string cdb = NewFile("Crops.Cdb");
  std::string wdb = NewFile("Wth.Wdb");
  OpenDataFile(nullptr, cdb, ok);
  OpenDataFile(nullptr, wdb, ok);
  ui.messages.clear();
  OpenDataFile(nullptr, cdb, ok);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The selected file is already open."});
  ui.messages.clear();
  ShowStationInForm(wdb, "UFGA", ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_FALSE(windows.ids.empty());
  EXPECT_EQ(windows.ids.back().second, "UFGA");

  // A results file passes the check but has no window.
  std::string rdb = NewFile("Alone.Rdb");
  ui.messages.clear();
  OpenDataFile(nullptr, rdb, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"File type not recognized: " + rdb});
}

TEST_F(OpenFiles, ExperimentFileOpensOnlyWhenItsResultsFilePassesToo) {
  std::string xdb = NewFile("Trial.Xdb");
  std::string rdb = NewFile("Trial.Rdb");
  Exec(rdb, "UPDATE [Version_Control] SET [Version] = 0.5");
  ui.answers = {ui::Answer::Cancel};
  bool ok = true;
  OpenDataFile(nullptr, xdb, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(windows.created.empty());

  // After the upgrade of the results file both are current.
  OpenDataFile(nullptr, xdb, ok);  // OK: upgrade, not opened
  EXPECT_FALSE(ok);
  EXPECT_EQ(MessageTexts().back(), "Update completed for file '" + rdb + "'.");
  OpenDataFile(nullptr, xdb, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(windows.created, std::vector<std::string>{"Experiment file: " + Lower(xdb)});
}

TEST_F(OpenFiles, RecentListKeepsTenDropsMissingAndMovesARepeatToTheTop) {
  std::vector<std::string> files;
  for (int i = 0; i < 12; ++i) files.push_back(NewFile("F" + std::to_string(i) + ".Sdb"));
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(AddRecentFile(files[i]));
  std::vector<std::string> list = ReadRecentFiles();
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.front(), files[10]);
  EXPECT_EQ(list.back(), files[1]);  // the oldest fell off

  // A repeat goes to the top without a second entry; a missing file is dropped.
  fs::remove(files[5]);
  AddRecentFile(files[3]);
  list = ReadRecentFiles();
  EXPECT_EQ(list.front(), files[3]);
  EXPECT_EQ(std::count(list.begin(), list.end(), files[3]), 1);
  EXPECT_EQ(std::count(list.begin(), list.end(), files[5]), 0);
  EXPECT_EQ(list.size(), 9u);
  EXPECT_FALSE(fs::exists(prog + "/KELVO.TMP"));

  // One file spelled two ways is one entry.
  AddRecentFile(dir / "./F3.Sdb");
  EXPECT_EQ(ReadRecentFiles().size(), 9u);

  // The File menu shows the first four that exist.
  fs::remove(files[10]);
  std::vector<std::string> menu = RecentFileMenuEntries();
  ASSERT_EQ(menu.size(), 4u);
  EXPECT_EQ(std::count(menu.begin(), menu.end(), files[10]), 0);
}

TEST_F(OpenFiles, UnwritableProgramFolderLeavesTheListAlone) {
  std::string sdb = NewFile("A.Sdb");
  ASSERT_TRUE(AddRecentFile(sdb));
  std::string before = Bytes(prog + "/KELVO.LST");
  // KELVO.TMP cannot be written when a folder stands in its place.
  fs::create_directory(prog + "/KELVO.TMP");
  EXPECT_FALSE(AddRecentFile(NewFile("B.Sdb")));
  EXPECT_EQ(Bytes(prog + "/KELVO.LST"), before);
}

}  // namespace
}  // namespace kelvo::test
