// An experiment file made from the template with one experiment of two
// rotation components (the first with a planting, irrigation and rows in the
// tables without a grid), its soil, weather and crop files, the data
// dictionary in the program folder, stubs for the run and the results
// window, and the editor opened on it.
#pragma once

#include "foundation/DataFileFixture.h"

#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "foundation/Util.h"
#include "ui/experiment/ExpLogic.h"
#include "ui/experiment/frmExp.h"

#include <QApplication>
#include <QPointer>

namespace kelvo::test {

// Gives each editor test fresh data files and replaces the editor's outside actions with recording
// stubs. SetUp fills the files and installs the hooks, a test then calls Open and works on w, and
// the counters and argument strings show what the editor asked for. The hooks and run flags are
// global and the stubs capture the fixture, so TearDown has to clear them before the fixture goes
// away.
inline constexpr double kExpId = 20010101120000;
inline constexpr double kRc1 = 20010101120001;
inline constexpr double kRc2 = 20010101120002;

class ExpEditorTest : public DataFileTest {
 protected:
  std::string xdb;
  // Turns null by itself when the window is destroyed, so TearDown does not delete a window that
  // is already gone.
  QPointer<frmExp> w;
  // Starts above the three fixed ids, so a new id cannot collide with them; as whole numbers below
  // 2^53 they are all exact in a double.
  double nextId = 20020101000000;
  bool idFails = false;
  int runs = 0;
  std::string runFiles;  // "xdb|wdb|sdb|cdb|rdb|id"
  int resultsOpened = 0;
  std::string resultsArgs;

  void SetUp() override {
    DataFileTest::SetUp();
    for (const char* name : {"Kelvo.Ddb", "Kelvo.Gdb"})
      std::filesystem::copy_file(std::string(KELVO_SCHEMA_DIR) + "/" + name, prog + "/" + name);
    xdb = NewFile("exp.Xdb");
    Exec(xdb,
         "INSERT INTO [Experiments] ([ExpID],[Title],[SoilID],[StationID],[SYear],[SDOY],[NYrs],"
         "[Frop],[ISwPho],[ISwNit],[ISwWat]) VALUES (?,'Maize','IB001','UFGA',1992,1,2,1,'Y','Y','Y')",
         {kExpId});
    Exec(xdb,
         "INSERT INTO [Rotation_Components] ([ExpID],[RcID],[OrderNum],[Title],[IPltI],[IIrrI],"
         "[IFerI],[IResI],[ITilI],[IHarI]) VALUES "
         "(?1,?2,1,'First','R','R','N','N','N','M'), (?1,?3,2,'Second','N','N','N','N','N','M')",
         {kExpId, kRc1, kRc2});
    Exec(xdb, "INSERT INTO [Mgt_Planting] ([ExpID],[RcID],[CropMod],[SpeciesID]) VALUES (?,?,'S','MZ')",
         {kExpId, kRc1});
    // Two rows for the first component and one for the second, so a count shows whether an action
    // touched the right component.
    Exec(xdb, "INSERT INTO [Mgt_Irrigation_App] ([ExpID],[RcID],[Amt]) VALUES (?1,?2,10),(?1,?2,20),(?1,?3,30)",
         {kExpId, kRc1, kRc2});
    // The remaining tables get one row per component; the two skipped here already have their own
    // rows.
    for (const std::string table : kComponentTables) {
      if (table == "Mgt_Planting" || table == "Mgt_Irrigation_App") continue;
      Exec(xdb, "INSERT INTO [" + table + "] ([ExpID],[RcID]) VALUES (?1,?2),(?1,?3)",
           {kExpId, kRc1, kRc2});
    }
    Exec(xdb, "INSERT INTO [Mgt_InitialCond] ([ExpID]) VALUES (?)", {kExpId});
    // Inserted as 30 before 10, so insertion order differs from ascending order.
    Exec(xdb, "INSERT INTO [Mgt_InitialCond_Lay] ([ExpID],[DLayrI]) VALUES (?1,30),(?1,10)", {kExpId});
    Exec(NewFile("soil.Sdb"), "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('IB001')");
    Exec(NewFile("weather.Wdb"), "INSERT INTO [Stations] ([StationID]) VALUES ('UFGA')");
    Exec(NewFile("crop.Cdb"), "INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('MZ')");
    MainFileList().Path = dir.path.string();
    ExpHooks() = {};
    // On failure neither id nor nextId changes, so the next successful call still gets the id that
    // was due.
    ExpHooks().newId = [this](double& id) {
      if (idFails) return false;
      id = nextId++;
      return true;
    };
    ExpHooks().runExperiment = [this](const db::Recordset& exp, const std::string& x,
                                      const std::string& wdb, const std::string& sdb,
                                      const std::string& cdb, const std::string& rdb, double id) {
      ++runs;
      // The experiment's title follows the id as a seventh part; each run overwrites the text of
      // the one before.
      runFiles = x + "|" + wdb + "|" + sdb + "|" + cdb + "|" + rdb + "|" + IdText(id) + "|" +
                 exp.GetValue("Title").AsText();
    };
    ExpHooks().openResults = [this](const std::string& rdb, const std::string& x, double id,
                                    const std::string& title, bool& shown) {
      ++resultsOpened;
      resultsArgs = rdb + "|" + x + "|" + IdText(id) + "|" + title;
      shown = true;
    };
  }

  void TearDown() override {
    if (w) {
      w->close();
      delete w.data();
    }
    // Lets events left by the closed window run while the hooks are still in place.
    QApplication::processEvents();
    ExpHooks() = {};
    CloseStatusWindow();
    StatusHooks() = {};
    // These globals outlive the test, and a cancelled or failed run would otherwise carry over
    // into the next one.
    RunInProgress = CancelRequested = FatalErrorOccurred = false;
    DataFileTest::TearDown();
  }

  frmExp* Open() {
    w = OpenExpEditor(xdb, kExpId, "Maize");
    return w;
  }
  double Rows(const std::string& table, double rc) {
    return Count(xdb, "SELECT COUNT(*) FROM [" + table + "] WHERE [ExpID] = ? AND [RcID] = ?",
                 {kExpId, rc});
  }
  double Rows(const std::string& table) {
    return Count(xdb, "SELECT COUNT(*) FROM [" + table + "]");
  }
  // Gives -1 when the grid has no recordset, which keeps that case apart from an empty one with 0
  // rows.
  long GridRows(const QString& table) {
    auto* dc = w->Grid(table).dc;
    return dc->HasRecordset() ? dc->Recordset().RecordCount() : -1;
  }
  // A base-level validation after clearing the messages; its result.
  bool ValidateBase() {
    ui.messages.clear();
    std::string wdb, sdb, cdb;
    // Starts as true, so a false can only come from ValidateExp; the file names it fills are
    // dropped.
    bool result = true;
    w->ValidateExp(0, wdb, sdb, cdb, result);
    return result;
  }
  std::string LastMessage() const { return ui.messages.empty() ? "" : ui.messages.back().text; }
};

}  // namespace kelvo::test
