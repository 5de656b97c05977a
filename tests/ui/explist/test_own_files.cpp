// The program's own files (its templates, Temp.Xdb, the crop library) are
// never taken for a user's file, whatever name reaches them: a symbolic link,
// a second (hard) link of the file, or a link to the program folder. The
// open-file window does not open them, the experiment list does not import
// or copy into them, the packaging window does not replace them; each says
// so before any question, naming where a link leads, and the file keeps its
// bytes. A user's own files open and are packaged as before.
#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>

#include "ExpListFixture.h"
#include "foundation/RecentFiles.h"
#include "foundation/TextFile.h"
#include "support/OwnFileWays.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"
#include "ui/common/WindowUtil.h"
#include "ui/shell/FileLists.h"
#include "ui/shell/frmOpenFile.h"
#include "ui/shell/frmPackage.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;
using ui::Answer;

class OwnFiles : public ExpListTest {
 protected:
  std::string user = dir / "user";

  void SetUp() override {
    ExpListTest::SetUp();
    fs::copy_file(prog + "/Template.Xdb", prog + "/Temp.Xdb");
    fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/crops.cdb", prog + "/crops.cdb");
    fs::create_directories(user);
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }

  // The ways a name in the user's folder reaches the program's file `own`
  // (support/OwnFileWays.h).
  using Way = OwnFileWay;
  std::vector<Way> WaysTo(const std::string& own, const std::string& ext) const {
    return OwnFileWays(prog, user, own, ext);
  }
  std::string LinkWords(const std::string& path, const std::string& own) const {
    return OwnFileLinkWords(prog, path, own);
  }

  // File > Open..., chosen in the menu.
  frmOpenFile* OpenFileWindow() {
    ChooseMenuEntry(main->mnuFileOpen);
    Flush();
    frmOpenFile* open = main->OpenFileWindow();
    EXPECT_NE(open, nullptr);
    return open;
  }
  // Picks the file in the Existing tab's lists and clicks Open.
  void OpenExisting(frmOpenFile* open, const std::string& path) {
    ClickTab(open->SSTab1, 0);
    open->Dir1->SetPath(QString::fromStdString(fs::path(path).parent_path().string()));
    Flush();
    const auto items = open->File1->findItems(
        QString::fromStdString(fs::path(path).filename().string()), Qt::MatchFixedString);
    ASSERT_EQ(items.size(), 1) << path;
    open->File1->setCurrentItem(items[0]);
    ui.messages.clear();
    Click(open->cmdOpenFile[0], Qt::LeftButton);
    Flush();
  }
  // Picks the only path of the Recent tab's list and clicks Open.
  void OpenRecent(frmOpenFile* open) {
    ClickTab(open->SSTab1, 1);
    ASSERT_EQ(open->ListRecent->count(), 1);
    open->ListRecent->setCurrentRow(0);
    ui.messages.clear();
    Click(open->cmdOpenFile[3], Qt::LeftButton);
    Flush();
  }
};

// The Open File window, from either tab, and the File menu's recent entry:
// the program's template through each way, and Temp.Xdb by its own name, are
// refused (the window stays, no list opens); a refused entry of the recent
// list is taken off it, in KELVO.LST, the Recent tab and the File menu. A
// user's file that has two names of its own opens.
TEST_F(OwnFiles, TheOpenFileWindowDoesNotOpenThem) {
  const std::string templateBytes = Bytes(prog + "/Template.Xdb");
  struct Case {
    std::string path;
    std::string words;  // the refusal, before its ending
  };
  std::vector<Case> cases;
  for (const Way& way : WaysTo("Template.Xdb", ".Xdb")) {
    way.make();
    cases.push_back({way.path, LinkWords(way.path, "Template.Xdb")});
  }
  cases.push_back(
      {prog + "/Temp.Xdb", "The file '" + prog + "/Temp.Xdb' is one of Kelvo's own files"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WriteListFile(prog + "/KELVO.LST", {c.path});
    for (const bool recent : {false, true}) {
      SCOPED_TRACE(recent ? "Recent" : "Existing");
      frmOpenFile* open = OpenFileWindow();
      ASSERT_NE(open, nullptr);
      if (recent)
        OpenRecent(open);
      else
        OpenExisting(open, c.path);
      EXPECT_EQ(MessageTexts(),
                std::vector<std::string>{c.words + " and cannot be opened." +
                                         (recent ? "" : "  Please select another file.")});
      EXPECT_EQ(main->OpenFileWindow(), open) << "the window closed";
      EXPECT_TRUE(frmListExp::OpenWindows().empty()) << "a list opened";
      EXPECT_EQ(ReadRecentFiles(),
                recent ? std::vector<std::string>{} : std::vector<std::string>{c.path});
      EXPECT_EQ(open->ListRecent->count(), recent ? 0 : 1);
      for (frmListExp* list : frmListExp::OpenWindows()) FrameOf(list)->close();
      if (main->OpenFileWindow()) Click(open->cmdOpenFile[recent ? 4 : 1], Qt::LeftButton);  // Cancel
      Flush();
    }
    // The File menu's entry of it.
    WriteListFile(prog + "/KELVO.LST", {c.path});
    main->MDI_SetFileList();
    ASSERT_TRUE(main->mnuFileOpenHist[0]->isVisible());
    ui.messages.clear();
    ChooseMenuEntry(main->mnuFileOpenHist[0]);
    Flush();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.words + " and cannot be opened."});
    EXPECT_TRUE(frmListExp::OpenWindows().empty()) << "a list opened";
    EXPECT_TRUE(ReadRecentFiles().empty());
    EXPECT_FALSE(main->mnuFileOpenHist[0]->isVisible());
  }
  EXPECT_TRUE(Bytes(prog + "/Template.Xdb") == templateBytes);

  // A user's file with a second name of its own opens, and enters the list.
  const std::string mine = NewXdb("user/Two.Xdb");
  fs::create_hard_link(mine, user + "/Also.Xdb");
  frmOpenFile* open = OpenFileWindow();
  ASSERT_NE(open, nullptr);
  OpenExisting(open, mine);
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  ASSERT_EQ(frmListExp::OpenWindows().size(), 1u);
  EXPECT_EQ(frmListExp::OpenWindows()[0]->lblXdbFile(), mine);
  EXPECT_EQ(ReadRecentFiles().front(), mine);
}

// A list shows a user's file whose name, since, leads to the program's
// template (each way): Copy..., Import... and Delete refuse to write into it
// before their first question, Open and Run refuse to read its experiments
// from it, the list keeps its experiments, and the template keeps its
// bytes.
TEST_F(OwnFiles, TheListDoesNotImportCopyDeleteOpenOrRunInThem) {
  const std::string templateBytes = Bytes(prog + "/Template.Xdb");
  const std::string snx = std::string(KELVO_FIXTURES_DIR) + "/dssat/UFGA8201.MZX";
  for (const Way& way : WaysTo("Template.Xdb", ".Xdb")) {
    SCOPED_TRACE(way.what);
    const std::string& path = way.path;
    // The user's file at that name, shown in a list.
    fs::create_directories(fs::path(path).parent_path());
    fs::copy_file(prog + "/Template.Xdb", path);
    AddExperiment(path, 20010101000000.0, "Maize");
    frmListExp* list = OpenList(path);
    ASSERT_NE(list, nullptr);
    // The name now leads to the template.
    fs::remove_all(way.link);
    way.make();
    const std::vector<std::string> refusal{LinkWords(path, "Template.Xdb") +
                                           " and cannot be changed."};

    ASSERT_GE(list->ListExp->count(), 1);
    Click(list->ListExp->viewport(), Qt::LeftButton, {},
          list->ListExp->visualItemRect(list->ListExp->item(0)).center());
    ASSERT_TRUE(list->cmdCopy->isEnabled());
    ui.messages.clear();
    ui.answers = {Answer::Yes};
    Click(list->cmdCopy, Qt::LeftButton);
    Flush();
    EXPECT_EQ(MessageTexts(), refusal) << "Copy...";

    ui.messages.clear();
    ui.fileDialogs.clear();
    ui.openFiles = {snx};
    ui.answers = {Answer::Yes};
    Click(list->cmdImport, Qt::LeftButton);
    Flush();
    EXPECT_EQ(MessageTexts(), refusal) << "Import...";
    EXPECT_TRUE(ui.fileDialogs.empty()) << "Import... asked for a file first";

    ASSERT_TRUE(list->cmdDeleteExp->isEnabled());
    ui.messages.clear();
    ui.answers = {Answer::Yes};
    Click(list->cmdDeleteExp, Qt::LeftButton);
    Flush();
    EXPECT_EQ(MessageTexts(), refusal) << "Delete";
    EXPECT_EQ(list->ListExp->count(), 1) << "the list emptied";

    // Open and Run read the experiment from the file: they say it leads to
    // the template, as Delete does, before they open an editor.
    for (QPushButton* button : {list->cmdOpenExp, list->cmdRun}) {
      ui.messages.clear();
      Click(button, Qt::LeftButton);
      Flush();
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{LinkWords(path, "Template.Xdb") +
                                                         " and cannot be opened."})
          << button->objectName().toStdString();
    }
    EXPECT_TRUE(Bytes(prog + "/Template.Xdb") == templateBytes) << "the template was written";

    FrameOf(list)->close();
    Flush();
    ui.openFiles.clear();
    ui.answers.clear();
  }
}

// The packaging window: a package named after the crop library or Temp.Xdb
// in the program folder, and one whose file is a name of them in the user's
// folder (each way), is refused before its question, and the program's
// files keep their bytes; a package of the user's own name is made.
TEST_F(OwnFiles, ThePackageWindowDoesNotReplaceThem) {
  const std::string xdb = NewXdb("A.Xdb");
  AddExperiment(xdb, 20010101000000.0, "Maize");
  frmListExp* list = OpenList(xdb);
  ASSERT_NE(list, nullptr);
  Click(list->ListExp->viewport(), Qt::LeftButton, {},
        list->ListExp->visualItemRect(list->ListExp->item(0)).center());
  Click(list->cmdPackageExp, Qt::LeftButton);
  Flush();
  frmPackage* p = frmPackage::Instance();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->ListExp->count(), 1);

  const std::string cropsBytes = Bytes(prog + "/crops.cdb");
  const std::string tempBytes = Bytes(prog + "/Temp.Xdb");
  struct Case {
    std::string folder, base;
    std::string words;  // the refusal, before its ending
  };
  const Way symlink = WaysTo("crops.cdb", ".Cdb")[0];
  const Way second = WaysTo("Temp.Xdb", ".Xdb")[1];
  const Way linked = WaysTo("crops.cdb", ".Cdb")[2];
  for (const Way& way : {symlink, second, linked}) way.make();
  const Case cases[] = {
      // Named as the file is spelled, not as the package would name it.
      {prog, "crops", "The file '" + prog + "/crops.cdb' is one of Kelvo's own files"},
      {prog, "Temp", "The file '" + prog + "/Temp.Xdb' is one of Kelvo's own files"},
      {user, "Mine", LinkWords(symlink.path, "crops.cdb")},
      {user, "Second", LinkWords(second.path, "Temp.Xdb")},
      {user + "/linked", "crops", LinkWords(user + "/linked/crops.Cdb", "crops.cdb")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base + " in " + c.folder);
    p->SetDir1Path(c.folder);
    PackageAs(p, QString::fromStdString(c.base));
    Flush();
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{c.words +
                                       " and cannot be replaced by the package.  Choose another "
                                       "base name or folder."});
    EXPECT_TRUE(Bytes(prog + "/crops.cdb") == cropsBytes) << "crops.cdb was replaced";
    EXPECT_TRUE(Bytes(prog + "/Temp.Xdb") == tempBytes) << "Temp.Xdb was replaced";
  }

  // The user's own name beside those links.
  p->SetDir1Path(user);
  PackageAs(p, "Own");
  Flush();
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages[0].text, "Files will be packaged as 'Own' in directory '" + user +
                                     "'.  Do you want to continue?");
  EXPECT_EQ(Count(user + "/Own.Xdb", "SELECT COUNT(*) FROM [Experiments]"), 1);
}

}  // namespace
}  // namespace kelvo::test
