// A window whose data file left its name while it was open (another file
// put at the name, or the file moved away) stops showing the lost file when
// the keyboard comes back into it: it says so once, and shows the file now
// at the name, or none. Other windows of the same file follow it without a
// word, and nothing is written to the file put at the name. (The soil and
// weather windows, with their imports, are tested with their windows.)
#include <QComboBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "ui/common/WindowUtil.h"
#include "ui/refdata/frmMsdData.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

constexpr double kMaize = 20010101000000;

class LostFiles : public ProgramWindows {
 protected:
  // The keyboard leaves for the main window's area and comes into `into`;
  // then the events run until what the windows put off after them has run.
  void KeyboardInto(QWidget* into) {
    main->mdiArea()->setFocus();
    Flush();
    into->setFocus();
    for (int i = 0; i < 3; ++i) Flush();
  }
  // A copy of the template of `path`'s kind, filled by `fill`, put at
  // `path` in place of the file there (which is moved aside).
  void PutAnotherAt(const std::string& path,
                           const std::function<void(db::Connection&)>& fill) {
    const std::string theirs = dir / ("theirs" + path.substr(path.size() - 4));
    fs::remove(theirs);
    fs::copy_file(prog + "/Template" + path.substr(path.size() - 4), theirs);
    {
      db::Connection c(theirs);
      fill(c);
    }
    fs::rename(path, path + ".mine");
    fs::copy_file(theirs, path);
  }
  static std::vector<std::string> ListItems(frmListExp* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->ListExp->count(); ++i)
      items.push_back(list->ListExp->item(i)->text().toStdString());
    return items;
  }
  static void TwoExperiments(db::Connection& c) {
    c.Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (20010101000000, 'Maize "
              "again'), (20020202000000, 'Wheat')");
  }
  static std::string Replaced(const char* noun, const std::string& path) {
    return std::string("The ") + noun + " file '" + path +
           "' was replaced since this window opened it: the window now shows the file at that "
           "name.";
  }
};

// The experiment list, and the experiment editor and the measured-data
// window beside it: the window the keyboard comes into tells once; every
// window of the file then shows the file at the name.
TEST_F(LostFiles, TheWindowsOfAnExperimentFileShowTheFileAtTheName) {
  enum class Into { List, Editor, MeasuredData };
  const struct {
    const char* what;
    Into into;
  } cases[] = {{"the list", Into::List},
               {"the editor", Into::Editor},
               {"the measured-data window", Into::MeasuredData}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frmListExp* list = MaizeList("trial" + std::to_string(++n) + ".Xdb");
    ASSERT_NE(list, nullptr);
    const std::string xdb = list->lblXdbFile();
    frmExp* editor = OpenExpEditor(xdb, kMaize, "Maize");
    ASSERT_NE(editor, nullptr);
    list->cmdMsdData->click();
    Flush();
    auto* msd = Child<frmMsdData>();
    ASSERT_NE(msd, nullptr);
    ASSERT_EQ(msd->CboExp->count(), 1);
    PutAnotherAt(xdb, TwoExperiments);
    ui.messages.clear();
    KeyboardInto(c.into == Into::List     ? static_cast<QWidget*>(list->ListExp)
                 : c.into == Into::Editor ? static_cast<QWidget*>(editor->txtNotes)
                                          : static_cast<QWidget*>(msd->CboExp));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{Replaced("experiment", xdb)});
    EXPECT_EQ(ListItems(list), (std::vector<std::string>{"Maize again", "Wheat"}));
    ASSERT_TRUE(editor->Dc_Exp->HasRecordset());
    EXPECT_EQ(editor->Dc_Exp->Recordset().GetValue("Title").ToText(), "Maize again");
    ASSERT_EQ(msd->CboExp->count(), 2);
    EXPECT_EQ(msd->CboExp->itemText(1).toStdString(), "Wheat");
    // Once: the keyboard's next coming finds the file at its name.
    ui.messages.clear();
    KeyboardInto(list->ListExp);
    EXPECT_TRUE(ui.messages.empty()) << MessageTexts().front();
    // Nothing of the lost file went into the file put at the name (the
    // editor gives the experiment it shows a row of notes, as it does on
    // every open).
    EXPECT_EQ(test::Count(xdb, "SELECT COUNT(*) FROM [Experiments] WHERE [Title] IN ('Maize "
                               "again', 'Wheat')"),
              2);
    EXPECT_EQ(test::Count(xdb, "SELECT COUNT(*) FROM [Experiments]"), 2);
    EXPECT_EQ(test::Count(xdb + ".mine", "SELECT COUNT(*) FROM [Experiments]"), 1);
    for (QWidget* w : std::initializer_list<QWidget*>{msd, editor, list}) FrameOf(w)->close();
    Flush();
  }
}

// The crop editor, on a file replaced and on a file moved away: it shows
// the crops of the file at the name, or none and its table buttons off.
TEST_F(LostFiles, TheCropEditorShowsTheFileAtTheNameOrNone) {
  for (const bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "moved away" : "replaced");
    const std::string cdb = dir / (removed ? "gone.Cdb" : "crops.Cdb");
    fs::copy_file(prog + "/Template.Cdb", cdb);
    db::Connection(cdb).Execute("INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('MZ')");
    auto* crops = OpenExisting<frmCrops>(cdb);
    ASSERT_NE(crops, nullptr);
    ASSERT_EQ(crops->Dc_Simple_Crop->Recordset().RecordCount(), 1);
    if (removed)
      fs::rename(cdb, cdb + ".mine");
    else
      PutAnotherAt(cdb, [](db::Connection& c) {
        c.Execute("INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('WH'), ('SB')");
      });
    ui.messages.clear();
    KeyboardInto(crops->Dg_Simple_Crop);
    if (removed) {
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                    "The crop file '" + cdb +
                                    "' is no longer at its name: it was removed or moved since "
                                    "this window opened it, and the window no longer shows it."});
      EXPECT_FALSE(crops->Dc_Simple_Crop->HasRecordset());
      EXPECT_EQ(crops->Dg_Simple_Crop->model()->rowCount(), 0);
      EXPECT_FALSE(crops->cmdAddRecSimple->isEnabled());
    } else {
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{Replaced("crop", cdb)});
      ASSERT_TRUE(crops->Dc_Simple_Crop->HasRecordset());
      EXPECT_EQ(crops->Dc_Simple_Crop->Recordset().RecordCount(), 2);
    }
    FrameOf(crops)->close();
    Flush();
  }
}

}  // namespace
}  // namespace kelvo::test
