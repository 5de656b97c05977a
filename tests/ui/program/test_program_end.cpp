// The end of the program (File > Exit through the menu, F12, the main
// window's close box) closes every child window through its own close, as
// its "X" does: text typed into an experiment editor's boxes without Enter, a
// run mode chosen since the last save and a grid cell still being typed in
// reach their files. The program asks nothing.
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/GridDriver.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"
#include "ProgramFixture.h"
#include "ui/refdata/frmDataDict.h"
#include "ui/refdata/frmManParam.h"
#include "ui/refdata/frmMsdData.h"

namespace kelvo::test {
namespace {

constexpr double kMaize = 20010101000000.0;
constexpr double kWheat = 20010101000001.0;

// The ways to end the program.
struct Ending {
  const char* name;
  std::function<void(frmMDI&)> end;
};

const std::vector<Ending>& Endings() {
  static const std::vector<Ending> endings = {
      {"File > Exit",
       [](frmMDI& main) { ChooseMenuEntry(main.mnuFileExit); }},
      {"F12", [](frmMDI& main) { KeyClick(&main, Qt::Key_F12); }},
      {"the close box", [](frmMDI& main) { main.close(); }},
  };
  return endings;
}

class ProgramEnd : public ProgramWindows {
 protected:
  void SetUp() override {
    ProgramWindows::SetUp();
    ShowMain();
  }
  void ShowMain() {
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }
  // The program started again after an end (the folders stay).
  void Restart() {
    if (main) return;
    InstallWindows();
    main.reset(kelvo::Main());
    ShowMain();
  }

  // An existing data file opened as the open-file window opens it.
  template <class Window>
  Window* Reopen(const std::string& path) {
    OpenExisting<Window>(path);
    Flush();
    return Child<Window>();
  }

  // Ends the program the way given; no question is asked, and the main
  // window is gone as main() lets it go.
  void End(const Ending& ending) {
    ui.messages.clear();
    ending.end(*main);
    Flush();
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(MessageTexts().empty()) << MessageTexts().front();
    main.reset();
    Flush();
  }

  // Types at the end of the box as a user does: a click into it, End, the
  // text; no Enter, and the focus stays in the box.
  static void TypeAtEnd(QLineEdit* box, const QString& text) {
    Click(box, Qt::LeftButton);
    KeyClick(box, Qt::Key_End);
    KeyClicks(box, text);
    ASSERT_EQ(QApplication::focusWidget(), box);
  }

  // Types into a cell without ending the edit; the cell's editor keeps the
  // focus.
  static void TypeIntoCellOnly(qt::DataGrid* grid, int row, const QString& column,
                               const QString& text) {
    QLineEdit* editor = nullptr;
    kelvo::test::TypeIntoCellOnly(grid, row, column, text, &editor);
    if (HasFatalFailure()) return;
    ASSERT_EQ(QApplication::focusWidget(), editor);
  }

  // The experiment list of a file with Maize (all three model switches on,
  // Ann's) and Wheat.
  frmListExp* TwoExperiments(const std::string& name) {
    auto* list = OpenNew<frmListExp>(name);
    if (!list) return nullptr;
    {
      db::Connection c(list->lblXdbFile());
      c.Execute(
          "INSERT INTO [Experiments] ([ExpID], [Title], [Person], [ISwWat], [ISwNit], [ISwPho]) "
          "VALUES (?, 'Maize', 'Ann', 'Y', 'Y', 'Y')",
          {kMaize});
      c.Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (?, 'Wheat')", {kWheat});
    }
    list->lblXdbFile_Change();
    return list;
  }

  static std::string Stored(const std::string& file, const std::string& sql,
                            std::vector<db::Value> params = {}) {
    db::Connection c(file);
    return c.QueryValue(sql, params).ToText();
  }
};

// Person typed into Maize's editor after a new run mode was chosen, and Title
// into Wheat's, neither ended with Enter: each way of ending the program
// writes both editors' rows, as their "X" would.
TEST_F(ProgramEnd, TheEndOfTheProgramKeepsWhatWasTypedInEveryEditor) {
  for (const Ending& ending : Endings()) {
    SCOPED_TRACE(ending.name);
    Restart();
    if (HasFatalFailure()) return;
    const std::string name = std::string("end") + std::to_string(&ending - &Endings()[0]) + ".Xdb";
    frmListExp* list = TwoExperiments(name);
    ASSERT_NE(list, nullptr);
    const std::string xdb = list->lblXdbFile();
    frmExp* maize = OpenExpEditor(xdb, kMaize, "Maize");
    ASSERT_NE(maize, nullptr);
    Flush();
    // A click on the round button of the last run mode: no model switch on.
    QRadioButton* none = maize->OptRunMode[3];
    Click(none, Qt::LeftButton, {}, QPoint(6, none->height() / 2));
    ASSERT_TRUE(none->isChecked());
    TypeAtEnd(maize->Text1[PersonBox], " Smith");
    frmExp* wheat = OpenExpEditor(xdb, kWheat, "Wheat");
    ASSERT_NE(wheat, nullptr);
    Flush();
    TypeAtEnd(wheat->Text1[TitleBox], " late");
    if (HasFatalFailure()) return;

    End(ending);
    EXPECT_EQ(Stored(xdb, "SELECT [Person] FROM [Experiments] WHERE [ExpID] = ?", {kMaize}),
              "Ann Smith");
    EXPECT_EQ(Stored(xdb,
                     "SELECT [ISwWat] || [ISwNit] || [ISwPho] FROM [Experiments] WHERE [ExpID] = ?",
                     {kMaize}),
              "NNN");
    EXPECT_EQ(Stored(xdb, "SELECT [Title] FROM [Experiments] WHERE [ExpID] = ?", {kWheat}),
              "Wheat late");
  }
}

// A cell still being typed in (no Enter, the focus in its editor) in each of
// the other windows that store their cells: File > Exit writes it to the
// window's file.
struct PendingCellCase {
  const char* name;
  // Opens the window and gives the grid, the file behind it and the row.
  std::function<qt::DataGrid*(std::string& file)> open;
  const char* table;
  const char* column;
  const char* text;
};

TEST_F(ProgramEnd, FileExitKeepsACellStillBeingTyped) {
  const PendingCellCase cases[] = {
      {"soil editor",
       [this](std::string& file) -> qt::DataGrid* {
         file = dir / "soils.Sdb";
         std::filesystem::copy_file(prog + "/Template.Sdb", file);
         db::Connection(file).Execute("INSERT INTO [Soil_Base] ([SoilID]) VALUES ('S1')");
         auto* w = Reopen<frmSoils>(file);
         return w ? w->Dg_SBase : nullptr;
       },
       "Soil_Base", "SlSour", "Field survey"},
      {"weather editor",
       [this](std::string& file) -> qt::DataGrid* {
         file = dir / "weather.Wdb";
         std::filesystem::copy_file(prog + "/Template.Wdb", file);
         db::Connection(file).Execute("INSERT INTO [Stations] ([StationID]) VALUES ('W1')");
         auto* w = Reopen<frmWeather>(file);
         return w ? w->Dg_Stations : nullptr;
       },
       "Stations", "Station_Name", "Hill farm"},
      {"crop editor",
       [this](std::string& file) -> qt::DataGrid* {
         file = dir / "crops.Cdb";
         std::filesystem::copy_file(prog + "/Template.Cdb", file);
         db::Connection(file).Execute("INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('MZ')");
         auto* w = Reopen<frmCrops>(file);
         if (!w) return nullptr;
         ClickTab(w->SSTab1, 0);
         return w->Dg_Simple_Crop;
       },
       "Simple_Crop", "TTtoMatr", "1100"},
      {"measured-data window",
       [this](std::string& file) -> qt::DataGrid* {
         frmListExp* list = TwoExperiments("measured.Xdb");
         if (!list) return nullptr;
         file = list->lblXdbFile();
         db::Connection(file).Execute(
             "INSERT INTO [Measured_Data] ([ExpID], [FieldName], [Date], [Value]) "
             "VALUES (?, 'LAI', 36900, 1.5)",
             {kMaize});
         auto* w = qobject_cast<frmMsdData*>(
             OpenMeasuredDataWindowFor(file, "20010101000000", true));
         return w ? w->Dg_Msd : nullptr;
       },
       "Measured_Data", "Value", "2.25"},
      {"data dictionary",
       [this](std::string& file) -> qt::DataGrid* {
         file = prog + "/Kelvo.Ddb";
         ChooseMenuEntry(main->mnuUtilDataDict);
         auto* w = qobject_cast<frmDataDict*>(Active());
         return w ? w->Dg_FieldData : nullptr;
       },
       "Data_Dictionary", "Units", "t/ha"},
      {"management parameters",
       [this](std::string& file) -> qt::DataGrid* {
         file = prog + "/Kelvo.Gdb";
         ChooseMenuEntry(main->mnuUtilManPar);
         auto* w = qobject_cast<frmManParam*>(Active());
         if (!w) return nullptr;
         ClickTab(w->SSTab1, 0);
         return w->dg_Fert;
       },
       "Fert_Par", "Name", "Slow urea"},
  };
  for (const PendingCellCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    if (HasFatalFailure()) return;
    std::string file;
    qt::DataGrid* grid = c.open(file);
    ASSERT_NE(grid, nullptr);
    Flush();
    const db::Value dbnum = grid->Model()->Value(0, Column(grid, "dbnum"));
    ASSERT_FALSE(dbnum.IsNull());
    TypeIntoCellOnly(grid, 0, c.column, c.text);
    if (HasFatalFailure()) return;

    End(Endings()[0]);
    EXPECT_EQ(Stored(file, "SELECT [" + std::string(c.column) + "] FROM [" + c.table +
                               "] WHERE [dbnum] = ?",
                     {dbnum}),
              c.text);
  }
}

}  // namespace
}  // namespace kelvo::test
