// A value typed into a cell of a window's grid and left in every way a user
// leaves an edit (another button of the window, its X button, the frame's
// close box, another window, another tab of the window, Tab, Enter, a menu
// entry), then a click on a button of the window: the program lives on, the
// value is in the file, and once the window is closed no lock file stays
// beside the file. Every window with an editable grid, clicked and typed
// into as a person does: the cell editor a press ends is deleted before the
// release, as the program's own event loop deletes it.
#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <tuple>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "foundation/Numeric.h"
#include "import/xfile/ImportXFile.h"
#include "platform/db/Recordset.h"
#include "platform/db/SideFiles.h"
#include "support/GridDriver.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"
#include "ui/refdata/frmDataDict.h"
#include "ui/refdata/frmManParam.h"
#include "ui/refdata/frmMsdData.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

// The ways a user leaves the edit of a cell.
enum class Leave { OtherButton, XButton, CloseBox, OtherWindow, OtherTab, TabKey, EnterKey, Menu };

struct Way {
  Leave leave;
  const char* name;  // in the test's name
};
const Way kWays[] = {
    {Leave::OtherButton, "OtherButton"}, {Leave::XButton, "XButton"},
    {Leave::CloseBox, "CloseBox"},       {Leave::OtherWindow, "OtherWindow"},
    {Leave::OtherTab, "OtherTab"},       {Leave::TabKey, "Tab"},
    {Leave::EnterKey, "Enter"},          {Leave::Menu, "Menu"},
};
void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }

// The cell a user types into, what is typed, and where the value goes.
struct Edit {
  QPointer<QWidget> window;
  QPointer<qt::DataGrid> grid;
  int row = 0;
  QString column;
  QString text;
  QPointer<QAbstractButton> other;  // another button of the window, that changes nothing typed
  QPointer<QAbstractButton> x;      // the window's X button; null: it has none
  QPointer<QTabWidget> tabs;        // its tabs, and one that does not show the grid
  int otherTab = -1;
  std::string file;                 // the file the grid writes to
  std::string query;                // the cell's value in the file
  std::vector<db::Value> params;
  QPointer<QAbstractButton> thenClose;  // the X of another window on the file, closed after
  bool lockGoes = true;             // once they are closed, nothing holds the file open
};

class LeavingEdits;
using Opener = std::function<Edit(LeavingEdits&)>;

struct EditedWindow {
  const char* name;
  Opener open;
  bool tabs = true;  // it has tabs beside the grid's
  bool x = true;     // it has an X button
};
void PrintTo(const EditedWindow& w, std::ostream* os) { *os << w.name; }

class LeavingEdits : public ProgramWindows,
                     public ::testing::WithParamInterface<std::tuple<EditedWindow, Way>> {
 public:
  void SetUp() override {
    ProgramWindows::SetUp();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // Another window of the program, with a text box to click into.
    auto* another = new QWidget();
    another->setWindowTitle("Another window");
    otherBox = new QLineEdit(another);
    auto* layout = new QVBoxLayout(another);
    layout->addWidget(otherBox);
    main->AddChild(another)->show();
    Flush();
  }

  // A file made from the template of its kind in the test's folder.
  std::string FromTemplate(const std::string& name) {
    const std::string path = dir / name;
    fs::copy_file(prog + "/Template" + name.substr(name.size() - 4), path);
    return path;
  }
  // An experiment file (and the results file beside it) with UFGA8201.MZX
  // imported, one experiment per treatment; the first experiment's id.
  double ImportMaize(const std::string& xdb) {
    fs::copy_file(prog + "/Template.Rdb", xdb.substr(0, xdb.size() - 4) + ".Rdb");
    db::Connection conn(xdb);
    xfile::ImportOptions options;
    options.newId = [this](double& id) {
      id = nextId++;
      return true;
    };
    const xfile::ImportSummary s =
        xfile::ImportXFile(conn, std::string(KELVO_FIXTURES_DIR) + "/dssat/UFGA8201.MZX", options);
    EXPECT_TRUE(s.committed) << s.message;
    return conn.QueryValue("SELECT [ExpID] FROM [Experiments] ORDER BY [dbnum]").AsReal();
  }
  template <class Window>
  Window* OpenFile(const std::string& path) {
    return OpenExisting<Window>(path);
  }
  QMdiSubWindow* Frame(QWidget* window) const {
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
      if (sub->widget() == window) return sub;
    return nullptr;
  }
  // The window an entry of the View menu opens, chosen with the mouse and
  // found by its caption; nullptr when none opened.
  template <class Window>
  Window* FromViewMenu(QAction* entry, const std::string& caption) {
    ChooseMenuEntry(entry);
    QMdiSubWindow* sub = main->FindChild(caption);
    return sub ? qobject_cast<Window*>(sub->widget()) : nullptr;
  }
  frmMDI& MainWindow() { return *main; }
  const std::string& ProgramFolder() const { return prog; }

  // Types the edit's text into its cell as a person does: a double click
  // opens the cell's editor, Ctrl+A takes what it holds, the keys replace it.
  // The edit is left open.
  void TypeIntoCell(const Edit& e) {
    const int c = Column(e.grid, e.column);
    ASSERT_GE(c, 0) << e.column.toStdString();
    const QModelIndex index = e.grid->model()->index(e.row, c);
    e.grid->scrollTo(index);
    DoubleClick(e.grid->viewport(), Qt::LeftButton, {}, e.grid->visualRect(index).center());
    QLineEdit* editor = OpenCellEditor(e.grid);
    ASSERT_NE(editor, nullptr) << "no cell editor";
    KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
    KeyClicks(editor, e.text);
    ASSERT_EQ(editor->text(), e.text);
  }

  // Leaves the edit the way; a key goes where the keyboard is.
  void LeaveEdit(const Edit& e, Leave way) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing has the keyboard";
    switch (way) {
      case Leave::OtherButton: Click(e.other); break;
      case Leave::XButton: Click(e.x); break;
      case Leave::CloseBox: ClickCloseBox(Frame(e.window)); break;
      case Leave::OtherWindow: Click(otherBox); break;
      case Leave::OtherTab: ClickTab(e.tabs, e.otherTab); break;
      case Leave::TabKey: KeyClick(focus, Qt::Key_Tab); break;
      case Leave::EnterKey: KeyClick(focus, Qt::Key_Return); break;
      case Leave::Menu: ChooseMenuEntry(main->mnuUtilSetup); break;
    }
  }

  // Closes the edit's window, while it is open, with its X button (else its
  // frame's close box), then the other window on its file.
  void CloseWindows(const Edit& e) {
    if (e.window && e.window->isVisible()) {
      if (e.x)
        Click(e.x);
      else
        ClickCloseBox(Frame(e.window));
      Flush();
    }
    if (e.thenClose) {
      Click(e.thenClose);
      Flush();
    }
  }

  QLineEdit* otherBox = nullptr;
  double nextId = 20010101000000;
};

QString Cell(qt::DataGrid* grid, int row, const QString& column) {
  return grid->model()->data(grid->model()->index(row, Column(grid, column))).toString();
}

// Whether the file's value is the text typed (numbers compared as numbers).
::testing::AssertionResult Holds(const db::Value& value, const QString& text) {
  bool number = false;
  const double typed = text.toDouble(&number);
  if (value.IsNull()) return ::testing::AssertionFailure() << "Null in the file";
  if (number ? std::abs(value.AsReal() - typed) < 1e-9 : value.ToText() == text.toStdString())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the file holds " << value.ToText();
}

TEST_P(LeavingEdits, TheValueIsKeptAndTheNextClickIsSafe) {
  const auto& [window, way] = GetParam();
  Edit e = window.open(*this);
  ASSERT_TRUE(e.window && e.grid) << "the window did not open";
  ASSERT_EQ(window.tabs, e.tabs != nullptr);
  ASSERT_EQ(window.x, e.x != nullptr);
  e.text = "17" + QString(e.text.isEmpty() ? "" : " " + e.text);
  TypeIntoCell(e);
  if (HasFatalFailure()) return;
  LeaveEdit(e, way.leave);
  if (HasFatalFailure()) return;
  Flush();
  // The next click: on a button of the window, while it is open.
  if (e.window && e.window->isVisible()) {
    ASSERT_TRUE(e.other);
    // Left by another page: back to the button's page, where a person sees it.
    for (int page = 0; e.tabs && !e.other->isVisible() && page < e.tabs->count(); ++page)
      if (e.tabs->widget(page)->isAncestorOf(e.other)) ClickTab(e.tabs, page);
    Click(e.other);
    Flush();
    ASSERT_TRUE(e.window) << "the window went";
  }
  CloseWindows(e);
  EXPECT_TRUE(!e.window || !e.window->isVisible()) << "the window did not close";
  if (e.lockGoes) {
    EXPECT_FALSE(fs::exists(db::LockFilePathOf(e.file)));
  }
  db::Connection conn(e.file, db::Connection::Mode::ReadOnly);
  EXPECT_TRUE(Holds(conn.QueryValue(e.query, e.params), e.text));
}

// The experiment editor on UFGA8201.MZX's first experiment, on the page
// and management tab of the table.
Edit ExperimentGrid(LeavingEdits& t, const QString& table, const QString& column,
                    const QString& word = "") {
  const std::string xdb = t.FromTemplate("ufga.Xdb");
  const double id = t.ImportMaize(xdb);
  frmListExp* list = t.OpenFile<frmListExp>(xdb);
  if (!list) return {};
  frmExp* editor = OpenExpEditor(xdb, id, "first");
  if (!editor) return {};
  RunProgramEvents();
  Edit e;
  e.thenClose = list->cmdClose;
  e.window = editor;
  e.x = editor->cmdClose;
  e.other = editor->cmdDataHelp;
  e.tabs = editor->SSTab1;
  e.otherTab = NotesPage;
  e.column = column;
  e.text = word;
  e.file = xdb;
  e.params = {db::Value(id)};
  e.query = "SELECT [" + column.toStdString() + "] FROM [" + table.toStdString() +
            "] WHERE [ExpID] = ? ORDER BY [dbnum]";
  static const std::map<QString, int> kMgtTab = {
      {"Mgt_Planting", 0}, {"Mgt_Irrigation_App", 1}, {"Mgt_Fertilizer_App", 2}};
  if (table == "Mgt_InitialCond") {
    ClickTab(editor->SSTab1, InitialConditionsPage);
    e.grid = editor->Grid(table).dg;
  } else {
    ClickTab(editor->SSTab1, RotationPage);
    if (table == "Rotation_Components") {
      e.grid = editor->Dg_Comp;
    } else {
      ClickTab(editor->SSTab2, kMgtTab.at(table));
      e.grid = editor->Grid(table).dg;
    }
  }
  return e;
}

Edit SoilGrid(LeavingEdits& t) {
  const std::string sdb = t.FromTemplate("soils.Sdb");
  db::Connection(sdb).ExecuteScript(
      "INSERT INTO [Soil_Base] ([SoilID], [SlDesc]) VALUES ('S1', 'Loam');"
      "INSERT INTO [Soil_Layers] ([SoilID], [Zlyr]) VALUES ('S1', 15), ('S1', 40);");
  frmSoils* soils = t.OpenFile<frmSoils>(sdb);
  if (!soils) return {};
  Edit e;
  e.window = soils;
  e.grid = soils->Dg_SBase;
  e.column = "SlDesc";
  e.text = "loam";
  e.x = soils->cmdClose;
  e.other = soils->cmdDataHelp;
  e.file = sdb;
  e.query = "SELECT [SlDesc] FROM [Soil_Base] WHERE [SoilID] = 'S1'";
  return e;
}

// The weather editor on a station with three days of 1982: its daily grid
// (daily) or its station grid.
Edit WeatherGrid(LeavingEdits& t, bool daily) {
  const std::string wdb = t.FromTemplate("weather.Wdb");
  db::Connection(wdb).ExecuteScript(
      "INSERT INTO [Stations] ([StationID], [Station_Name]) VALUES ('UFGA', 'Gainesville');"
      "INSERT INTO [Weather] ([StationID], [Year], [DOY], [TMAX]) VALUES "
      "('UFGA', 1982, 1, 20), ('UFGA', 1982, 2, 21), ('UFGA', 1982, 3, 22);");
  frmWeather* weather = t.OpenFile<frmWeather>(wdb);
  if (!weather) return {};
  Edit e;
  e.window = weather;
  e.x = weather->cmdClose;
  e.other = weather->cmdDataHelp;
  e.file = wdb;
  if (daily) {
    e.grid = weather->Dg_Wth;
    e.column = "TMAX";
    e.query = "SELECT [TMAX] FROM [Weather] WHERE [DOY] = 1";
  } else {
    e.grid = weather->Dg_Stations;
    e.column = "Station_Name";
    e.text = "station";
    e.query = "SELECT [Station_Name] FROM [Stations]";
  }
  return e;
}

// The measured-data window on the values of LAI of UFGA8201.MZX's first
// experiment.
Edit MeasuredDataGrid(LeavingEdits& t) {
  const std::string xdb = t.FromTemplate("msd.Xdb");
  const double id = t.ImportMaize(xdb);
  db::Connection(xdb).Execute(
      "INSERT INTO [Measured_Data] ([ExpID], [FieldName], [Date], [Value]) VALUES (?, 'LAI', ?, 1)",
      {db::Value(id), db::Value(DateSerial(1982, 4, 1))});
  auto* msd = qobject_cast<frmMsdData*>(OpenMeasuredDataWindowFor(xdb, Str(id), true));
  if (!msd) return {};
  RunProgramEvents();
  QListWidget* fields = msd->ListFields;
  if (fields->count() < 1) return {};
  Click(fields->viewport(), Qt::LeftButton, {}, fields->visualItemRect(fields->item(0)).center());
  Edit e;
  e.window = msd;
  e.grid = msd->Dg_Msd;
  e.column = "Value";
  e.x = msd->cmdClose;
  e.other = msd->cmdHelp;
  e.file = xdb;
  e.query = "SELECT [Value] FROM [Measured_Data] WHERE [FieldName] = 'LAI'";
  return e;
}

// The data dictionary on its first table: the units of its first field.
Edit DataDictionaryGrid(LeavingEdits& t) {
  auto* dict = t.FromViewMenu<frmDataDict>(t.MainWindow().mnuUtilDataDict, "Data Dictionary");
  if (!dict) return {};
  Edit e;
  e.window = dict;
  e.grid = dict->Dg_FieldData;
  e.column = "Units";
  e.text = "units";
  e.x = dict->CmdClose;
  e.other = dict->cmdAddDataChoice;
  e.file = t.ProgramFolder() + "/Kelvo.Ddb";
  e.query = "SELECT [Units] FROM [Data_Dictionary] WHERE [Table] = ? AND [Field] = ?";
  e.params = {db::Value(dict->cboTable->currentText().toStdString()),
              db::Value(Cell(dict->Dg_FieldData, 0, "Field").toStdString())};
  e.lockGoes = false;  // the data-help panes read the dictionary
  return e;
}

// The management parameters on the tab they open on (the soil kinetics):
// a rate of the first element.
Edit ManagementParameterGrid(LeavingEdits& t) {
  auto* par =
      t.FromViewMenu<frmManParam>(t.MainWindow().mnuUtilManPar, "Management Parameters");
  if (!par) return {};
  const int tab = par->SSTab1->currentIndex();
  Edit e;
  e.window = par;
  e.grid = par->tabs[static_cast<std::size_t>(tab)].dg;
  e.column = "ActOrg";
  e.other = par->tabs[static_cast<std::size_t>(tab)].add;
  e.tabs = par->SSTab1;
  e.otherTab = tab == 0 ? 1 : 0;
  e.file = t.ProgramFolder() + "/Kelvo.Gdb";
  e.query = "SELECT [ActOrg] FROM [Soil_Bio_Kinetic_Par] WHERE [Element] = ?";
  e.params = {db::Value(Cell(e.grid, 0, "Element").toStdString())};
  e.lockGoes = false;  // the program holds its system database
  return e;
}

const EditedWindow kWindows[] = {
    {"ExperimentRotationComponents",
     [](LeavingEdits& t) { return ExperimentGrid(t, "Rotation_Components", "Title", "rc"); }},
    {"ExperimentPlanting", [](LeavingEdits& t) { return ExperimentGrid(t, "Mgt_Planting", "DOY"); }},
    {"ExperimentIrrigation",
     [](LeavingEdits& t) { return ExperimentGrid(t, "Mgt_Irrigation_App", "Amt"); }},
    {"ExperimentFertilizers",
     [](LeavingEdits& t) { return ExperimentGrid(t, "Mgt_Fertilizer_App", "DFert"); }},
    {"ExperimentInitialConditions",
     [](LeavingEdits& t) { return ExperimentGrid(t, "Mgt_InitialCond", "WResR"); }},
    {"SoilEditor", SoilGrid, false},
    {"WeatherDaily", [](LeavingEdits& t) { return WeatherGrid(t, true); }, false},
    {"WeatherStations", [](LeavingEdits& t) { return WeatherGrid(t, false); }, false},
    {"MeasuredData", MeasuredDataGrid, false},
    {"DataDictionary", DataDictionaryGrid, false},
    {"ManagementParameters", ManagementParameterGrid, true, false},
};

// Every window with every way it has.
std::vector<std::tuple<EditedWindow, Way>> Cells() {
  std::vector<std::tuple<EditedWindow, Way>> cells;
  for (const EditedWindow& window : kWindows)
    for (const Way& way : kWays)
      if ((way.leave != Leave::OtherTab || window.tabs) && (way.leave != Leave::XButton || window.x))
        cells.emplace_back(window, way);
  return cells;
}

INSTANTIATE_TEST_SUITE_P(
    EveryGridEveryWay, LeavingEdits, ::testing::ValuesIn(Cells()),
    [](const ::testing::TestParamInfo<std::tuple<EditedWindow, Way>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace kelvo::test
