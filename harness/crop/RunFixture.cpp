// Fixture files of a run for the run driver's tests.
#include "harness/crop/RunFixture.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "model/crop/RunExperiment.h"

namespace fs = std::filesystem;

namespace kelvo::crop::test {

namespace {

// The build's pristine databases: the program folder keeps a user's changed
// Kelvo.Gdb and crop library, so runs under test read the generated ones.
void CopyTemplate(const std::string& name, const std::string& to) {
  fs::copy_file(fs::path(KELVO_SCHEMA_DIR) / name, to, fs::copy_options::overwrite_existing);
}

}  // namespace

// The fixture starts with one soil, LOAM1, and one station, TEST, but no weather days and no
// experiment. AddWeather and AddExperiment have to fill those in before Run.
RunFiles::RunFiles(const std::string& name) {
  // The process id keeps runs of the same test by other checkouts apart.
  Folder = (fs::temp_directory_path() / ("kelvo_run_" + name + "_" + std::to_string(::getpid())))
               .string();
  // A folder kept from an earlier fixture of the same name and process id would bring its old rows
  // along, so it goes first.
  fs::remove_all(Folder);
  fs::create_directories(Folder);
  Xdb = Folder + "/exp.Xdb";
  Rdb = Folder + "/exp.Rdb";
  Sdb = Folder + "/soil.Sdb";
  Wdb = Folder + "/wth.Wdb";
  Cdb = Folder + "/crops.cdb";
  CopyTemplate("Template.Xdb", Xdb);
  CopyTemplate("Template.Rdb", Rdb);
  CopyTemplate("Template.Sdb", Sdb);
  CopyTemplate("Template.Wdb", Wdb);
  CopyTemplate("crops.cdb", Cdb);
  // Unlike the five files above, this database is not copied: the global path points at the
  // build's own file and stays set after the fixture is gone.
  SystemDbPath = std::string(KELVO_SCHEMA_DIR) + "/Kelvo.Gdb";
  // ErrorLines, HasErrorContaining and HarvestLineYield read the status window's whole lists, so
  // lines of an earlier run must not remain there.
  if (StatusWindowExists()) CloseStatusWindow();
  // The installed Ui is a member of this fixture and one slot serves the process, so only one
  // fixture should be alive at a time.
  ui::Install(&Ui);

  Exec(Sdb, "INSERT INTO [Soil_Base] ([SoilID], [PondMax]) VALUES ('LOAM1', 5)");
  // The five arrays run in parallel, one entry per soil layer. The loop's bound of 5 has to follow
  // their length, and AddInitialNitrogen repeats these depths.
  const double z[] = {10, 30, 60, 100, 150};
  const double shf[] = {1, 0.8, 0.5, 0.3, 0.1};
  const double bd[] = {1.35, 1.4, 1.45, 1.5, 1.5};
  const double oc[] = {1.5, 1.0, 0.6, 0.3, 0.2};
  const double totn[] = {0.15, 0.10, 0.06, 0.03, 0.02};
  for (int i = 0; i < 5; ++i) {
    Exec(Sdb,
         "INSERT INTO [Soil_Layers] ([SoilID], [Zlyr], [LL], [DUL], [SAT], [SHF], [SWCN], [BD],"
         " [OC], [Clay], [Silt], [TotN], [pH], [SBioDepF], [P_ActIno], [P_SloIno], [P_Labile],"
         " [CaCO]) VALUES ('LOAM1', ?, 0.12, 0.28, 0.42, ?, 1.5, ?, ?, 20, 40, ?, 6.5, 1, 20, 80,"
         " 30, 0)",
         {db::Value(z[i]), db::Value(shf[i]), db::Value(bd[i]), db::Value(oc[i]),
          db::Value(totn[i])});
  }
  Exec(Wdb,
       "INSERT INTO [Stations] ([StationID], [Station_Name], [Lat], [Long], [Elev], [tav], [amp])"
       " VALUES ('TEST', 'Test station', 40, -90, 200, 12, 10)");
  // Storm intensities are negative, near the -0.1 a new station gets: the
  // daily runoff share exp(SIValue x SWCN(1) - 0.3) then falls as the surface
  // conductivity rises. Positive values with this loam's 36 cm/day give a
  // share of 1, so every rain above PondMax (0.5 cm) would run off.
  for (int m = 1; m <= 12; ++m) {
    // The values run from -0.11 in January to -0.22 in December. At 36 cm/day the runoff share is
    // about exp(-4.26) = 0.014 in January and smaller still in December.
    Exec(Wdb,
         "INSERT INTO [Storm_Intensity] ([StationID], [Month], [SIValue]) VALUES ('TEST', ?, ?)",
         {db::Value(m), db::Value(-0.1 - 0.01 * m)});
  }
}

RunFiles::~RunFiles() {
  // Uninstalled before the member Ui is destroyed, so no pointer to a dead object stays behind.
  ui::Install(nullptr);
  std::error_code ec;
  // The error code form keeps a failed removal from throwing out of the destructor. The variable
  // counts as soon as it is set, even to an empty value.
  if (!std::getenv("KELVO_KEEP_RUN_FILES")) fs::remove_all(Folder, ec);
}

// Fills the years first to last, both included. skipDoy leaves a gap of one day in the first year
// only; a number that is no day of that year, such as 0, leaves none.
void RunFiles::AddWeather(int first, int last, int skipDoy) {
  db::Connection conn(Wdb);
  db::Transaction tx(conn);
  for (int year = first; year <= last; ++year) {
    // This leap year rule holds for the years 1901 to 2099.
    const int days = (year % 4 == 0) ? 366 : 365;
    for (int doy = 1; doy <= days; ++doy) {
      if (year == first && doy == skipDoy) continue;
      const double season = std::cos(2 * M_PI * (doy - 200) / 365.0);  // 1 in midsummer
      // The formulas use no random numbers, so every run sees the same weather. tmax stays within
      // 3 to 35, tmin lies 9 to 13 below it, and srad stays within 2 to 26.
      const double tmax = 19 + 13 * season + 3 * std::sin(doy * 1.7);
      const double tmin = tmax - 11 - 2 * std::cos(doy * 0.9);
      const double srad = 14 + 10 * season + 2 * std::sin(doy * 2.3);
      // Day 1 of 2001 gives (37 + 22011) % 29 = 8, hence 22 mm of rain. As 37 and 29 share no
      // factor, any 29 days in a row within a year hold 9 wet ones, of 2 to 22 mm; the year term
      // shifts the pattern.
      const int hash = (doy * 37 + year * 11) % 29;
      const double rain = hash < 9 ? 2 + hash * 2.5 : 0;  // [mm]
      conn.Execute(
          "INSERT INTO [Weather] ([StationID], [Year], [DOY], [SRAD], [TMAX], [TMIN], [RAIN])"
          " VALUES ('TEST', ?, ?, ?, ?, ?, ?)",
          {db::Value(year), db::Value(doy), db::Value(srad), db::Value(tmax), db::Value(tmin),
           db::Value(rain)});
    }
  }
  tx.Commit();
}

void RunFiles::AddExperiment(int SYear, int SDOY, int NYrs, int Frop, bool water, bool nitrogen,
                             bool phosphorus) {
  Exec(Xdb,
       "INSERT INTO [Experiments] ([ExpID], [Title], [NYrs], [SYear], [SDOY], [Frop], [SoilID],"
       " [StationID], [ISwWat], [ISwNit], [ISwPho]) VALUES (?, 'Rotation test', ?, ?, ?, ?,"
       " 'LOAM1', 'TEST', ?, ?, ?)",
       {db::Value(ExpID), db::Value(NYrs), db::Value(SYear), db::Value(SDOY), db::Value(Frop),
        db::Value(water ? "Y" : "N"), db::Value(nitrogen ? "Y" : "N"),
        db::Value(phosphorus ? "Y" : "N")});
  // Run goes straight to RunExperiment without the checks that set the model switches from the
  // row, so they are set here too. After several calls the last one's switches stand.
  WaterBalanceOn = water;
  NitrogenOn = nitrogen;
  PhosphorusOn = phosphorus;
}

// AddRotation already calls this; call it directly only beside AddMaize, or the layers are
// inserted a second time.
void RunFiles::AddInitialNitrogen() {
  Exec(Xdb,
       "INSERT INTO [Mgt_InitialCond_Lay] ([ExpID], [DLayrI], [INinorg]) VALUES (?, 10, 8),"
       " (?, 30, 8), (?, 60, 4), (?, 100, 2), (?, 150, 2)",
       {db::Value(ExpID), db::Value(ExpID), db::Value(ExpID), db::Value(ExpID), db::Value(ExpID)});
}

// The dates are fixed: maize from residue on day 105 of 2001 to harvest on day 290, then soybean
// from day 130 to day 300 of 2002. The experiment's start and length must cover them. Each
// management row finds its crop by RcID.
void RunFiles::AddRotation() {
  AddInitialNitrogen();
  const db::Value id(ExpID);
  Exec(Xdb,
       "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
       " [IIrrI], [IFerI], [IResI], [ITilI], [IHarI]) VALUES"
       " (?, 20260101120001, 1, 'Maize', 'R', 'R', 'R', 'R', 'R', 'R'),"
       " (?, 20260101120002, 2, 'Soybean', 'R', 'N', 'N', 'N', 'N', 'R')",
       {id, id});
  Exec(Xdb,
       "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID], [Year], [DOY],"
       " [PPop], [RowSpc], [SDepth]) VALUES (?, 20260101120001, 'S', 'MZ', 2001, 120, 8, 75, 5),"
       " (?, 20260101120002, 'S', 'SB', 2002, 130, 30, 50, 3)",
       {id, id});
  Exec(Xdb,
       "INSERT INTO [Mgt_Residue_App] ([ExpID], [RcID], [Year], [DOY], [ResCode], [Residue],"
       " [RInP], [DepRes], [ResC], [ResN], [ResP]) VALUES (?, 20260101120001, 2001, 105,"
       " 'RE001', 2000, 50, 10, 40, 0.8, 0.1)",
       {id});
  Exec(Xdb,
       "INSERT INTO [Mgt_Tillage_App] ([ExpID], [RcID], [Year], [DOY], [TImpl], [TDep])"
       " VALUES (?, 20260101120001, 2001, 110, 'TI001', 15)",
       {id});
  Exec(Xdb,
       "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [DFert],"
       " [ANFer], [APFer], [FInP], [ACrbFer]) VALUES (?, 20260101120001, 2001, 121, 'FE001', 5,"
       " 150, 40, 100, 0)",
       {id});
  Exec(Xdb,
       "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
       " VALUES (?, 20260101120001, 2001, 180, 'IR001', 30),"
       " (?, 20260101120001, 2001, 195, 'IR001', 25)",
       {id, id});
  Exec(Xdb,
       "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY], [HBPc], [HKnDnPc])"
       " VALUES (?, 20260101120001, 2001, 290, 50, 50), (?, 20260101120002, 2002, 300, 0, 30)",
       {id, id});
}

// datedIrrigation sets only the component's switch and adds no irrigation rows. AddDailyIrrigation
// can supply them, but it writes under the fixture's ExpID, so expId must then be the same.
void RunFiles::AddMaize(double expId, double rcId, bool datedIrrigation) {
  const db::Value id(expId), rc(rcId);
  Exec(Xdb,
       "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
       " [IIrrI], [IFerI], [IResI], [ITilI], [IHarI]) VALUES"
       " (?, ?, 1, 'Maize', 'R', ?, 'N', 'N', 'N', 'R')",
       {id, rc, db::Value(datedIrrigation ? "R" : "N")});
  Exec(Xdb,
       "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID], [Year], [DOY],"
       " [PPop], [RowSpc], [SDepth]) VALUES (?, ?, 'S', 'MZ', 2001, 120, 8, 75, 5)",
       {id, rc});
  Exec(Xdb,
       "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY], [HBPc], [HKnDnPc])"
       " VALUES (?, ?, 2001, 290, 50, 50)",
       {id, rc});
}

void RunFiles::AddDailyIrrigation(double rcId, int count, int fromYear) {
  // The recursion always yields its first row, i = 0, so the last condition is what makes a count
  // of 0 insert nothing. From 2001, i = 364 falls on day 365 of 2001 and i = 365 on day 1 of 2002;
  // day 366 is never used.
  Exec(Xdb,
       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1)"
       " INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
       " SELECT ?2, ?3, ?4 + i / 365, 1 + i % 365, 'IR001', 1 FROM n WHERE ?1 > 0",
       {db::Value(count), db::Value(ExpID), db::Value(rcId), db::Value(fromYear)});
}

// Each call opens its own connection, so a helper that makes several calls is not one transaction:
// if a later one fails, the earlier rows stay.
void RunFiles::Exec(const std::string& file, const std::string& sql,
                    const std::vector<db::Value>& params) {
  db::Connection conn(file);
  conn.Execute(sql, params);
}

crop::RunOutcome RunFiles::Run() {
  db::Connection conn(Xdb);
  db::Recordset row(conn, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {db::Value(ExpID)});
  return RunExperiment(row, Xdb, Wdb, Sdb, Cdb, Rdb, ExpID);
}

// Reads the results file. A null or non-numeric answer becomes 0, and a fraction is cut off;
// Number keeps it.
long RunFiles::Count(const std::string& sql) {
  db::Connection conn(Rdb);
  return static_cast<long>(conn.QueryValue(sql).ToNumber().value_or(0));
}

double RunFiles::Number(const std::string& sql) {
  db::Connection conn(Rdb);
  return conn.QueryValue(sql).ToNumber().value_or(0);
}

// Returns a copy, which stays valid when the status window is closed or written to again.
std::vector<std::string> ErrorLines() { return StatusWindow().ListError(); }

bool HasErrorContaining(const std::string& text) {
  for (const std::string& line : ErrorLines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Gives the yield of the first harvest line in the log, so in a rotation the first crop harvested;
// -1 when there is none.
double HarvestLineYield() {
  // "...:   Harvested Maize 2250.0 kg/ha": the number before the unit.
  for (const std::string& e : StatusWindow().ListEvents()) {
    const auto unit = e.rfind(" kg/ha");
    if (e.find(":   Harvested ") == std::string::npos || unit == std::string::npos) continue;
    // The backward search starts just before the unit and stops at the space ahead of the number.
    // std::stod then reads 2250.0 and ignores the unit after it.
    return std::stod(e.substr(e.rfind(' ', unit - 1) + 1));
  }
  return -1;
}

}  // namespace kelvo::crop::test
