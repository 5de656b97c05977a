// Grids that hold a row's edits until the row (or the grid) is left: a value
// typed into a cell and confirmed with Tab stays in the row; the same cell
// typed again and that edit ended in each way a person ends it (Enter,
// Escape, a click on another row, the window's close). The value the user
// confirmed last is the one the cell shows and the file holds.
#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "ProgramFixture.h"
#include "platform/db/Recordset.h"
#include "support/GridDriver.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"
#include "ui/refdata/frmDataDict.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

// How the second edit of the cell ends.
enum class End { Enter, Escape, OtherRow, Close };

struct Ending {
  End end;
  const char* name;
  bool secondKept;  // the second value is kept (else the first, held since its Tab)
};
const Ending kEndings[] = {{End::Enter, "Enter", true},
                           {End::Escape, "Escape", false},
                           {End::OtherRow, "OtherRow", true},
                           {End::Close, "Close", true}};
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

// The cell typed into, the values typed, and where the file keeps it.
struct Held {
  QPointer<QWidget> window;
  QPointer<qt::DataGrid> grid;
  QPointer<QAbstractButton> close;  // the window's own close button
  QString column;
  int otherRow = 1;                 // a row of the same grid to click
  QString first = "34.2", second = "34.3";
  std::string file, query;
  std::vector<db::Value> params;
};

class ConfirmedEdits;
struct HeldGrid {
  const char* name;
  std::function<Held(ConfirmedEdits&)> open;
};
void PrintTo(const HeldGrid& g, std::ostream* os) { *os << g.name; }

class ConfirmedEdits : public ProgramWindows,
                       public ::testing::WithParamInterface<std::tuple<HeldGrid, Ending>> {
 public:
  void SetUp() override {
    ProgramWindows::SetUp();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }
  // A file of the kind made from its template in the test's folder, the
  // script's rows put in, opened as the open-file window opens it.
  template <class Window>
  Window* OpenWith(const std::string& name, const std::string& script) {
    const std::string path = InFolder(name);
    fs::copy_file(prog + "/Template" + name.substr(name.size() - 4), path);
    db::Connection(path).ExecuteScript(script);
    return OpenExisting<Window>(path);
  }
  QWidget* ViewMenuWindow(QAction* entry, const std::string& caption) {
    ChooseMenuEntry(entry);
    QMdiSubWindow* sub = main->FindChild(caption);
    return sub ? sub->widget() : nullptr;
  }
  frmMDI& MainWindow() { return *main; }
  const std::string& ProgramFolder() const { return prog; }
  std::string InFolder(const std::string& name) const { return dir / name; }
};

// Opens the cell's editor with a double click and types the text over what
// it holds; the editor is left open.
QLineEdit* TypeOver(qt::DataGrid* grid, int row, const QString& column, const QString& text) {
  const QModelIndex index = grid->model()->index(row, Column(grid, column));
  grid->scrollTo(index);
  DoubleClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
  QLineEdit* editor = OpenCellEditor(grid);
  if (!editor) return nullptr;
  KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
  KeyClicks(editor, text);
  return editor;
}

QString Cell(qt::DataGrid* grid, int row, const QString& column) {
  return grid->model()->data(grid->model()->index(row, Column(grid, column))).toString();
}

::testing::AssertionResult Holds(const db::Value& value, const QString& text) {
  if (value.IsNull()) return ::testing::AssertionFailure() << "Null in the file";
  if (std::abs(value.AsReal() - text.toDouble()) < 1e-6) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the file holds " << value.ToText() << ", not "
                                       << text.toStdString();
}

TEST_P(ConfirmedEdits, TheValueConfirmedLastIsKept) {
  const auto& [grid, ending] = GetParam();
  Held h = grid.open(*this);
  ASSERT_TRUE(h.window && h.grid && h.close) << "the window did not open";
  ASSERT_GE(Column(h.grid, h.column), 0) << h.column.toStdString();
  ASSERT_GT(h.grid->model()->rowCount(), h.otherRow);
  RunProgramEvents();

  QLineEdit* editor = TypeOver(h.grid, 0, h.column, h.first);
  ASSERT_NE(editor, nullptr) << "no cell editor";
  KeyClick(editor, Qt::Key_Tab);
  RunProgramEvents();
  ASSERT_EQ(Cell(h.grid, 0, h.column), h.first);
  {
    db::Connection conn(h.file, db::Connection::Mode::ReadOnly);
    ASSERT_FALSE(Holds(conn.QueryValue(h.query, h.params), h.first)) << "the row was not held";
  }

  editor = TypeOver(h.grid, 0, h.column, h.second);
  ASSERT_NE(editor, nullptr) << "no cell editor the second time";
  ASSERT_EQ(editor->text(), h.second);
  switch (ending.end) {
    case End::Enter: KeyClick(editor, Qt::Key_Return); break;
    case End::Escape: KeyClick(editor, Qt::Key_Escape); break;
    case End::OtherRow: {
      const QModelIndex other = h.grid->model()->index(h.otherRow, Column(h.grid, h.column));
      Click(h.grid->viewport(), Qt::LeftButton, {}, h.grid->visualRect(other).center());
      break;
    }
    case End::Close: Click(h.close); break;
  }
  RunProgramEvents();
  const QString kept = ending.secondKept ? h.second : h.first;
  if (h.window && h.window->isVisible()) {
    EXPECT_EQ(Cell(h.grid, 0, h.column), kept) << "the cell shows another value";
    // A cell editor Enter went on to leaves the next cell as it was.
    if (QLineEdit* open = OpenCellEditor(h.grid)) KeyClick(open, Qt::Key_Escape);
    Click(h.close);
    RunProgramEvents();
  }
  ASSERT_TRUE(!h.window || !h.window->isVisible()) << "the window did not close";
  db::Connection conn(h.file, db::Connection::Mode::ReadOnly);
  EXPECT_TRUE(Holds(conn.QueryValue(h.query, h.params), kept));
}

// The weather editor on a station with three days and three hours of rain:
// its daily grid (TMAX) or its hourly grid.
Held WeatherGrid(ConfirmedEdits& t, bool daily) {
  auto* weather = t.OpenWith<frmWeather>(
      "weather.Wdb",
      "INSERT INTO [Stations] ([StationID], [Station_Name]) VALUES ('UFGA', 'Gainesville');"
      "INSERT INTO [Weather] ([StationID], [Year], [DOY], [TMAX]) VALUES "
      "('UFGA', 1982, 1, 20), ('UFGA', 1982, 2, 21), ('UFGA', 1982, 3, 22);"
      "INSERT INTO [HourlyRain] ([StationID], [Year], [DOY], [Hour], [HrPrecip]) VALUES "
      "('UFGA', 1982, 1, 1, 2), ('UFGA', 1982, 1, 2, 3), ('UFGA', 1982, 1, 3, 4);");
  if (!weather) return {};
  Held h;
  h.window = weather;
  h.close = weather->cmdClose;
  h.file = t.InFolder("weather.Wdb");
  if (daily) {
    h.grid = weather->Dg_Wth;
    h.column = "TMAX";
    h.query = "SELECT [TMAX] FROM [Weather] WHERE [DOY] = 1";
  } else {
    // Not its last column: Tab there would leave the row, and write it.
    h.grid = weather->DG_Hour;
    h.column = "Hour";
    h.first = "5";
    h.second = "6";
    h.query = "SELECT [Hour] FROM [HourlyRain] WHERE [HrPrecip] = 2";
  }
  return h;
}

// The soil editor on a soil of two layers: its soil grid (the depth) or its
// layer grid (the drained upper limit).
Held SoilGrid(ConfirmedEdits& t, bool layers) {
  auto* soils = t.OpenWith<frmSoils>(
      "soils.Sdb",
      "INSERT INTO [Soil_Base] ([SoilID], [SlDp]) VALUES ('S1', 100), ('S2', 120);"
      "INSERT INTO [Soil_Layers] ([SoilID], [Zlyr], [DUL]) VALUES ('S1', 15, 0.2), "
      "('S1', 40, 0.25);");
  if (!soils) return {};
  Held h;
  h.window = soils;
  h.close = soils->cmdClose;
  h.file = t.InFolder("soils.Sdb");
  if (layers) {
    h.grid = soils->Dg_SLayers;
    h.column = "DUL";
    h.first = "0.342";
    h.second = "0.343";
    h.query = "SELECT [DUL] FROM [Soil_Layers] WHERE [Zlyr] = 15";
  } else {
    h.grid = soils->Dg_SBase;
    h.column = "SlDp";
    h.first = "34";
    h.second = "35";
    h.query = "SELECT [SlDp] FROM [Soil_Base] WHERE [SoilID] = 'S1'";
  }
  return h;
}

// The crop editor on its simple crop page: the largest leaf area index.
Held SimpleCropGrid(ConfirmedEdits& t) {
  auto* crops = t.OpenWith<frmCrops>(
      "mine.Cdb",
      "INSERT INTO [Simple_Crop] ([SpeciesID], [LAImax]) VALUES ('MZ', 5), ('WH', 6);");
  if (!crops) return {};
  ClickTab(crops->SSTab1, 0);
  Held h;
  h.window = crops;
  h.close = crops->cmdClose;
  h.grid = crops->Dg_Simple_Crop;
  h.column = "LAImax";
  h.file = t.InFolder("mine.Cdb");
  h.query = "SELECT [LAImax] FROM [Simple_Crop] WHERE [SpeciesID] = 'MZ'";
  return h;
}

// The crop editor on its complex crop page: the species grid, whose row the
// window writes itself (a base temperature).
Held SpeciesGrid(ConfirmedEdits& t) {
  auto* crops = t.OpenWith<frmCrops>(
      "mine.Cdb",
      "INSERT INTO [Complex_Species_Base] ([SpeciesID], [TbaseD]) VALUES ('MZ', 8), ('WH', 0);");
  if (!crops) return {};
  ClickTab(crops->SSTab1, 1);
  Held h;
  h.window = crops;
  h.close = crops->cmdClose;
  h.grid = crops->Dg_Complex_Species_Base;
  h.column = "TbaseD";
  h.file = t.InFolder("mine.Cdb");
  h.query = "SELECT [TbaseD] FROM [Complex_Species_Base] WHERE [SpeciesID] = 'MZ'";
  return h;
}

// The data dictionary on its first table: the largest value of its first field.
Held DataDictionaryGrid(ConfirmedEdits& t) {
  auto* dict = qobject_cast<frmDataDict*>(
      t.ViewMenuWindow(t.MainWindow().mnuUtilDataDict, "Data Dictionary"));
  if (!dict) return {};
  Held h;
  h.window = dict;
  h.close = dict->CmdClose;
  h.grid = dict->Dg_FieldData;
  h.column = "Max";
  h.file = t.ProgramFolder() + "/Kelvo.Ddb";
  h.query = "SELECT [Max] FROM [Data_Dictionary] WHERE [Table] = ? AND [Field] = ?";
  h.params = {db::Value(dict->cboTable->currentText().toStdString()),
              db::Value(Cell(dict->Dg_FieldData, 0, "Field").toStdString())};
  return h;
}

const HeldGrid kGrids[] = {
    {"WeatherDaily", [](ConfirmedEdits& t) { return WeatherGrid(t, true); }},
    {"WeatherHourly", [](ConfirmedEdits& t) { return WeatherGrid(t, false); }},
    {"Soils", [](ConfirmedEdits& t) { return SoilGrid(t, false); }},
    {"SoilLayers", [](ConfirmedEdits& t) { return SoilGrid(t, true); }},
    {"SimpleCrop", SimpleCropGrid},
    {"CropSpecies", SpeciesGrid},
    {"DataDictionary", DataDictionaryGrid},
};

INSTANTIATE_TEST_SUITE_P(
    EveryHeldGridEveryEnd, ConfirmedEdits,
    ::testing::Combine(::testing::ValuesIn(kGrids), ::testing::ValuesIn(kEndings)),
    [](const ::testing::TestParamInfo<std::tuple<HeldGrid, Ending>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace kelvo::test
