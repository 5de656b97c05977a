// The weather editor's daily grid under a real X server with a window
// manager, typed into as a person types, one key at a time through the X
// server with the program's events between: a day's TMAX typed and left
// with Tab (held in the row), then typed again and confirmed with Enter.
// The value confirmed last is the one the cell shows and the file holds,
// also once the window is closed. Run by CTest through
// tests/xserver/with_x_server.sh.
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "support/EditorFixture.h"
#include "support/GridDriver.h"
#include "support/XSession.h"
#include "ui/weather/frmWeather.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {
namespace {

class WeatherGridUnderX : public EditorTest<frmWeather> {
 protected:
  XSession x;
  std::unique_ptr<OtherProgram> other;

  void SetUp() override {
    EditorTest::SetUp();
    Main();
    InstallWeatherEditor();
    StartBesideAnotherProgram(x, other, main.get(), dir / "keys.txt");
  }
  void TearDown() override {
    other.reset();
    EditorTest::TearDown();
  }
  xcb_window_t MainWindowId() const { return static_cast<xcb_window_t>(main->winId()); }

  // Where a widget's point is in the main window, for the X server's pointer.
  QPoint InMain(QWidget* widget, QPoint at) const { return widget->mapTo(main.get(), at); }

  // A double click on a cell, as the mouse makes it; waits for the cell's
  // editor (an editor open before, on the next cell, closes).
  QLineEdit* DoubleClickCell(qt::DataGrid* grid, int row, const QString& column) {
    const QModelIndex cell = grid->model()->index(row, Column(grid, column));
    const QPoint at = InMain(grid->viewport(), grid->visualRect(cell).center());
    const QPointer<QLineEdit> before = OpenCellEditor(grid);
    x.ClickAt(MainWindowId(), at.x(), at.y());
    x.ClickAt(MainWindowId(), at.x(), at.y());
    QLineEdit* editor = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          editor = OpenCellEditor(grid);
          return editor && editor != before && grid->currentIndex() == cell;
        },
        5000);
    return editor && editor != before ? editor : nullptr;
  }
  // The editor's text replaced, a key at a time at a person's pace.
  void TypePaced(QLineEdit* open, const QString& text) {
    const QPointer<QLineEdit> editor = open;
    x.Chord({"Control_L", "a"});
    QTest::qWait(60);
    for (const QChar c : text) {
      x.Type({QString(c)});
      QTest::qWait(60);
      }
    ASSERT_TRUE(editor) << "the cell's editor closed as it was typed into";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor || editor->text() == text; }, 5000))
        << "the editor shows " << (editor ? editor->text().toStdString() : "nothing");
  }
  void PressPaced(const QString& key) {
    x.Type({key});
    QTest::qWait(150);
  }
};

double TmaxOfDayOne(const std::string& wdb) {
  db::Connection c(wdb, db::Connection::Mode::ReadOnly);
  return c.QueryValue("SELECT [TMAX] FROM [Weather] WHERE [DOY] = 1").AsReal();
}

TEST_F(WeatherGridUnderX, AValueTypedAfterATabAndConfirmedWithEnterIsKept) {
  const std::string wdb = NewDataFile("weather.Wdb");
  db::Connection(wdb).ExecuteScript(
      "INSERT INTO [Stations] ([StationID], [Station_Name]) VALUES ('UFGA', 'Gainesville');"
      "INSERT INTO [Weather] ([StationID], [Year], [DOY], [TMAX]) VALUES "
      "('UFGA', 1982, 1, 20), ('UFGA', 1982, 2, 21), ('UFGA', 1982, 3, 22);");
  WindowCaller caller(main.get());
  bool ok = false;
  OpenDataFile(&caller, wdb, ok);
  ASSERT_TRUE(ok);
  QMdiSubWindow* sub = main->FindChild(DataFileCaption(DataFileKind::Weather, wdb));
  ASSERT_NE(sub, nullptr);
  QPointer<frmWeather> weather = qobject_cast<frmWeather*>(sub->widget());
  ASSERT_TRUE(weather);
  sub->showMaximized();
  Flush();
  QTest::qWait(200);
  qt::DataGrid* grid = weather->Dg_Wth;
  ASSERT_EQ(grid->model()->rowCount(), 3);

  QLineEdit* editor = DoubleClickCell(grid, 0, "TMAX");
  ASSERT_NE(editor, nullptr) << "the double click opened no editor";
  TypePaced(editor, "34.2");
  PressPaced("Tab");
  ASSERT_EQ(grid->model()->index(0, Column(grid, "TMAX")).data().toString().toStdString(), "34.2");

  editor = DoubleClickCell(grid, 0, "TMAX");
  ASSERT_NE(editor, nullptr) << "the second double click opened no editor";
  TypePaced(editor, "34.3");
  PressPaced("Return");
  Flush();
  EXPECT_EQ(grid->model()->index(0, Column(grid, "TMAX")).data().toString().toStdString(), "34.3");
  EXPECT_NEAR(TmaxOfDayOne(wdb), 34.3, 1e-4) << "Enter wrote another value";

  // The window closed with its Close button, clicked as the mouse clicks.
  const QPoint close = InMain(weather->cmdClose, weather->cmdClose->rect().center());
  x.ClickAt(MainWindowId(), close.x(), close.y());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !weather || !weather->isVisible(); }, 5000))
      << "the window did not close";
  Flush();
  EXPECT_NEAR(TmaxOfDayOne(wdb), 34.3, 1e-4);
}

}  // namespace
}  // namespace kelvo::test
