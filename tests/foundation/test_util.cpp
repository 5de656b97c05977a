// Time-stamp ids, query and text helpers, the report editor and help topics.
#include "foundation/Util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "platform/ui/ScriptedUi.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "support/ScopedEnv.h"

using namespace kelvo;
namespace fs = std::filesystem;

TEST(Util, TimestampIdsHaveFourteenDigitsAndDifferInARow) {
  EXPECT_EQ(TimestampIdOf(2001, 12, 31, 23, 59, 59), 20011231235959.0);
  EXPECT_EQ(Str(TimestampIdOf(2001, 12, 31, 23, 59, 59)), " 20011231235959");
  EXPECT_EQ(Format(TimestampIdOf(2002, 1, 1, 0, 0, 0), "0"), "20020101000000");
  double a = 0, b = 0;
  ASSERT_TRUE(NewTimestampId(a));
  ASSERT_TRUE(NewTimestampId(b));
  EXPECT_GE(b - a, 1.0);
  EXPECT_GT(a, 20000000000000.0);
}

// Every id text reads back as the id it was made of: a time stamp as its 14
// digits, and neither a long id nor one with decimals is cut or rounded.
TEST(Util, IdTextIsAllTheDigitsWithoutBlanks) {
  const struct {
    double id;
    const char* text;
  } cases[] = {{20011231235959.0, "20011231235959"},
               {TimestampIdOf(2002, 1, 1, 0, 0, 0), "20020101000000"},
               {1.0, "1"},
               {0.0, "0"},
               {-0.0, "0"},
               {-7.0, "-7"},
               {1.5, "1.5"},
               {20011231235959.5, "20011231235959.5"},
               {1234567890123456.0, "1234567890123456"},
               {1e20, "100000000000000000000"}};
  for (const auto& c : cases) {
    EXPECT_EQ(IdText(c.id), c.text) << c.text;
    EXPECT_EQ(Val(IdText(c.id)), c.id) << c.text;
  }
}

// Ids made ahead of the clock (an import gives one per second without
// waiting) are passed over: the next free second is taken.
TEST(Util, TimestampIdsPassOverIdsInUse) {
  const struct {
    double id, next;
  } steps[] = {{20011231235959.0, 20020101000000.0}, {20000228235959.0, 20000229000000.0},
               {20010228235959.0, 20010301000000.0}, {20260101120059.0, 20260101120100.0},
               {20260314020000.0, 20260314020001.0}};
  for (const auto& s : steps) EXPECT_EQ(NextTimestampId(s.id), s.next) << Str(s.id);

  double now = 0;
  ASSERT_TRUE(NewTimestampId(now));
  double limit = now;
  for (int i = 0; i < 30; ++i) limit = NextTimestampId(limit);
  double id = 0;
  ASSERT_TRUE(NewTimestampId(id, [&](double v) { return v < limit; }));
  EXPECT_EQ(id, limit);
}

TEST(Util, TableFromSqlAndParenText) {
  struct Case { const char* sql; const char* table; };
  const Case cases[] = {
      {"SELECT * FROM [Soil_Base] WHERE [SoilID] = ?", "Soil_Base"},
      {"select * from Soil_Layers where x=1", "Soil_Layers"},
      {"Select * From [Crop_Simple]", "Crop_Simple"},
      {"no table here", "no table here"},
      {"SELECT * FROM [Open", "Open"},
  };
  for (const Case& c : cases) EXPECT_EQ(TableFromSql(c.sql), c.table) << c.sql;
  EXPECT_EQ(GetParenText("Gainesville (UFGA)"), "UFGA");
  EXPECT_EQ(GetParenText("a (b) (c)"), "c");
  EXPECT_EQ(GetParenText("Gainesville"), "");
  EXPECT_EQ(GetParenText(")"), "");
  EXPECT_EQ(GetWindowsVersion(), 0);
}

namespace {
struct EditorFixture : ::testing::Test {
  TempDir tmp;
  fs::path dir = tmp.path;
  void SetUp() override { SetProgramFolder(dir.string()); }
  void TearDown() override { SetProgramFolder(""); }
  // A stand-in editor that writes its arguments, one per line, to args.txt.
  // It writes them beside and renames, so args.txt appears whole: a reader
  // never sees the file the shell has made but not yet written.
  std::string MakeEditor(const std::string& name) {
    fs::path script = dir / name;
    const std::string args = (dir / "args.txt").string();
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << args
                          << ".part'\n/bin/mv '" << args << ".part' '" << args << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
  }
  std::string WaitForArgs() {
    for (int i = 0; i < 500 && !fs::exists(dir / "args.txt"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return test::Bytes(dir / "args.txt");
  }
};
}  // namespace

TEST_F(EditorFixture, EditorFromNotepadIniGetsThePathAsOneArgument) {
  ui::ScriptedUi ui;
  std::string editor = MakeEditor("my editor.sh");
  std::ofstream(dir / "notepad.ini") << "\"" << editor << "\", other\r\n";
  std::int32_t task = 0;
  OpenInNotepad(dir.string(), "Report; rm -rf x.Txt", 1, task);
  EXPECT_GT(task, 0);
  EXPECT_EQ(WaitForArgs(), (dir / "Report; rm -rf x.Txt").string() + "\n");
  EXPECT_TRUE(ui.messages.empty());
}

// A bare program name in notepad.ini is looked for where it is started from,
// the search path: one there is started; one only in the working folder is
// not, and is said not to be found.
TEST_F(EditorFixture, ABareNameInNotepadIniIsLookedForOnTheSearchPath) {
  const fs::path bin = dir / "bin";
  fs::create_directory(bin);
  MakeEditor("bin/path-editor.sh");
  MakeEditor("here-editor.sh");
  kelvo::test::NoTextEditor env(bin.string());
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  for (const bool onPath : {true, false}) {
    SCOPED_TRACE(onPath ? "on the search path" : "in the working folder");
    ui::ScriptedUi ui;
    fs::remove(dir / "args.txt");
    std::ofstream(dir / "notepad.ini") << (onPath ? "path-editor.sh" : "here-editor.sh") << "\r\n";
    std::int32_t task = 0;
    OpenInNotepad(dir.string(), "Report.Txt", 1, task);
    if (onPath) {
      EXPECT_GT(task, 0);
      EXPECT_EQ(WaitForArgs(), (dir / "Report.Txt").string() + "\n");
      EXPECT_TRUE(ui.messages.empty());
    } else {
      EXPECT_EQ(task, 0);
      ASSERT_FALSE(ui.messages.empty());
      EXPECT_EQ(ui.messages[0].text,
                "Notepad specified in notepad.ini not found, you need to specify correct file "
                "location.");
      EXPECT_FALSE(fs::exists(dir / "args.txt"));
    }
  }
  fs::current_path(before);
}

// Each way of showing a report is tried in turn: a wrong notepad.ini is said
// and the next ways are tried; the last message names the file and notepad.ini.
TEST_F(EditorFixture, EditorsAreTriedInTurnDownToTheDocumentViewer) {
  kelvo::test::NoTextEditor noEditor(dir.string());
  ui::ScriptedUi ui;
  const std::string report = (dir / "Report.Txt").string();
  std::ofstream(dir / "notepad.ini") << (dir / "nothing.exe").string() << "\r\n";
  std::int32_t task = 7;
  OpenInNotepad(dir.string(), "Report.Txt", 1, task);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text,
            "Notepad specified in notepad.ini not found, you need to specify correct file location.");
  EXPECT_EQ(ui.messages[1].text, NoEditorMessage(report));
  EXPECT_NE(ui.messages[1].text.find(report), std::string::npos);
  EXPECT_NE(ui.messages[1].text.find("notepad.ini"), std::string::npos);
  EXPECT_EQ(task, 0);

  // No notepad.ini: $VISUAL and $EDITOR are never started, even when they
  // name editors that work (in the terminal a desktop program has not); the
  // viewer shows the report, or the desktop opener when there is one.
  fs::remove(dir / "notepad.ini");
  setenv("VISUAL", MakeEditor("visual.sh").c_str(), 1);
  setenv("EDITOR", MakeEditor("editor.sh").c_str(), 1);
  std::string viewed;
  SetDocumentViewerHandler([&](const std::string& p) {
    viewed = p;
    return true;
  });
  OpenInNotepad(dir.string(), "Report.Txt", 1, task);
  EXPECT_EQ(viewed, report);
  EXPECT_EQ(task, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(dir / "args.txt"));
  MakeEditor("xdg-open");  // in the folder PATH names
  viewed.clear();
  OpenInNotepad(dir.string(), "Report.Txt", 1, task);
  EXPECT_GT(task, 0);
  EXPECT_EQ(WaitForArgs(), report + "\n");
  EXPECT_EQ(viewed, "");
  EXPECT_EQ(ui.messages.size(), 2u);
  SetDocumentViewerHandler(nullptr);
}

TEST_F(EditorFixture, HelpTopicGoesToTheInstalledHandlerWithTheHourglass) {
  ui::ScriptedUi ui;
  std::ofstream(dir / "Kelvo.RTF") << "{\\rtf1 Time Chart}";
  std::string file, topic;
  bool busyDuring = false;
  SetHelpTopicHandler([&](const std::string& f, const std::string& t) {
    file = f, topic = t, busyDuring = ui.busy;
  });
  ShowHelpTopic("Time Chart");
  EXPECT_EQ(file, (dir / "Kelvo.RTF").string());
  EXPECT_EQ(topic, "Time Chart");
  EXPECT_TRUE(busyDuring);
  EXPECT_FALSE(ui.busy);
  SetHelpTopicHandler(nullptr);
}
