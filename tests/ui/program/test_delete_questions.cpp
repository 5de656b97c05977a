// Every question of the program whose Yes deletes data, and Tabrix's
// questions that drop a field or a table, answered as a user in a hurry
// answers them: Enter on the real message box. Nothing is deleted.
#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "platform/db/Catalog.h"
#include "platform/qt/QtUi.h"
#include "support/Files.h"
#include "support/TabrixFixture.h"
#include "support/UiActions.h"
#include "tabrix/frmDataConvert.h"
#include "support/GridDriver.h"
#include "support/PersonInput.h"
#include "ui/refdata/frmDataDict.h"
#include "ui/refdata/frmManParam.h"
#include "ui/refdata/frmMsdData.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

// What the user does to be asked, and the rows the question would delete.
struct DeleteAction {
  // Raises the question, or the series of questions. The test runs it while a UserAtTheBoxes
  // exists, so it must contain just the last step; the opening of windows and the choice of a row
  // belong in the code that builds the action.
  std::function<void()> press;
  // Counts afresh from the database file at each call, so the values before and after the press
  // can be compared. Where a delete would cascade, the counts of several tables are added up, so
  // that losing rows from any one of them changes the sum.
  std::function<long long()> rows;
};

// The cases below are lambdas and not members of the fixture, so what they need of it is made
// public here: Flush by the using declaration, and the main window and the two folders through
// small accessors.
class DeleteQuestions : public ProgramWindows {
 public:
  using ProgramWindows::Flush;

  // A data file made from its template with the rows of the script, opened
  // as the open-file window opens it; the window that shows it.
  template <class Window>
  Window* FileWith(const std::string& name, const std::string& sql) {
    // The last four characters of the name choose the template: "soils.Sdb" is copied from
    // Template.Sdb. The copy throws if the target is already there, so a name can be used once per
    // test folder.
    const std::string path = dir / name;
    fs::copy_file(prog + "/Template" + name.substr(name.size() - 4), path);
    // The connection is a temporary that ends with this statement, so the rows are in the file
    // before the window opens and reads it.
    db::Connection(path).ExecuteScript(sql);
    OpenExisting<Window>(path);
    Flush();
    return Child<Window>();
  }

  // An experiment file of two experiments, the first with a rotation
  // component, an irrigation and measured LAI.
  frmListExp* ExperimentList() {
    // Leaves two experiments, one component, one irrigation and two measured records. The cases
    // that open this file rely on those counts and on 'Maize' being the first row of the list.
    return FileWith<frmListExp>(
        "trial.Xdb",
        "INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (20010101000000, 'Maize'), "
        "(20010101000002, 'Wheat');"
        "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title]) VALUES "
        "(20010101000000, 20010101000001, 1, 'First');"
        "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt]) "
        "VALUES (20010101000000, 20010101000001, 2001, 120, 'IR001', 20);"
        "INSERT INTO [Measured_Data] ([ExpID], [FieldName], [Date], [Value]) VALUES "
        "(20010101000000, 'LAI', 36900, 1.5), (20010101000000, 'LAI', 36910, 2.5);");
  }
  std::string Xdb() const { return dir / "trial.Xdb"; }

  // The experiment editor of the first experiment, opened from its list.
  frmExp* Editor() {
    frmListExp* list = ExperimentList();
    // A null window is passed up to the case, which then returns an empty DeleteAction; the test
    // reports that as a window that did not open.
    if (!list) return nullptr;
    Click(list->ListExp, 0);
    Press(list->cmdOpenExp);
    return Child<frmExp>();
  }
  // The measured-data window of the first experiment, from its list.
  frmMsdData* MeasuredData() {
    frmListExp* list = ExperimentList();
    if (!list) return nullptr;
    // The row is picked before the button is pressed, since the window opens for the experiment
    // selected in the list.
    Click(list->ListExp, 0);
    Press(list->cmdMsdData);
    return Child<frmMsdData>();
  }

  template <class Window>
  Window* Shown() {
    // Pending events are handled first, so that a window opened by the step before is there to be
    // found.
    Flush();
    return Child<Window>();
  }
  frmMDI& Frame() { return *main; }
  std::string Program() const { return prog; }
  std::string Folder() const { return dir.path.string(); }

  static void Press(QAbstractButton* button) {
    // A fatal assertion leaves just this function, and needs it to return void. With a disabled
    // button the failure is recorded, no click is made, and the caller carries on.
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    // The namespace has to be written out: inside the class, plain Click means the list overload
    // below, which hides the free functions of that name.
    test::Click(button);
    Flush();
  }
  static void Click(QListWidget* list, int row) {
    // A row scrolled out of view has a rectangle outside the viewport, and a click at its centre
    // would miss it. The rectangle is in viewport coordinates, which is why the click goes to the
    // viewport and not to the list.
    list->scrollToItem(list->item(row));
    test::Click(list->viewport(), Qt::LeftButton, {},
                list->visualItemRect(list->item(row)).center());
    Flush();
  }
  // Selects a grid's row by a click on its row header.
  static void SelectRow(qt::DataGrid* grid, int row) {
    QHeaderView* heads = grid->verticalHeader();
    // Halfway down the row's header: a row that starts at 40 and is 20 high is clicked at 50. The
    // position already takes scrolling into account.
    const int middle = heads->sectionViewportPosition(row) + heads->sectionSize(row) / 2;
    test::Click(heads->viewport(), Qt::LeftButton, {}, QPoint(heads->width() / 2, middle));
  }
};

// One row of the table of cases: how to reach a question, and the texts that must then appear.
struct DeleteQuestionCase {
  // Becomes the last part of the test's name, so it must be unique and hold letters, digits or
  // underscores, without spaces.
  const char* name;
  // Compared as a whole with the boxes seen, so a missing, extra or reworded box fails the case,
  // as does a changed order. Closing notices count as well as questions.
  std::vector<std::string> questions;  // what the user is asked, in order
  // Prepares the data and the window, and returns the press still to be made. It returns an empty
  // action if the window is missing.
  std::function<DeleteAction(DeleteQuestions&)> open;
};

// One soil with two layers: deleting the soil would take the count from 3 to 0, deleting a layer
// from 2 to 1.
const char* kSoil =
    "INSERT INTO [Soil_Base] ([SoilID], [SlDesc]) VALUES ('S1', 'Loam');"
    "INSERT INTO [Soil_Layers] ([SoilID], [Zlyr]) VALUES ('S1', 10), ('S1', 30);";
// One species, two cultivars and one phase, 4 rows in all. The cultivar case counts just the 2
// cultivars.
const char* kCrop =
    "INSERT INTO [Complex_Species_Base] ([SpeciesID]) VALUES ('MZ');"
    "INSERT INTO [Complex_Cultivar] ([SpeciesID], [CultivarID]) VALUES ('MZ', 'KV1'), ('MZ', "
    "'KV2');"
    "INSERT INTO [Complex_Species_Phases] ([SpeciesID], [Label]) VALUES ('MZ', 'L01');";
// One station with two days of weather, 3 rows in all; the case for a single day counts the 2
// days.
const char* kWeather =
    "INSERT INTO [Stations] ([StationID], [Station_Name]) VALUES ('ABCD', 'Here');"
    "INSERT INTO [Weather] ([StationID], [Year], [DOY], [TMAX], [TMIN]) VALUES "
    "('ABCD', 2001, 1, 10, 1), ('ABCD', 2001, 2, 11, 2);";

const std::vector<DeleteQuestionCase>& Cases() {
  using T = DeleteQuestions;
  // Built once, at the first call, and kept, so references into it stay valid. The range of the
  // suite, the test names and the test body all index this same list.
  static const std::vector<DeleteQuestionCase> cases = {
      {"ExperimentFromTheList",
       {"Are you sure you want to delete the selected experiment? (Maize)"},
       [](T& t) -> DeleteAction {
         frmListExp* list = t.ExperimentList();
         if (!list) return {};
         T::Click(list->ListExp, 0);
         // The pointer is captured by value because this lambda outlives the function that made
         // it. The fixture may be captured by reference, as it lives until the test ends.
         return {[list] { T::Press(list->cmdDeleteExp); },
                 [&t] {
                   // 2 experiments and 1 component make 3; the sum drops if either the experiment
                   // or its component is deleted.
                   return Count(t.Xdb(), "SELECT COUNT(*) FROM [Experiments]") +
                          Count(t.Xdb(), "SELECT COUNT(*) FROM [Rotation_Components]");
                 }};
       }},
      {"SoilWithItsLayers",
       {"Are you sure you want to delete soil 'S1' and all associated records?"},
       [](T& t) -> DeleteAction {
         frmSoils* soils = t.FileWith<frmSoils>("soils.Sdb", kSoil);
         if (!soils) return {};
         // Copied into the counting lambda, since this local is gone by the time the rows are
         // counted.
         const std::string sdb = t.Folder() + "/soils.Sdb";
         return {[soils] { T::Press(soils->cmdDeleteSoilBase); },
                 [sdb] {
                   return Count(sdb, "SELECT COUNT(*) FROM [Soil_Base]") +
                          Count(sdb, "SELECT COUNT(*) FROM [Soil_Layers]");
                 }};
       }},
      {"SoilLayer",
       {"Delete the current record?"},
       [](T& t) -> DeleteAction {
         frmSoils* soils = t.FileWith<frmSoils>("soils.Sdb", kSoil);
         if (!soils) return {};
         const std::string sdb = t.Folder() + "/soils.Sdb";
         return {[soils] { T::Press(soils->cmdDeleteSoilLayer); },
                 [sdb] { return Count(sdb, "SELECT COUNT(*) FROM [Soil_Layers]"); }};
       }},
      {"SpeciesWithItsCultivars",
       {"Delete the current record? (Associated cultivar, phase and temperature factor records "
        "will be deleted also.)"},
       [](T& t) -> DeleteAction {
         frmCrops* crops = t.FileWith<frmCrops>("crops.Cdb", kCrop);
         if (!crops) return {};
         const std::string cdb = t.Folder() + "/crops.Cdb";
         return {[crops] { T::Press(crops->cmdDelete_Complex_Species_Base); },
                 [cdb] {
                   return Count(cdb, "SELECT COUNT(*) FROM [Complex_Species_Base]") +
                          Count(cdb, "SELECT COUNT(*) FROM [Complex_Cultivar]") +
                          Count(cdb, "SELECT COUNT(*) FROM [Complex_Species_Phases]");
                 }};
       }},
      {"Cultivar",
       {"Delete the current record?"},
       [](T& t) -> DeleteAction {
         frmCrops* crops = t.FileWith<frmCrops>("crops.Cdb", kCrop);
         if (!crops) return {};
         const std::string cdb = t.Folder() + "/crops.Cdb";
         return {[crops] { T::Press(crops->cmdDelete_Cultivar_Complex); },
                 [cdb] { return Count(cdb, "SELECT COUNT(*) FROM [Complex_Cultivar]"); }};
       }},
      {"StationWithItsDays",
       {"Are you sure you want to delete station 'ABCD' and all associated records?"},
       [](T& t) -> DeleteAction {
         frmWeather* weather = t.FileWith<frmWeather>("weather.Wdb", kWeather);
         if (!weather) return {};
         const std::string wdb = t.Folder() + "/weather.Wdb";
         return {[weather] { T::Press(weather->cmdDeleteStation); },
                 [wdb] {
                   return Count(wdb, "SELECT COUNT(*) FROM [Stations]") +
                          Count(wdb, "SELECT COUNT(*) FROM [Weather]");
                 }};
       }},
      {"WeatherDay",
       {"Delete the current record?"},
       [](T& t) -> DeleteAction {
         frmWeather* weather = t.FileWith<frmWeather>("weather.Wdb", kWeather);
         if (!weather) return {};
         const std::string wdb = t.Folder() + "/weather.Wdb";
         return {[weather] { T::Press(weather->cmdDeleteWeather); },
                 [wdb] { return Count(wdb, "SELECT COUNT(*) FROM [Weather]"); }};
       }},
      {"RotationComponent",
       {"Delete the rotation component 'First' and all its management records?"},
       [](T& t) -> DeleteAction {
         frmExp* editor = t.Editor();
         if (!editor) return {};
         // The page is brought to the front first, because the click on the grid's cell needs the
         // grid to be showing.
         editor->SSTab1->setCurrentIndex(RotationPage);
         ClickCell(editor->Dg_Comp, 0, "Title");  // the component's buttons wake on focus
         return {[editor] { T::Press(editor->cmdDelete_Comp); },
                 [&t] {
                   // 1 component and 1 irrigation make 2, so the count also notices management
                   // records deleted while the component stays.
                   return Count(t.Xdb(), "SELECT COUNT(*) FROM [Rotation_Components]") +
                          Count(t.Xdb(), "SELECT COUNT(*) FROM [Mgt_Irrigation_App]");
                 }};
       }},
      {"ManagementRowByTheDeleteKey",
       {"Delete the current record?"},
       [](T& t) -> DeleteAction {
         frmExp* editor = t.Editor();
         if (!editor) return {};
         editor->SSTab1->setCurrentIndex(RotationPage);
         // The page is found by the text of its tab, so the case does not depend on the order of
         // the tabs.
         for (int i = 0; i < editor->SSTab2->count(); ++i)
           if (editor->SSTab2->tabText(i).contains("Irrigation")) editor->SSTab2->setCurrentIndex(i);
         qt::DataGrid* grid = editor->Grid("Mgt_Irrigation_App").dg;
         return {[grid] {
                   // The key is sent to the grid after its row has been selected, and the events
                   // are flushed here because this action does not go through Press.
                   grid->setFocus();
                   T::SelectRow(grid, 0);
                   KeyClick(grid, Qt::Key_Delete);
                   T::Flush();
                 },
                 [&t] { return Count(t.Xdb(), "SELECT COUNT(*) FROM [Mgt_Irrigation_App]"); }};
       }},
      {"CustomChart",
       {"Delete custom chart 'Leaf area'?"},
       [](T& t) -> DeleteAction {
         const std::string udb = t.Program() + "/Kelvo.Udb";
         // The chart is added to the program's own Kelvo.Udb before the results window is opened,
         // so that the window finds it when it fills its list.
         db::Connection(udb).ExecuteScript(
             "INSERT INTO [Charts] ([ChartID], [Title], [XAxis], [Type], [3D]) VALUES "
             "(20010101000009, 'Leaf area', 'Date', 1, 0);"
             "INSERT INTO [Chart-Fields] ([ChartID], [Field]) VALUES (20010101000009, 'LAI');");
         t.Frame().mnuUtilResults_Click();
         frmResults* results = t.Shown<frmResults>();
         if (!results) return {};
         // The first entry has to be the chart added above: the expected question names 'Leaf
         // area', so another chart would fail the comparison.
         results->cboCustomChart->setCurrentIndex(0);  // the user picks the chart
         T::Flush();
         return {[results] { T::Press(results->cmdCustomChart[2]); },
                 [udb] { return Count(udb, "SELECT COUNT(*) FROM [Charts]"); }};
       }},
      {"DictionaryRow",
       {"Delete current record?"},
       [](T& t) -> DeleteAction {
         ChooseMenuEntry(t.Frame().mnuUtilDataDict);
         auto* dict = t.Shown<frmDataDict>();
         if (!dict) return {};
         // No rows are added here: the case relies on the program's dictionary already holding
         // some, which the test checks before it presses.
         const std::string ddb = t.Program() + "/Kelvo.Ddb";
         return {[dict] { T::Press(dict->cmdDeleteField); },
                 [ddb] { return Count(ddb, "SELECT COUNT(*) FROM [Data_Dictionary]"); }};
       }},
      {"ManagementParameterRow",
       {"Delete current record?"},
       [](T& t) -> DeleteAction {
         ChooseMenuEntry(t.Frame().mnuUtilManPar);
         auto* par = t.Shown<frmManParam>();
         if (!par) return {};
         // As with the dictionary, the rows counted are those the program's file already holds.
         const std::string gdb = t.Program() + "/Kelvo.Gdb";
         return {[par] { T::Press(par->CmdRemoveSBK); },  // the tab it opens on
                 [gdb] {
                   return Count(gdb, "SELECT COUNT(*) FROM [Soil_Bio_Kinetic_Par]");
                 }};
       }},
      {"MeasuredRecord",
       {"Delete current record?"},
       [](T& t) -> DeleteAction {
         frmMsdData* msd = t.MeasuredData();
         if (!msd) return {};
         // The file has 2 measured records. This delete would leave 1, while the two cases that
         // follow would leave 0.
         return {[msd] { T::Press(msd->cmdDeleteRecord); },
                 [&t] { return Count(t.Xdb(), "SELECT COUNT(*) FROM [Measured_Data]"); }};
       }},
      {"MeasuredRecordsOfAField",
       {"Delete all records for the selected field?"},
       [](T& t) -> DeleteAction {
         frmMsdData* msd = t.MeasuredData();
         if (!msd) return {};
         return {[msd] { T::Press(msd->cmdDeleteAll); },
                 [&t] { return Count(t.Xdb(), "SELECT COUNT(*) FROM [Measured_Data]"); }};
       }},
      {"MeasuredField",
       {"Delete field 'LAI' and all associated data?"},
       [](T& t) -> DeleteAction {
         frmMsdData* msd = t.MeasuredData();
         if (!msd) return {};
         // The question names LAI, the one field with measured data in the file, so that field
         // must be the selected one when the window opens.
         return {[msd] { T::Press(msd->cmdDeleteField); },
                 [&t] { return Count(t.Xdb(), "SELECT COUNT(*) FROM [Measured_Data]"); }};
       }},
      {"TabrixFieldAndTable",
       {"The Field Owner was not found in the Database.  Would you like to delete it?",
        "The Table Old_Notes was not found in the Database.  Would you like to delete the "
        "Table?",
        "Database has been successfully converted."},
       [](T& t) -> DeleteAction {
         const std::string folder = t.Folder() + "/tabrix";
         const std::string old = folder + "/Old.Xdb";
         fs::create_directories(folder);
         MakeDb(folder + "/Template.Xdb", kTemplateSql);
         MakeDb(old, kOldSql);
         // This window is made here without a parent. The shared pointer copied into the press
         // keeps it alive until the action itself is destroyed at the end of the test.
         auto window = std::make_shared<tabrix::frmDataConvert>(folder);
         window->show();
         window->lblConvert->setText(QString::fromStdString(old));
         // One press brings up three boxes: the question about the field, the one about the table,
         // and the closing notice. The conversion runs to its end although both deletions are
         // declined.
         return {[window] { T::Press(window->CmdGo); },
                 [old] {
                   db::Connection c(old, db::Connection::Mode::ReadOnly);
                   // The table and the column count 1 each, so the start is 2 and dropping either
                   // one gives 1. The file is opened read-only, so counting cannot change it.
                   return static_cast<long long>(db::FindTable(c, "Old_Notes").has_value()) +
                          (db::DescribeTable(c, "Sites").Column("Owner") ? 1 : 0);
                 }};
       }},
  };
  return cases;
}

// Adds the parameter, an index into Cases(), to the fixture. The packaging test below uses the
// fixture without it.
class DeleteQuestionCases : public DeleteQuestions,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(DeleteQuestionCases, EnterKeepsWhatTheQuestionWouldDelete) {
  const DeleteQuestionCase& c = Cases()[GetParam()];
  DeleteAction action = c.open(*this);
  // An empty std::function tests false, which is how a case reports that it could not open its
  // window.
  ASSERT_TRUE(action.press && action.rows) << "the window did not open";
  const long long before = action.rows();
  // With no rows at the start, an unchanged count would prove nothing.
  ASSERT_GT(before, 0);
  std::vector<std::string> shown;
  {
    // Made before the press, because the boxes come up and are answered while the press is still
    // running. The texts are copied out before this object goes at the end of the block.
    UserAtTheBoxes user;
    action.press();
    shown = user.seen;
  }
  // Checked along with the rows: if no question had appeared, the rows would be unchanged too, and
  // the count alone would pass.
  EXPECT_EQ(shown, c.questions);
  EXPECT_EQ(action.rows(), before);
}

// The range stops before its end, so it gives the indexes 0 to size - 1, and a case added to the
// list gets its test without a change here.
INSTANTIATE_TEST_SUITE_P(EveryDeleteQuestion, DeleteQuestionCases,
                         ::testing::Range<std::size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(Cases()[info.param].name);
                         });

// Packaging over files of the same base name replaces them: Enter on that
// question keeps them, whether Package was started by Enter in the base
// name or by its button. The question without files to replace still
// packages on Enter.
TEST_F(DeleteQuestions, EnterPackagesNewFilesAndKeepsFilesOfTheSameBaseName) {
  frmListExp* list = ExperimentList();
  ASSERT_NE(list, nullptr);
  Click(list->ListExp, 0);
  Press(list->cmdPackageExp);
  frmPackage* package = frmPackage::Instance();
  ASSERT_NE(package, nullptr);
  // The package takes its file name from the base name typed below, so 'Trial' gives Trial.Xdb in
  // the chosen directory.
  const std::string out = Folder() + "/out", xdb = out + "/Trial.Xdb";
  fs::create_directories(out);
  package->SetDir1Path(out);
  KeyClicks(package->txtTitle, "Trial");
  // Counts a marker that exists in the packaged file and not in the source, where the titles are
  // Maize and Wheat.
  auto old = [&] {
    return Count(xdb, "SELECT COUNT(*) FROM [Experiments] WHERE [Title] = 'Old'");
  };
  const std::string where = "Files will be packaged as 'Trial' in directory '" + out + "'.";
  {
    // The directory is still empty, so Enter accepts the question and a second box reports
    // success.
    UserAtTheBoxes user;
    KeyClick(package->txtTitle, Qt::Key_Return);
    Flush();
    EXPECT_EQ(user.seen, (std::vector<std::string>{where + "  Do you want to continue?",
                                                    "Experiment package successfully created."}));
  }
  ASSERT_TRUE(fs::exists(xdb));
  // Shows that the selected experiment really went into the package, beyond the file merely being
  // there.
  EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Experiments] WHERE [Title] = 'Maize'"), 1);

  // Marks the packaged file. Packaging again would replace it with a copy without this row, and
  // the count would fall from 1 to 0.
  db::Connection(xdb).Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (1, 'Old')");
  const std::vector<std::function<void()>> presses = {
      [&] { KeyClick(package->txtTitle, Qt::Key_Return); },
      [&] { Press(package->cmdPackage); },
  };
  for (const auto& press : presses) {
    // A new one for each press, so that the texts seen start out empty.
    UserAtTheBoxes user;
    press();
    Flush();
    // Exactly one box: the question, with no success notice after it. This is fatal because the
    // next lines read the first text.
    ASSERT_EQ(user.seen.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the expected sentence.
    EXPECT_EQ(user.seen[0].rfind(where, 0), 0u) << user.seen[0];
    EXPECT_NE(user.seen[0].find("Existing files of the same base name will be replaced."),
              std::string::npos)
        << user.seen[0];
    EXPECT_EQ(old(), 1);
  }
}

}  // namespace
}  // namespace kelvo::test
