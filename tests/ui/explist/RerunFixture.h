// The main window with the run status, results, editor and experiment list
// windows connected as the program connects them, and experiment files whose
// experiments run: the fixture of the tests that run experiments from the
// experiment list, offscreen and under an X server.
#pragma once

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/crop/RunFixture.h"
#include "model/crop/RunExperiment.h"
#include "platform/db/Connection.h"
#include "support/PersonInput.h"
#include "support/ShellFixture.h"
#include "ui/common/MainFrame.h"
#include "ui/experiment/frmExp.h"
#include "ui/shell/frmListExp.h"
#include "ui/status/FrmStatus.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {

// The fixture's maize component in the experiment id, named title; the
// component's id is 1000 more than the experiment's offset from the fixture's.
inline void AddMaize(crop::test::RunFiles& f, double id, const char* title) {
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [Title] = ? WHERE [ExpID] = ?",
         {db::Value(title), db::Value(id)});
  f.AddMaize(id, id - f.ExpID + 1000.0);
}

class RerunTest : public ShellTest {
 protected:
  // The main window with the run status, results and editor windows
  // connected as the program connects them, over the program folder's
  // dictionary and settings files.
  void OpenMainWithRunWindows() {
    for (const char* name : {"Kelvo.Ddb", "Kelvo.Udb"})
      std::filesystem::copy_file(std::string(KELVO_SCHEMA_DIR) + "/" + name, prog + "/" + name);
    InstallRunStatusWindow();
    Main();
    InstallResultsWindow();
    InstallExperimentEditor();
  }
  // OpenMainWithRunWindows with the experiment list connected too, the main
  // window active (as the user has it).
  void OpenActiveMainWithBatchWindows() {
    OpenMainWithRunWindows();
    InstallExperimentList();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }
  void EndRunWindows() {
    crop::SetUnloadResultsWindowHandler(nullptr);
    StatusHooks().openResults = nullptr;
    ExpListHooks() = {};
  }

  // Three maize experiments "First", "Second" and "Third" of the fixture's
  // files over 2001, output every 7 days; their ids.
  static std::vector<double> ThreeExperiments(crop::test::RunFiles& f) {
    return MaizeExperiments(f, {"First", "Second", "Third"});
  }
  // `count` maize experiments as MaizeExperiments makes them, "Maize 1" to
  // "Maize <count>"; their ids.
  static std::vector<double> NumberedExperiments(crop::test::RunFiles& f, int count) {
    std::vector<std::string> titles;
    for (int k = 1; k <= count; ++k) titles.push_back("Maize " + std::to_string(k));
    return MaizeExperiments(f, titles);
  }
  // The user selects every experiment of the list (a click on the first,
  // Ctrl+A) and clicks Run; the boxes are the caller's to answer.
  static void RunAll(frmListExp* list) {
    QListWidget* rows = list->ListExp;
    Click(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(0)).center());
    KeyClick(rows, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(rows->selectedItems().size(), rows->count());
    Click(list->cmdRun);
    Flush();
  }
  // A maize experiment of the fixture's files over 2001, output every 7
  // days, for each title, under ids one apart; their ids.
  static std::vector<double> MaizeExperiments(crop::test::RunFiles& f,
                                              const std::vector<std::string>& titles) {
    f.AddWeather(2001, 2001);
    f.AddExperiment(2001, 1, 1, 7);
    std::vector<double> ids;
    for (std::size_t k = 0; k < titles.size(); ++k) {
      ids.push_back(f.ExpID + static_cast<double>(k));
      if (k > 0)
        f.Exec(f.Xdb,
               "INSERT INTO [Experiments] ([ExpID], [Title], [NYrs], [SYear], [SDOY], [Frop],"
               " [SoilID], [StationID], [ISwWat], [ISwNit], [ISwPho]) SELECT ?, ?, [NYrs], [SYear],"
               " [SDOY], [Frop], [SoilID], [StationID], [ISwWat], [ISwNit], [ISwPho]"
               " FROM [Experiments] WHERE [ExpID] = ?",
               {db::Value(ids[k]), db::Value(titles[k]), db::Value(ids[0])});
      AddMaize(f, ids[k], titles[k].c_str());
    }
    return ids;
  }
  // A batch whose check waits on a box, and a window beside it that the
  // user closes meanwhile: the three experiments, the second naming a
  // weather station no file holds (its check says so in a box), the help
  // window open and its list with the three rows selected.
  struct BatchWithABox {
    std::vector<double> ids;
    QMdiSubWindow* help = nullptr;       // the help window's frame
    QPushButton* helpClose = nullptr;    // its close button
    frmListExp* list = nullptr;
  };
  BatchWithABox HelpBesideABatchWithABox(crop::test::RunFiles& f) {
    BatchWithABox b;
    WriteFile(prog + "/KELVO.rtf", "{\\rtf1 Help of Kelvo.\\par}");
    b.ids = ThreeExperiments(f);
    f.Exec(f.Xdb, "UPDATE [Experiments] SET [StationID] = 'NOWHERE' WHERE [ExpID] = ?",
           {db::Value(b.ids[1])});
    main->StartHelpProgram();
    b.help = main->FindChild("Help");
    EXPECT_NE(b.help, nullptr);
    if (b.help) b.helpClose = b.help->widget()->findChild<QPushButton*>("CmdClose");
    EXPECT_NE(b.helpClose, nullptr);
    b.list = ListWithAllSelected(f);
    EXPECT_NE(b.list, nullptr);
    return b;
  }

  // The batch of HelpBesideABatchWithABox has ended: its box was shown (the
  // second of the boxes `shown`, the run question first) and its two other
  // experiments ran; the help window, whose close was clicked during the
  // batch, stayed to its end (`closedDuring`: it went meanwhile; `atTheEnd`:
  // it was there as the key that started the batch returned) and closes
  // once events run again.
  void ExpectTheCloseWaitedForTheBatch(crop::test::RunFiles& f, const BatchWithABox& b,
                                       const std::vector<std::string>& shown, bool closedDuring,
                                       bool atTheEnd, const QPointer<QWidget>& help) {
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].find("NOWHERE"), std::string::npos) << shown[1];
    EXPECT_FALSE(closedDuring) << "the close was carried out before the batch's end";
    EXPECT_EQ(Days(f, b.ids[0]), 53);
    EXPECT_EQ(Days(f, b.ids[2]), 53);
    EXPECT_TRUE(atTheEnd) << "the help window was gone as the batch ended";
    Flush();
    Flush();
    EXPECT_TRUE(!help || !help->isVisible()) << "the close clicked was not carried out";
  }

  static void RunOne(crop::test::RunFiles& f, double id) {
    db::Connection conn(f.Xdb);
    db::Recordset row(conn, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {db::Value(id)});
    crop::RunExperiment(row, f.Xdb, f.Wdb, f.Sdb, f.Cdb, f.Rdb, id);
  }
  static long Days(crop::test::RunFiles& f, double id) {
    return f.Count("SELECT COUNT(*) FROM [Results] WHERE [ExpID] = " + IdText(id));
  }
  static std::string IdText(double id) { return std::to_string(static_cast<long long>(id)); }
  static std::string LayerRows(crop::test::RunFiles& f, double id) {
    std::string text;
    db::Connection conn(f.Rdb, db::Connection::Mode::ReadOnly);
    db::Recordset rs(conn, "SELECT * FROM [Results_Layer] WHERE [ExpID] = ? ORDER BY [dbnum]",
                     {db::Value(id)});
    for (; !rs.Eof(); rs.MoveNext())
      for (int c = 1; c < rs.FieldCount(); ++c) text += rs.GetValue(c).ToText() + "|";
    return text;
  }
  static std::vector<std::string> Lines(const QAbstractItemView* list) {
    std::vector<std::string> lines;
    const QAbstractItemModel* rows = list->model();
    for (int i = 0; i < rows->rowCount(); ++i)
      lines.push_back(rows->index(i, 0).data().toString().toStdString());
    return lines;
  }
  static void Select(frmListExp* list, int row) {
    QListWidget* rows = list->ListExp;
    Click(rows->viewport(), Qt::LeftButton, {},
          rows->visualItemRect(rows->item(row)).center());
  }
  // The editor of the list's row `row` (the experiment `id`), opened by the
  // list's Open after a click on the row; nullptr when none opened.
  static frmExp* OpenFromList(frmListExp* list, int row, crop::test::RunFiles& f, double id) {
    Select(list, row);
    Click(list->cmdOpenExp, Qt::LeftButton);
    Flush();
    return qobject_cast<frmExp*>(ExpListHooks().findEditor(f.Xdb, IdText(id)));
  }
  // The list window of the file, opened as the program opens the file;
  // nullptr when none opened.
  frmListExp* ListOf(crop::test::RunFiles& f) {
    bool ok = false;
    WindowCaller caller(main.get());
    OpenDataFile(&caller, f.Xdb, ok);
    EXPECT_TRUE(ok);
    frmListExp* list = nullptr;
    for (frmListExp* w : frmListExp::OpenWindows())
      if (w->lblXdbFile() == f.Xdb) list = w;
    return list;
  }
  // The file's list window with its three rows selected by the mouse.
  frmListExp* ListWithAllSelected(crop::test::RunFiles& f) {
    frmListExp* list = ListOf(f);
    if (!list || list->ListExp->count() != 3) return nullptr;
    QListWidget* rows = list->ListExp;
    Select(list, 0);
    Click(rows->viewport(), Qt::LeftButton, Qt::ShiftModifier,
          rows->visualItemRect(rows->item(2)).center());
    return rows->selectedItems().size() == 3 ? list : nullptr;
  }
};

}  // namespace kelvo::test
