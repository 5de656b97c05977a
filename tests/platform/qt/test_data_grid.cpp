// The data control and the data grid on a small soil file: refresh, moves and
// their events, suppressed events, edits written back, refused values, rows
// added and deleted, Enter as Tab; one connection to a file by any of its
// names.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/db/Connection.h"
#include "platform/qt/DataControl.h"
#include "platform/qt/DataGrid.h"
#include "platform/qt/QtUi.h"
#include "platform/ui/ScriptedUi.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"

using kelvo::db::Connection;
using kelvo::db::Value;
using kelvo::qt::DataControl;
using kelvo::qt::DataGrid;

namespace {

const char* kSchema = R"(
CREATE TABLE [Soil_Layers] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,
  [SoilID] VARCHAR(10) COLLATE NOCASE NOT NULL,
  [Zlyr] REAL,
  [SlDp] SMALLINT);
CREATE UNIQUE INDEX [Layers_Key] ON [Soil_Layers] ([SoilID], [Zlyr]);
INSERT INTO [Soil_Layers] ([SoilID],[Zlyr],[SlDp]) VALUES
  ('IB01',5,10),('IB01',15,20),('IB01',30,30),('KS02',10,40);
)";

class SoilGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.filePath("Soils.Sdb").toStdString();
    Connection(path_, Connection::Mode::Create).ExecuteScript(kSchema);
    dc_.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path_);
    dc_.SetRecordSource(
        "SELECT * FROM [Soil_Layers] WHERE [SoilID]=? ORDER BY [Zlyr]", {Value("IB01")});
    dc_.Refresh();
    grid_.SetDataControl(&dc_);
    grid_.SetTag("Soil_Layers");
  }
  void TearDown() override { DataControl::SetSuppressFlag(nullptr); }

  // A value stored in the file, read on a connection of its own.
  Value Stored(const std::string& sql) { return Connection(path_).QueryValue(sql); }

  QTemporaryDir dir_;
  std::string path_;
  kelvo::ui::ScriptedUi ui_;
  DataControl dc_;
  DataGrid grid_;
};

}  // namespace

TEST_F(SoilGrid, ShowsTheRecordSourceRows) {
  auto* m = grid_.Model();
  ASSERT_EQ(m->rowCount(), 3);
  ASSERT_EQ(m->columnCount(), 4);
  EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "SoilID");
  EXPECT_EQ(m->data(m->index(1, 2), Qt::DisplayRole).toString(), "15");
  EXPECT_EQ(grid_.Tag(), "Soil_Layers");
  EXPECT_EQ(grid_.currentIndex().row(), 0) << "the grid stands on the control's row";
  dc_.SetRecordSource("SELECT * FROM [Soil_Layers] WHERE [SoilID]=?", {Value("KS02")});
  dc_.Refresh();
  EXPECT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->data(m->index(0, 3), Qt::DisplayRole).toString(), "40");
}

TEST_F(SoilGrid, BadRecordSourceThrowsAndEmptiesTheGrid) {
  dc_.SetRecordSource("SELECT * FROM [NoSuchTable]");
  EXPECT_THROW(dc_.Refresh(), kelvo::db::Error);
  EXPECT_FALSE(dc_.HasRecordset());
  EXPECT_EQ(grid_.Model()->rowCount(), 0);
  EXPECT_THROW(dc_.Recordset(), std::logic_error);
}

TEST_F(SoilGrid, MovesReportedBothWaysAndSilencedWhileSuppressed) {
  QSignalSpy moves(&dc_, &DataControl::MoveComplete);
  QSignalSpy rowCol(&grid_, &DataGrid::RowColChange);
  dc_.MoveTo(3);
  EXPECT_EQ(grid_.currentIndex().row(), 2) << "the grid follows code";
  EXPECT_EQ(moves.count(), 1);
  EXPECT_EQ(rowCol.count(), 1);

  grid_.setCurrentIndex(grid_.Model()->index(1, 2));  // the user moves
  EXPECT_EQ(dc_.Recordset().AbsolutePosition(), 2);
  EXPECT_EQ(moves.count(), 2);

  bool suppress = true;
  DataControl::SetSuppressFlag(&suppress);
  dc_.MoveFirst();
  EXPECT_EQ(moves.count(), 2) << "no move event while suppressed";
  EXPECT_EQ(grid_.currentIndex().row(), 0) << "the grid still follows";
  suppress = false;
  dc_.MoveNext();
  EXPECT_EQ(moves.count(), 3);
}

TEST_F(SoilGrid, CellEditIsWrittenOnCommit) {
  QSignalSpy edits(&grid_, &DataGrid::AfterColEdit);
  auto* m = grid_.Model();
  ASSERT_TRUE(m->setData(m->index(1, 3), "25", Qt::EditRole));
  EXPECT_EQ(edits.count(), 1);
  EXPECT_EQ(dc_.Recordset().AbsolutePosition(), 2);
  EXPECT_EQ(Stored("SELECT [SlDp] FROM [Soil_Layers] WHERE [Zlyr]=15").ToNumber(), 20.0)
      << "pending until the commit";
  ASSERT_TRUE(grid_.Commit());
  EXPECT_EQ(Stored("SELECT [SlDp] FROM [Soil_Layers] WHERE [Zlyr]=15").ToNumber(), 25.0);
  ASSERT_TRUE(m->setData(m->index(1, 3), "", Qt::EditRole));
  ASSERT_TRUE(grid_.Commit());
  EXPECT_TRUE(Stored("SELECT [SlDp] FROM [Soil_Layers] WHERE [Zlyr]=15").IsNull());
}

TEST_F(SoilGrid, MovingOffAnEditedRowWritesIt) {
  auto* m = grid_.Model();
  ASSERT_TRUE(m->setData(m->index(0, 3), "11", Qt::EditRole));
  grid_.setCurrentIndex(m->index(2, 3));
  EXPECT_EQ(Stored("SELECT [SlDp] FROM [Soil_Layers] WHERE [Zlyr]=5").ToNumber(), 11.0);
}

TEST_F(SoilGrid, RefusedValuesAreShownAndNothingIsWritten) {
  auto* m = grid_.Model();
  EXPECT_FALSE(m->setData(m->index(0, 3), "deep", Qt::EditRole)) << "not a number";
  EXPECT_FALSE(m->setData(m->index(0, 1), "ABCDEFGHIJKL", Qt::EditRole)) << "too long";
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[0].icon, kelvo::ui::Icon::Exclamation);
  EXPECT_EQ(m->data(m->index(0, 3), Qt::DisplayRole).toString(), "10");
  // A duplicate key is refused when the row is written.
  ASSERT_TRUE(m->setData(m->index(0, 2), "15", Qt::EditRole));
  EXPECT_FALSE(grid_.Commit());
  EXPECT_EQ(ui_.messages.size(), 3u);
  EXPECT_EQ(m->data(m->index(0, 2), Qt::DisplayRole).toString(), "5") << "the change is dropped";
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM [Soil_Layers] WHERE [Zlyr]=5").ToNumber(), 1.0);
}

TEST_F(SoilGrid, AHiddenColumnNeverBecomesCurrent) {
  grid_.setColumnHidden(0, true);  // the row number
  QSignalSpy rowCol(&grid_, &DataGrid::RowColChange);
  dc_.Refresh();
  dc_.MoveTo(2);
  EXPECT_EQ(grid_.currentIndex().row(), 1);
  EXPECT_EQ(grid_.currentIndex().column(), 1) << "the first visible column";
  grid_.setCurrentIndex(grid_.Model()->index(1, 3));
  dc_.MoveTo(3);
  EXPECT_EQ(grid_.currentIndex().column(), 3) << "a visible column stays";
  EXPECT_GT(rowCol.count(), 0);
}

TEST_F(SoilGrid, AddsAndDeletesRowsThroughTheRecordset) {
  ASSERT_TRUE(grid_.AddRow({{"SoilID", Value("IB01")}, {"Zlyr", Value(60.0)}}));
  EXPECT_EQ(grid_.Model()->rowCount(), 4);
  EXPECT_EQ(grid_.currentIndex().row(), 3) << "the new row is current";
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM [Soil_Layers]").ToNumber(), 5.0);

  EXPECT_FALSE(grid_.AddRow({{"Zlyr", Value(70.0)}})) << "SoilID is required";
  EXPECT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(grid_.Model()->rowCount(), 4);
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM [Soil_Layers]").ToNumber(), 5.0);

  bool keep = true;
  QObject::connect(&grid_, &DataGrid::BeforeDelete, [&keep](bool* cancel) { *cancel = keep; });
  dc_.MoveTo(2);
  EXPECT_FALSE(grid_.DeleteCurrentRow());
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM [Soil_Layers]").ToNumber(), 5.0);
  keep = false;
  EXPECT_TRUE(grid_.DeleteCurrentRow());
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM [Soil_Layers] WHERE [Zlyr]=15").ToNumber(), 0.0);
  EXPECT_EQ(grid_.Model()->rowCount(), 3);
  EXPECT_EQ(dc_.Recordset().AbsolutePosition(), 2) << "the next row is current";
  EXPECT_EQ(grid_.currentIndex().row(), 1);
  dc_.MoveLast();
  EXPECT_TRUE(grid_.DeleteCurrentRow());
  EXPECT_EQ(dc_.Recordset().AbsolutePosition(), 2) << "the new last row is current";
}

TEST_F(SoilGrid, TypedEditWithEnterActingAsTab) {
  grid_.SetEnterActsAsTab(true);
  grid_.show();
  QSignalSpy edits(&grid_, &DataGrid::AfterColEdit);
  const QModelIndex cell = grid_.Model()->index(0, 3);
  grid_.setCurrentIndex(cell);
  grid_.edit(cell);
  auto* editor = grid_.viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  kelvo::test::KeyClicks(editor, "12");
  kelvo::test::KeyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(edits.count(), 1);
  EXPECT_EQ(grid_.Model()->data(cell, Qt::DisplayRole).toString(), "12");
  EXPECT_EQ(grid_.currentIndex().row(), 1) << "Enter moved on like Tab (past the last column)";
  EXPECT_EQ(Stored("SELECT [SlDp] FROM [Soil_Layers] WHERE [Zlyr]=5").ToNumber(), 12.0)
      << "leaving the row wrote it";
}

// Enter leaves the next cell's editor open; clicking another control from
// there leaves the grid, which reports it once (editors commit on leaving).
TEST_F(SoilGrid, LeavingTheGridFromACellEditorIsReported) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* grid = new DataGrid(&window);
  grid->SetDataControl(&dc_);
  grid->SetEnterActsAsTab(true);
  auto* other = new QLineEdit(&window);
  layout->addWidget(grid);
  layout->addWidget(other);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QSignalSpy left(grid, &DataGrid::LostFocus);
  grid->setFocus();
  grid->setCurrentIndex(grid->Model()->index(0, 2));
  kelvo::test::KeyClick(QApplication::focusWidget(), '7');
  kelvo::test::KeyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_NE(QApplication::focusWidget(), grid) << "the next cell's editor has the focus";
  EXPECT_EQ(left.count(), 0);
  kelvo::test::Click(other, Qt::LeftButton);
  EXPECT_EQ(left.count(), 1);
}

// A refused value typed into a cell and confirmed with Enter: the refusal
// shows in a real message box, which the user closes with Enter; the grid
// keeps the old value, goes on and stays usable.
TEST_F(SoilGrid, EnterOnARefusedValueShowsTheRefusalAndGoesOn) {
  grid_.SetEnterActsAsTab(true);
  grid_.show();
  const QModelIndex cell = grid_.Model()->index(0, 3);
  std::vector<std::string> shown;
  {
    // The user reads each box once it has taken the focus from the cell
    // editor, as on a desktop, and closes it with Enter.
    kelvo::test::UserAtTheBoxes user(kelvo::test::UserAtTheBoxes::Once::Active);
    for (int attempt = 0; attempt < 2; ++attempt) {
      QApplication::setActiveWindow(&grid_);
      grid_.setFocus();
      grid_.setCurrentIndex(cell);
      for (char c : std::string("deep")) kelvo::test::KeyClick(QApplication::focusWidget(), c);
      kelvo::test::KeyClick(QApplication::focusWidget(), Qt::Key_Return);
      QTRY_COMPARE_WITH_TIMEOUT(user.seen.size(), size_t(attempt + 1), 5000);
      QTest::qWait(50);
    }
    shown = user.seen;
  }
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "Field 'SlDp': 'deep' is not a number.") << "the field and the value, no SQL";
  EXPECT_EQ(grid_.Model()->data(cell, Qt::DisplayRole).toString(), "10");
  EXPECT_EQ(Stored("SELECT [SlDp] FROM [Soil_Layers] WHERE [Zlyr]=5").ToNumber(), 10.0);
  EXPECT_EQ(grid_.currentIndex().row(), 1) << "Enter moved on to the next row";
}

// A user types a value and presses Enter, cell after cell: each Enter writes
// the value (after-edit commit) and goes on to edit the next cell.
TEST_F(SoilGrid, TypingWithEnterFillsCellAfterCell) {
  grid_.SetEnterActsAsTab(true);
  QObject::connect(&grid_, &DataGrid::AfterColEdit, &grid_, [this](int) { grid_.Commit(); });
  grid_.show();
  QApplication::setActiveWindow(&grid_);
  grid_.setFocus();
  grid_.setCurrentIndex(grid_.Model()->index(0, 2));
  for (const char* text : {"6", "11"}) {
    QWidget* typing = QApplication::focusWidget();
    if (auto* editor = qobject_cast<QLineEdit*>(typing)) editor->selectAll();
    for (const char* c = text; *c; ++c)
      kelvo::test::KeyClick(typing = QApplication::focusWidget(), *c);
    kelvo::test::KeyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
  }
  EXPECT_EQ(grid_.currentIndex(), grid_.Model()->index(1, 0)) << "on to the next row";
  EXPECT_EQ(Stored("SELECT group_concat([Zlyr] || '/' || [SlDp]) FROM [Soil_Layers]").ToText(),
            "6.0/11,15.0/20,30.0/30,10.0/40");
  EXPECT_TRUE(ui_.messages.empty());
}

// Date columns hold day serials and show and take dates as mm/dd/yyyy; a typed
// text that is no date is refused and the cell keeps its date.
TEST(DateGrid, DatesShowAndAreTypedAsMonthDayYear) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("Obs.Xdb").toStdString();
  Connection(path, Connection::Mode::Create)
      .ExecuteScript(
          "CREATE TABLE [Obs] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT, [Date] DATETIME);"
          "INSERT INTO [Obs] ([Date]) VALUES (30030), (NULL);");  // 20 March 1982
  kelvo::ui::ScriptedUi ui;
  DataControl dc;
  dc.SetConnectionString(path);
  dc.SetRecordSource("Obs");
  dc.Refresh();
  DataGrid grid;
  grid.SetDataControl(&dc);
  auto* m = grid.Model();
  EXPECT_EQ(m->data(m->index(0, 1), Qt::DisplayRole).toString(), "03/20/1982");
  EXPECT_EQ(m->data(m->index(1, 1), Qt::DisplayRole).toString(), "");

  ASSERT_TRUE(m->setData(m->index(1, 1), "2/29/2000", Qt::EditRole));
  ASSERT_TRUE(grid.Commit());
  EXPECT_EQ(Connection(path).QueryValue("SELECT [Date] FROM [Obs] WHERE [dbnum] = 2").AsReal(),
            36585.0);
  EXPECT_EQ(m->data(m->index(1, 1), Qt::DisplayRole).toString(), "02/29/2000");

  for (const char* bad : {"2/29/2001", "13/01/2000", "1982-03-21", "yesterday"}) {
    EXPECT_FALSE(m->setData(m->index(0, 1), bad, Qt::EditRole)) << bad;
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text,
              std::string("'") + bad + "' is not a date: dates use the format mm/dd/yyyy.");
  }
  EXPECT_EQ(m->data(m->index(0, 1), Qt::DisplayRole).toString(), "03/20/1982");
}

// The data controls on one file share one connection, whatever name reaches
// the file (its path as written, one with "./" in it, a relative one, one
// through a linked folder); a file put at the name in place of the file the
// controls hold gets a connection of its own.
TEST(SharedConnection, OneFileByEveryNameGetsOneConnection) {
  QTemporaryDir dir;
  const std::filesystem::path root = dir.path().toStdString();
  std::filesystem::create_directory(root / "data");
  std::filesystem::create_directory_symlink(root / "data", root / "linked");
  const std::string path = (root / "data" / "Soils.Sdb").string();
  Connection(path, Connection::Mode::Create).ExecuteScript(kSchema);
  // A relative name is taken from the current folder, the file's own here.
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString((root / "data").string())));
  const struct Restore {
    QString folder;
    ~Restore() { QDir::setCurrent(folder); }
  } restore{before};

  DataControl first;
  first.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  first.SetRecordSource("Soil_Layers");
  first.Refresh();
  const std::weak_ptr<kelvo::db::detail::Link> held =
      first.Recordset().ActiveConnection().link();
  for (const std::string& name :
       {(root / "data" / "." / "Soils.Sdb").string(), std::string("./Soils.Sdb"),
        std::string("Soils.Sdb"), (root / "linked" / "Soils.Sdb").string(),
        (root / "linked" / ".." / "data" / "Soils.Sdb").string()}) {
    DataControl other;
    other.SetConnectionString("Data Source=" + name);
    other.SetRecordSource("Soil_Layers");
    other.Refresh();
    EXPECT_EQ(other.Recordset().ActiveConnection().link(), held.lock()) << name;
    EXPECT_EQ(other.Recordset().RecordCount(), 4) << name;
  }

  // Another file put at the name: once the controls have let go of the
  // lost file (as its window does), controls opened now, by either name,
  // share one connection to the file now there.
  const std::string replacement = (root / "new.Sdb").string();
  Connection(replacement, Connection::Mode::Create)
      .ExecuteScript("CREATE TABLE [Soil_Layers] ([dbnum] INTEGER PRIMARY KEY);");
  std::filesystem::rename(replacement, path);
  EXPECT_TRUE(first.FileLeftItsName());
  first.Close();
  DataControl later[2];
  const std::string names[2] = {path, (root / "linked" / "Soils.Sdb").string()};
  for (int i = 0; i < 2; ++i) {
    later[i].SetConnectionString(names[i]);
    later[i].SetRecordSource("Soil_Layers");
    later[i].Refresh();
    EXPECT_EQ(later[i].Recordset().RecordCount(), 0) << names[i];
  }
  EXPECT_EQ(later[0].Recordset().ActiveConnection().link(),
            later[1].Recordset().ActiveConnection().link());
}
