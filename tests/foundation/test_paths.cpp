// Paths and files: joining, splitting, existence tests and the Save As dialog.
#include "foundation/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/ScriptedUi.h"
#include "support/TempDir.h"

using namespace kelvo;
namespace fs = std::filesystem;


// Checks the path helpers on literal paths and, where the disk matters, on files in a TempDir that
// lasts for one test. Both kinds of slash count as separators, and a split folder keeps its last
// one, so folder plus name gives the path again. ShowSaveDialog returns the same two parts;
// ScriptedUi plays the user there, and an empty queue of names means cancel.
TEST(Paths, JoinPathPutsOneSeparatorAtTheSeam) {
  struct Case { const char* folder; const char* name; const char* path; };
  // Separators on both sides merge into one, and outer blanks are dropped. An empty folder adds no
  // separator, so the name stays relative.
  const Case cases[] = {
      {"/data", "x.xdb", "/data/x.xdb"},
      {"/data/", "x.xdb", "/data/x.xdb"},
      {"/data/", "/x.xdb", "/data/x.xdb"},
      {"/data", "/x.xdb", "/data/x.xdb"},
      {"C:\\data", "\\x.xdb", "C:\\data\\x.xdb"},
      {"C:\\data\\", "\\x.xdb", "C:\\data\\x.xdb"},
      {"", "  x.xdb  ", "x.xdb"},
      {" /data ", " x.xdb ", "/data/x.xdb"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinPath(c.folder, c.name), c.path) << c.folder << "|" << c.name;
}

TEST(Paths, SplitPathAtTheLastSeparator) {
  TempDir dir;
  // The temporary stream closes at the end of the statement, so the data is written before
  // SplitPath looks for the file.
  std::ofstream(dir / "x.xdb") << "data";
  std::string folder = "keep", name = "keep";
  bool exists = false;
  SplitPath(dir / "x.xdb", folder, name, exists);
  EXPECT_EQ(folder, dir.path.string() + "/");
  EXPECT_EQ(name, "x.xdb");
  EXPECT_TRUE(exists);
  SplitPath("C:\\data\\y.xdb  ", folder, name, exists);
  EXPECT_EQ(folder, "C:\\data\\");
  EXPECT_EQ(name, "y.xdb");
  EXPECT_FALSE(exists);
  // Without a separator none of the three outputs is touched; the preset values would reveal a
  // write.
  folder = "keep", name = "keep", exists = true;
  SplitPath("plain.xdb", folder, name, exists);
  EXPECT_EQ(folder, "keep");
  EXPECT_EQ(name, "keep");
  EXPECT_TRUE(exists);
}

TEST(Paths, FileExistsNeedsContentAndDirExistsKeepsCase) {
  TempDir dir;
  std::ofstream(dir / "full.txt") << "x";
  std::ofstream(dir / "empty.txt");
  fs::create_directories(dir.path / "Sub");
  EXPECT_TRUE(FileExists(dir / "full.txt"));
  EXPECT_FALSE(FileExists(dir / "empty.txt"));
  EXPECT_FALSE(FileExists(dir / "missing.txt"));
  EXPECT_FALSE(FileExists(dir / "Sub"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_TRUE(DirExists(dir / "Sub"));
  EXPECT_TRUE(DirExists(dir / "Sub/"));
  EXPECT_FALSE(DirExists(dir / "sub"));
  EXPECT_FALSE(DirExists(dir / "full.txt"));
  EXPECT_FALSE(DirExists(""));
  // The result carries the spelling found on disk. With no match, as below, the name comes back as
  // given.
  EXPECT_EQ(PathNoCase(dir.path.string(), "FULL.TXT"), dir / "full.txt");
  EXPECT_EQ(PathNoCase(dir.path.string(), "none.txt"), dir / "none.txt");
}

TEST(Paths, SaveDialogGivesFolderAndName) {
  // Must exist before ShowSaveDialog runs. It records each dialog in call order, so index 0 is the
  // cancelled one and 1 the accepted one.
  ui::ScriptedUi ui;
  std::string folder, name;
  bool ok = true;
  ShowSaveDialog("  ", "Text files (*.Txt)|*.Txt", folder, name, "Txt", ok);  // cancelled
  EXPECT_FALSE(ok);
  EXPECT_EQ(ui.fileDialogs[0].title, "");
  EXPECT_TRUE(ui.fileDialogs[0].overwritePrompt);
  EXPECT_EQ(ui.fileDialogs[0].defaultExt, "Txt");
  ui.saveFiles.push_back(std::string("/tmp/out/report.Txt"));
  ShowSaveDialog("Save report", "Text files (*.Txt)|*.Txt", folder, name, "Txt", ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(folder, "/tmp/out/");
  EXPECT_EQ(name, "report.Txt");
  EXPECT_EQ(ui.fileDialogs[1].title, "Save report");
}
