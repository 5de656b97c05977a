// A soil or weather file opened again while its window is open: the window
// comes forward on the row it showed. Its grid, its position caption and its
// detail grids show that same row, whichever way the file is opened again
// (File > recent entry, the open-file window's recent list).
#include <QTest>

#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "support/PersonInput.h"

namespace kelvo::test {
namespace {

// Both ways of opening again find their entry by comparing its whole text with `path`, so a test
// must pass the same spelling the recent lists show. The helpers return void because the ASSERT_
// macros they use return from the function they stand in.
class ReopenedFiles : public ProgramWindows {
 protected:
  // The ways a user opens a file again that is open already.
  void OpenAgainFromTheFileMenu(const std::string& path) {
    main->MDI_SetFileList();
    QAction* entry = nullptr;
    // Hidden entries are passed over. With no visible match `entry` stays null, and the ASSERT
    // stops the helper before the menu is used.
    for (QAction* a : main->mnuFileOpenHist)
      if (a->isVisible() && a->text().toStdString() == path) entry = a;
    ASSERT_NE(entry, nullptr);
    ChooseMenuEntry(entry);
    Flush();
  }
  void OpenAgainFromTheOpenFileWindow(const std::string& path) {
    // The window start-up showed is closed, so that it reads the recent
    // files again.
    if (frmOpenFile* shown = main->OpenFileWindow()) {
      Click(shown->cmdOpenFile[1], Qt::LeftButton);
      Flush();
    }
    ChooseMenuEntry(main->mnuFileOpen);
    Flush();
    frmOpenFile* open = main->OpenFileWindow();
    ASSERT_NE(open, nullptr);
    open->SSTab1->setCurrentIndex(1);
    const auto found = open->ListRecent->findItems(QString::fromStdString(path), Qt::MatchExactly);
    // Gathered just for the failure text, so that a path that isn't found, or is found twice,
    // shows what the list held.
    QStringList items;
    for (int i = 0; i < open->ListRecent->count(); ++i) items << open->ListRecent->item(i)->text();
    ASSERT_EQ(found.size(), 1) << items.join("|").toStdString();
    open->ListRecent->setCurrentItem(found[0]);
    Click(open->cmdOpenFile[3], Qt::LeftButton);
    Flush();
  }
  // Clicks row `row` (from 0) of the grid as the user does.
  static void ClickRow(qt::DataGrid* grid, int row) {
    // visualRect answers in viewport coordinates, so the click below goes to the viewport and not
    // to the grid itself. A row the model does not have gives an invalid rectangle.
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    ASSERT_TRUE(cell.isValid());
    Click(grid->viewport(), Qt::LeftButton, {}, cell.center());
    Flush();
  }
};

TEST_F(ReopenedFiles, WeatherFileShowsTheSameStationEverywhere) {
  const std::string wdb = dir / "Walk.Wdb";
  std::filesystem::copy_file(prog + "/Template.Wdb", wdb);
  {
    // The inner block closes this connection before the window opens the file.
    db::Connection c(wdb);
    c.Execute("INSERT INTO [Stations] ([StationID], [Station_Name]) VALUES ('ITHY', 'Ithaca'),"
              " ('UFGA', 'Gainesville')");
    for (int doy = 1; doy <= 3; ++doy)
      c.Execute("INSERT INTO [Weather] ([StationID], [Year], [DOY]) VALUES ('ITHY', 1982, ?)",
                {db::Value(doy)});
    for (int doy = 1; doy <= 5; ++doy)
      c.Execute("INSERT INTO [Weather] ([StationID], [Year], [DOY]) VALUES ('UFGA', 1982, ?)",
                {db::Value(doy)});
    c.Execute("INSERT INTO [Storm_Intensity] ([StationID], [Month]) VALUES ('ITHY', 1),"
              " ('ITHY', 2), ('ITHY', 3), ('UFGA', 1)");
  }
  frmWeather* form = OpenExisting<frmWeather>(wdb);
  ASSERT_NE(form, nullptr);
  struct Shown {
    long days, storms;
  };
  // Days and storm rows differ between the stations (3 and 3 for ITHY, 5 and 1 for UFGA), so a
  // detail grid left on the other station gives a wrong count.
  const Shown byStation[] = {{3, 3}, {5, 1}};
  // `row` counts from 0, the recordset position and the caption from 1: row 1 must give position
  // 2, the caption "2 of 2", 5 days and 1 storm row.
  auto expectRow = [&](int row) {
    EXPECT_EQ(form->Dc_Stations->Recordset().AbsolutePosition(), row + 1);
    EXPECT_EQ(form->Dg_Stations->currentIndex().row(), row);
    EXPECT_EQ(form->lblStationsPos->text().simplified().toStdString(),
              std::to_string(row + 1) + " of 2");
    EXPECT_EQ(form->Dg_Wth->model()->rowCount(), byStation[row].days);
    EXPECT_EQ(form->Dg_SI->model()->rowCount(), byStation[row].storms);
  };
  expectRow(0);
  // Row 1 is the telling case: a window that fell back to its first row on being opened again
  // would still pass with row 0.
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    ClickRow(form->Dg_Stations, row);
    expectRow(row);
    OpenAgainFromTheFileMenu(wdb);
    // The same object must come back, not a second window on the file.
    EXPECT_EQ(Child<frmWeather>(), form);
    expectRow(row);
    OpenAgainFromTheOpenFileWindow(wdb);
    expectRow(row);
  }
  // The messages are not cleared during the test, so this covers the first opening and both ways
  // of opening again. front() is evaluated only when the check fails, when the list has an entry.
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
}

TEST_F(ReopenedFiles, SoilFileShowsTheSameSoilEverywhere) {
  const std::string sdb = dir / "Walk.Sdb";
  std::filesystem::copy_file(prog + "/Template.Sdb", sdb);
  {
    db::Connection c(sdb);
    c.Execute("INSERT INTO [Soil_Base] ([SoilID]) VALUES ('S1'), ('S2'), ('S3')");
    c.Execute("INSERT INTO [Soil_Layers] ([SoilID], [Zlyr]) VALUES ('S1', 10), ('S1', 20),"
              " ('S2', 10), ('S3', 10), ('S3', 20), ('S3', 30)");
  }
  frmSoils* form = OpenExisting<frmSoils>(sdb);
  ASSERT_NE(form, nullptr);
  // Three different counts, so the layers of a wrong soil cannot pass for the right ones.
  const long layers[] = {2, 1, 3};
  auto expectRow = [&](int row) {
    EXPECT_EQ(form->Dc_SBase->Recordset().AbsolutePosition(), row + 1);
    EXPECT_EQ(form->Dg_SBase->currentIndex().row(), row);
    EXPECT_EQ(form->lblSBasePos->text().simplified().toStdString(),
              std::to_string(row + 1) + " of 3");
    EXPECT_EQ(form->Dg_SLayers->model()->rowCount(), layers[row]);
  };
  expectRow(0);
  // The first and last rows: row 2 must read "3 of 3" with 3 layers, before and after each
  // opening.
  for (int row : {0, 2}) {
    SCOPED_TRACE(row);
    ClickRow(form->Dg_SBase, row);
    expectRow(row);
    OpenAgainFromTheFileMenu(sdb);
    EXPECT_EQ(Child<frmSoils>(), form);
    expectRow(row);
    OpenAgainFromTheOpenFileWindow(sdb);
    expectRow(row);
  }
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
}

}  // namespace
}  // namespace kelvo::test
