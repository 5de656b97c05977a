// A program folder with fresh copies of the generated databases, a scripted
// user interface, the main window with the experiment list installed, stub
// windows for the experiment editor and the results window, and helpers that
// make experiment files with rows.
#pragma once

#include "support/ShellFixture.h"

#include <QTest>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/qt/QtUi.h"
#include "support/Files.h"
#include "support/PersonInput.h"
#include "ui/shell/frmListExp.h"
#include "ui/shell/frmPackage.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {

// What the stub editor and results windows saw.
struct StubLog {
  std::vector<std::string> loaded;  // "xdb|rdb|id" of each editor load
  std::vector<std::string> runs;    // id text of each run, in order
  std::vector<std::string> steps;   // "check <id>" and "run <id>", in order
  std::vector<std::string> refuse;  // id texts whose checks refuse the run
  std::vector<std::string> resultsIds;  // transfer ids when results were added
  std::string resultsXdb;
};

class ExpListTest : public ShellTest {
 protected:
  StubLog log;

  void SetUp() override {
    ShellTest::SetUp();
    std::filesystem::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Kelvo.Ddb", prog + "/Kelvo.Ddb");
    InstallExperimentListWindow();
    Main();
    InstallStubs();
  }
  void TearDown() override {
    main.reset();
    ExpListHooks() = {};
    Flush();
    ShellTest::TearDown();
  }

  // Stub editor: a plain window that records its loads and runs.
  void InstallStubs() {
    ExperimentListHooks& hooks = ExpListHooks();
    hooks.findEditor = [this](const std::string& xdb, const std::string& id) -> QWidget* {
      QMdiSubWindow* sub = main->FindChild(id);
      return sub && sub->widget()->property("xdb").toString().toStdString() == xdb ? sub->widget()
                                                                                  : nullptr;
    };
    hooks.openEditor = [this](const std::string& xdb, const std::string& id,
                              const std::string& title, bool) -> QWidget* {
      auto* w = new QWidget();
      w->setWindowTitle(QString::fromStdString("Experiment: " + title));
      qt::SetTag(w, QString::fromStdString(id));
      w->setProperty("xdb", QString::fromStdString(xdb));
      main->AddChild(w)->show();
      log.loaded.push_back(xdb + "|" + ResultsFileOf(xdb) + "|" + id);
      return w;
    };
    hooks.runEditor = [this](QWidget* w) {
      log.runs.push_back(qt::TagOf(w).toStdString());
      log.steps.push_back("run " + log.runs.back());
    };
    hooks.runCheckedEditor = [this](QWidget* w, std::string&) {
      log.runs.push_back(qt::TagOf(w).toStdString());
      log.steps.push_back("run " + log.runs.back());
      return true;
    };
    hooks.checkEditor = [this](QWidget* w, std::string&) {
      const std::string id = qt::TagOf(w).toStdString();
      log.steps.push_back("check " + id);
      return std::find(log.refuse.begin(), log.refuse.end(), id) == log.refuse.end();
    };
    hooks.editorXdbFile = [](QWidget* w) { return w->property("xdb").toString().toStdString(); };
    hooks.showRunExperiments = [this](QWidget*) {
      log.resultsIds = main->ListExpID;
      log.resultsXdb = main->lblXdbFile;
    };
    RegisterUtilityWindow("Results", []() {
      auto* w = new QWidget();
      w->setWindowTitle("Results");
      return w;
    });
  }

  // A new experiment file (with its results file) from the templates.
  std::string NewXdb(const std::string& name) {
    namespace fs = std::filesystem;
    const std::string path = dir / name;
    fs::create_directories(fs::path(path).parent_path());
    fs::copy_file(prog + "/Template.Xdb", path);
    fs::copy_file(prog + "/Template.Rdb", ResultsFileOf(path));
    return path;
  }
  std::string NewFile(const std::string& name) {
    namespace fs = std::filesystem;
    const std::string path = dir / name;
    fs::create_directories(fs::path(path).parent_path());
    fs::copy_file(prog + "/Template" + name.substr(name.size() - 4), path);
    return path;
  }

  static void Exec(const std::string& path, const std::string& sql,
                   const std::vector<db::Value>& params = {}) {
    db::Connection conn(path);
    conn.Execute(sql, params);
  }
  static std::string Text(const std::string& path, const std::string& sql,
                          const std::vector<db::Value>& params = {}) {
    db::Connection conn(path, db::Connection::Mode::ReadOnly);
    return conn.QueryValue(sql, params).ToText();
  }

  // An experiment with a rotation component and a planting row.
  // The ids of the two experiments of TwoExperimentsWithTheirFiles.
  static constexpr double kTwoIds[] = {20010101000000.0, 20010101000001.0};
  // An experiment file of two experiments, "E0" and "E1" (kTwoIds), on soil
  // IB001 and station UFGA with an output every day, water only, beside the
  // soil ("soil.Sdb"), weather and crop files that hold them. Gives the
  // experiment file.
  std::string TwoExperimentsWithTheirFiles(const std::string& name) {
    const std::string xdb = NewXdb(name);
    Exec(NewFile("soil.Sdb"), "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('IB001')");
    Exec(NewFile("weather.Wdb"), "INSERT INTO [Stations] ([StationID]) VALUES ('UFGA')");
    Exec(NewFile("crop.Cdb"), "INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('MZ')");
    AddExperiment(xdb, kTwoIds[0], "E0", "IB001", "UFGA");
    AddExperiment(xdb, kTwoIds[1], "E1", "IB001", "UFGA");
    Exec(xdb,
         "UPDATE [Experiments] SET [Frop] = 1, [ISwWat] = 'Y', [ISwNit] = 'N', [ISwPho] = 'N'");
    return xdb;
  }
  static void AddExperiment(const std::string& xdb, double id, const std::string& title,
                            const std::string& soil = "", const std::string& station = "") {
    db::Connection conn(xdb);
    conn.Execute(
        "INSERT INTO [Experiments] ([ExpID],[Title],[SoilID],[StationID],[SYear],[SDOY],[NYrs]) "
        "VALUES (?,?,?,?,2001,1,1)",
        {id, title, soil.empty() ? db::Value() : db::Value(soil),
         station.empty() ? db::Value() : db::Value(station)});
    conn.Execute("INSERT INTO [Rotation_Components] ([ExpID],[RcID]) VALUES (?,1)", {id});
    conn.Execute(
        "INSERT INTO [Mgt_Planting] ([ExpID],[RcID],[CropMod],[SpeciesID]) VALUES (?,1,'S','MZ')",
        {id});
  }

  // Opens the file in a list window through the data-file operations.
  frmListExp* OpenList(const std::string& xdb) {
    bool ok = false;
    WindowCaller caller(main.get());
    OpenDataFile(&caller, xdb, ok);
    EXPECT_TRUE(ok) << xdb;
    for (frmListExp* w : frmListExp::OpenWindows())
      if (w->lblXdbFile() == xdb) return w;
    return nullptr;
  }

  // The base name typed into the packaging window and its Package button
  // clicked, the messages cleared first and the question answered Yes.
  void PackageAs(frmPackage* p, const QString& base) {
    p->txtTitle->clear();
    KeyClicks(p->txtTitle, base);
    ui.messages.clear();
    ui.answers = {ui::Answer::Yes};
    Click(p->cmdPackage, Qt::LeftButton);
  }

  std::vector<std::string> Titles(frmListExp* w) const {
    std::vector<std::string> titles;
    for (int i = 0; i < w->ListExp->count(); ++i)
      titles.push_back(w->ListExp->item(i)->text().toStdString());
    return titles;
  }
  static void Select(frmListExp* w, std::vector<int> rows, int focus) {
    w->ListExp->clearSelection();
    w->ListExp->setCurrentRow(focus, QItemSelectionModel::NoUpdate);
    for (int r : rows) w->ListExp->item(r)->setSelected(true);
  }
};

}  // namespace kelvo::test
