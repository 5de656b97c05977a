// The program's real boxes and pickers as the user answers them: Escape and
// the close box of a picker are its Cancel; the weather import offers the
// station its file names and shows the station it made; the Recent page
// opens the entry it draws current; a help button names its own topic; "C"
// with nothing to copy says why.
#include <QApplication>
#include <QDialog>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "foundation/RecentFiles.h"
#include "platform/qt/QtUi.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"
#include "ui/shell/FileLists.h"

namespace kelvo::test {
namespace {

// A DSSAT weather file of two days under the name `name` in `folder`.
std::string TinyWeatherFile(const std::filesystem::path& folder, const std::string& name) {
  const std::string path = (folder / name).string();
  std::ofstream(path) << "*WEATHER DATA : Tiny station\r\n\r\n"
                         "@ INSI      LAT     LONG  ELEV   TAV   AMP REFHT WNDHT\r\n"
                         "  TINY   29.630  -82.370    10  20.9  13.0   2.0   2.0\r\n"
                         "@DATE  SRAD  TMAX  TMIN  RAIN\r\n"
                         "01001  10.0  25.0  12.0   0.0\r\n"
                         "01002  11.0  26.0  13.0   1.0\r\n";
  return path;
}

// A step of the user at the file picker; any other box fails the test and
// is cancelled.
UserAtTheBoxes::Step AtThePicker(void (*step)(frmSelectFiles*)) {
  return [step](QWidget* box) {
    auto* picker = qobject_cast<frmSelectFiles*>(box);
    if (!picker) {
      ADD_FAILURE() << "not the file picker: " << box->windowTitle().toStdString();
      if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
      return;
    }
    step(picker);
  };
}

// The picker's steps: its first file chosen with OK; Escape; its frame's
// close box.
void ChooseTheFirstFile(frmSelectFiles* picker) {
  ASSERT_GT(picker->File1->count(), 0);
  Click(picker->File1->viewport(), Qt::LeftButton, {},
        picker->File1->visualItemRect(picker->File1->item(0)).center());
  Click(picker->cmdOK);
}
void PressEscape(frmSelectFiles* picker) { KeyClick(picker, Qt::Key_Escape); }
void CloseItsFrame(frmSelectFiles* picker) { picker->close(); }

class BoxesAndPickers : public ProgramWindows {};

// Import... in the weather window, the file chosen in the picker: the box
// for the station's id offers the one the file's name gives, and the
// station grid shows the station the import made, as its first of one.
// Then Import... again, the picker left with Escape, and once more with its
// close box: each is Cancel, and nothing more is asked or imported.
TEST_F(BoxesAndPickers, TheWeatherImportOffersTheStationAndEscapeCancelsItsPicker) {
  TinyWeatherFile(dir.path, "TINY0101.WTH");
  auto* weather = OpenNew<frmWeather>("weather.Wdb");
  ASSERT_NE(weather, nullptr);
  EXPECT_EQ(weather->lblStationsPos->text().toStdString(), " 0 of  0");
  main->LastImpWthDir = dir.path.string();
  const std::string wdb = weather->WdbFile();
  {
    UserAtTheBoxes user({AtThePicker(ChooseTheFirstFile), AtThePicker(PressEscape),
                         AtThePicker(CloseItsFrame)});
    Click(weather->cmdImport);
    ASSERT_GE(user.seen.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(user.seen.begin(), user.seen.begin() + 3),
              (std::vector<std::string>{
                  "Select Files", "You have selected one file to import.  Do you want to continue?",
                  "Please enter a 4 character ID for the weather station: [TINY]"}));
    EXPECT_TRUE(user.seen.size() == 4 && user.seen[3].rfind("File import completed.", 0) == 0)
        << user.seen.back();
    EXPECT_EQ(Count(wdb, "SELECT COUNT(*) FROM [Weather] WHERE [StationID] = 'TINY'"), 2);
    Flush();
    EXPECT_EQ(weather->Dc_Stations->Recordset().RecordCount(), 1);
    EXPECT_EQ(weather->lblStationsPos->text().toStdString(), " 1 of  1");

    for (const char* how : {"Escape", "the close box"}) {
      SCOPED_TRACE(how);
      user.seen.clear();
      Click(weather->cmdImport);
      EXPECT_EQ(user.seen, std::vector<std::string>{"Select Files"});
      EXPECT_TRUE(main->ListFiles.empty());
    }
  }
  EXPECT_EQ(Count(wdb, "SELECT COUNT(*) FROM [Weather]"), 2);
}

// The Recent page of the open-file window: its entry drawn current (the
// list refilled by a choice of its files, the keyboard come back into it) is
// the entry Open opens.
TEST_F(BoxesAndPickers, TheRecentPageOpensTheEntryItDrawsCurrent) {
  const std::string wdb = dir / "recent.Wdb";
  std::filesystem::copy_file(prog + "/Template.Wdb", wdb);
  // The window of the start-up goes (Cancel); File > Open loads it anew on
  // the recent list that holds the file now.
  ASSERT_NE(main->OpenFileWindow(), nullptr);
  Click(main->OpenFileWindow()->cmdOpenFile[1]);
  Flush();
  ASSERT_EQ(main->OpenFileWindow(), nullptr);
  ASSERT_TRUE(AddRecentFile(wdb));
  main->ShowOpenFileWindow();
  frmOpenFile* open = main->OpenFileWindow();
  ASSERT_NE(open, nullptr);
  Click(open->SSTab1->tabBar(), Qt::LeftButton, {},
        open->SSTab1->tabBar()->tabRect(1).center());
  ASSERT_EQ(open->SSTab1->currentIndex(), 1);
  ASSERT_EQ(open->ListRecent->count(), 1);
  // On their round buttons, at their left.
  auto option = [&](int i) {
    Click(open->OptFileType[i], Qt::LeftButton, {},
          QPoint(6, open->OptFileType[i]->height() / 2));
  };
  option(1);
  ASSERT_TRUE(open->OptFileType[1]->isChecked());
  ASSERT_EQ(open->ListRecent->count(), 0);
  option(0);
  ASSERT_TRUE(open->OptFileType[0]->isChecked());
  ASSERT_EQ(open->ListRecent->count(), 1);
  // Back into the list with the keyboard, as the user tabs to it.
  KeyClick(open->OptFileType[0], Qt::Key_Backtab);
  ASSERT_EQ(QApplication::focusWidget(), open->ListRecent);
  ASSERT_EQ(open->ListRecent->currentRow(), 0);
  EXPECT_TRUE(open->ListRecent->currentItem()->isSelected());
  ui.messages.clear();
  Click(open->cmdOpenFile[3]);
  Flush();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  EXPECT_NE(main->FindChild(DataFileCaption(DataFileKind::Weather, wdb)), nullptr);
}

// The "?" of each window opens the help on its own topic, and the help's
// topic box names that topic.
TEST_F(BoxesAndPickers, EachHelpButtonNamesItsOwnTopic) {
  auto* soils = OpenNew<frmSoils>("soils.Sdb");
  auto* crops = OpenNew<frmCrops>("crops.Cdb");
  ASSERT_NE(soils, nullptr);
  ASSERT_NE(crops, nullptr);
  Click(soils->cmdExpert_Soil_Builder);
  Flush();
  auto* builder = Child<frmBuildSoil>();
  ASSERT_NE(builder, nullptr);
  const std::pair<QPushButton*, const char*> buttons[] = {
      {builder->cmdHelp, "Other Topics: Building a Soil"},
      {crops->cmdHelp, "Crop Data Form: General Information"},
      {main->OpenFileWindow()->cmdOpenFile[2], "Opening a Kelvo File"},
  };
  for (const auto& [button, topic] : buttons) {
    SCOPED_TRACE(topic);
    Click(button);
    Flush();
    QMdiSubWindow* help = main->FindChild("Help");
    ASSERT_NE(help, nullptr);
    auto* view = qobject_cast<frmDocView*>(help->widget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->cboTopic->currentText().toStdString(), topic);
    EXPECT_EQ(view->RTBox1->textCursor().selectedText().toStdString(), topic);
  }
}

// "C" with no row to copy says why, in a box one Enter closes.
TEST_F(BoxesAndPickers, CopyWithNothingToCopySaysWhy) {
  auto* soils = OpenNew<frmSoils>("soils.Sdb");
  ASSERT_NE(soils, nullptr);
  Click(soils->cmdExpert_Soil_Builder);
  Flush();
  auto* builder = Child<frmBuildSoil>();
  ASSERT_NE(builder, nullptr);
  ASSERT_TRUE(builder->cmdCopy_Dc1->isEnabled());
  UserAtTheBoxes user;
  Click(builder->cmdCopy_Dc1);
  Flush();
  EXPECT_EQ(user.seen, std::vector<std::string>{"An Error has occured while copying record.  "
                                                "There is no record to copy."});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace kelvo::test
