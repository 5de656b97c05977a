// The management tests' databases and run records.
#include "MgtFixture.h"

#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "harness/soil/SoilFixtures.h"
#include "model/data/DataFixtures.h"
#include "model/data/EnvMod.h"

namespace kelvo::data::test {

// The member order in the header matters here: dir comes before the three connections, so the
// folder exists when OpenCopy writes into it, and rec comes after the records it is built from.
MgtFixture::MgtFixture()
    : xdb(OpenCopy(dir, "Template.Xdb")),
      gdb(OpenCopy(dir, "Kelvo.Gdb")),
      cdb(OpenCopy(dir, "Template.Cdb")),
      rec{Soil,    Params,  CropLetter, Simple,  Species, Phases,  Complex, NNut,
          PNut,    Env,     C,          N,       P,       CFluxes, NFluxes, PFluxes,
          FertInC, FertInN, FertInP,    ResInC,  ResInN,  ResInP} {
  // Starts with an empty log, so that Events and Warnings show just what this test causes.
  soil::test::ClearRunLog();
  auto state = soil::test::LoamState();
  Soil = state.Profile;
  C = state.C;
  N = state.N;
  P = state.P;
  Params = state.Params;
  // The flux records are sized by the profile's layer count, so this has to follow the assignment
  // of Soil.
  for (auto* f : {&CFluxes, &NFluxes, &PFluxes}) soil::SizeElementFluxes(*f, Soil.NL);
  InitEnvModRecord(Env);
  NitrogenOn = false;

  // The component refers to its experiment by ExpID, and both rows must be there before the
  // recordsets below are opened on them.
  xdb.Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (?, 'Test')", {kExpID});
  xdb.Execute("INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title]) "
              "VALUES (?, ?, 1, 'Maize')",
              {kExpID, kRcID});
  ExpRs.Open(xdb, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {kExpID});
  // This call also opens RotationRs for the first time. Tests that need other timing codes call
  // SetCodes again.
  SetCodes("N", "N", "N", "N", "N", "G");

  // The parameter rows the tests rely on, in place of the shipped ones.
  gdb.ExecuteScript(
      "DELETE FROM [Crop_Par]; DELETE FROM [Irr_Par]; DELETE FROM [Fert_Par];"
      "DELETE FROM [Residue_Par]; DELETE FROM [Till_Par]; DELETE FROM [Soil_Bio_Kinetic_Par];"
      "INSERT INTO [Crop_Par] ([Code], [Name]) VALUES ('MZ', 'Maize');"
      "INSERT INTO [Irr_Par] ([Code], [Name]) VALUES ('IR001', 'Sprinkler'),"
      " ('IR006', 'Flood depth'), ('IR009', 'Bund height'), ('IR007', 'Drip');"
      "INSERT INTO [Fert_Par] ([Code], [Name], [NO3Frac], [NH4Frac], [UreaFrac], [FerDecRt],"
      " [VolN], [VolNRate]) VALUES ('FE001', 'Ammonium nitrate', 50, 50, 0, 0.5, 10, 0.1);"
      "INSERT INTO [Residue_Par] ([Code], [Name], [VolNRate], [ResC], [ResN], [ResP], [SlowC],"
      " [IntermdC], [SlowN], [VolN]) VALUES ('RE001', 'Wheat straw', 0.1, 40, 0.5, 0.1, 20, 30,"
      " 20, 10);"
      "INSERT INTO [Till_Par] ([Code], [Name], [BDFac], [KsMcFac], [PondFac], [MixFrac],"
      " [KnDnFrac], [DecomFac]) VALUES ('TI001', 'Moldboard plow', 0.2, 0.5, 1, 0.9, 1, 0.5);"
      "INSERT INTO [Soil_Bio_Kinetic_Par] ([Element], [SloFOMAb], [SloFOMBl])"
      " VALUES ('C', 0.001, 0.002);");
  // One simple crop under the same code, MZ, as the Crop_Par row above, so that a lookup of MZ
  // succeeds in both databases.
  cdb.ExecuteScript(
      "INSERT INTO [Simple_Crop] ([SpeciesID], [relTT@P1], [relLAI@P1], [relTT@P2], [relLAI@P2],"
      " [LAImax], [RUEmax], [relTT@Sn], [SnParLAI], [SnParRUE], [TbaseDev], [ToptDev],"
      " [TTtoGerm], [TTtoMatr], [EmgInter], [EmgSlope], [HrvIndex], [PlntN@Em], [PlntN@Hf],"
      " [PlntN@Mt], [GrnN@Mt], [PlntP@Em], [PlntP@Hf], [PlntP@Mt], [GrnP@Mt], [ISWSYM])"
      " VALUES ('MZ', 0.15, 0.05, 0.5, 0.95, 5, 3.5, 0.7, 1, 1, 8, 30, 50, 1600, 40, 5, 0.45,"
      " 4, 2, 1, 1.5, 0.4, 0.2, 0.1, 0.3, 'N');");
  // Built once the parameter rows are in place, so that anything it looks up finds the tests'
  // values and not the shipped ones.
  mdb = std::make_unique<MgtDb>(xdb, gdb, cdb);
  // 2000 is a leap year, so day 126 is 5 May. YearShift is still 0, which makes ShiftedYear 2000.
  Today(2000, 126);
}

// Clears the log again, so that a later test of another fixture does not meet this one's lines.
MgtFixture::~MgtFixture() { soil::test::ClearRunLog(); }

// The arguments follow the order of the columns in the UPDATE: planting, irrigation, fertilizer,
// residue, tillage, harvest.
void MgtFixture::SetCodes(const std::string& plt, const std::string& irr, const std::string& fer,
                          const std::string& res, const std::string& til,
                          const std::string& har) {
  // An empty text is stored as Null, which lets a test tell a code left out from the code "N".
  auto v = [](const std::string& s) { return s.empty() ? db::Value() : db::Value(s); };
  xdb.Execute("UPDATE [Rotation_Components] SET [IPltI] = ?, [IIrrI] = ?, [IFerI] = ?,"
              " [IResI] = ?, [ITilI] = ?, [IHarI] = ? WHERE [RcID] = ?",
              {v(plt), v(irr), v(fer), v(res), v(til), v(har), kRcID});
  // Reopened after the update, so that the row handed to the management calls carries the new
  // codes.
  RotationRs.Open(xdb, "SELECT * FROM [Rotation_Components] WHERE [RcID] = ?", {kRcID});
}

void MgtFixture::Xdb(const std::string& sql, const std::vector<db::Value>& params) {
  xdb.Execute(sql, params);
}

void MgtFixture::Gdb(const std::string& sql, const std::vector<db::Value>& params) {
  gdb.Execute(sql, params);
}

// ShiftedYear is worked out here and nowhere else in the fixture, so a test that changes YearShift
// must do so before this call: with a shift of 5, the year 2000 gives 2005.
void MgtFixture::Today(int year, int doy) {
  SetDateFromYearDoy(year, doy, CurrentDate);
  ShiftedYear = year + YearShift;
}

std::vector<std::string> MgtFixture::Events() const { return StatusWindow().ListEvents(); }

std::vector<std::string> MgtFixture::Warnings() const { return StatusWindow().ListError(); }

// Gives an empty text when nothing was logged, since back() on an empty list is undefined; a
// comparison in a test then fails in the ordinary way.
std::string MgtFixture::LastEvent() const {
  const auto& e = StatusWindow().ListEvents();
  return e.empty() ? std::string() : e.back();
}

// Hands over the fixture's own members, so a test sets DAP, the crop values or HarvestFlag before
// calling. The date is not an argument: it is set through Today.
void MgtFixture::Apply(const MgtEvent& e) {
  ApplyManagementEvent(e, *mdb, ExpRs, RotationRs, DAP, rec, CropShootMass, CropHarvestIndex,
                       ShiftedYear, HarvestFlag);
}

// The argument order differs from Apply's: here DAP follows rec, there it comes before it.
// PopulationX10 is passed by this call alone.
void MgtFixture::Auto(bool CropFinished, int DaysSinceFinished) {
  ApplyAutomaticManagement(*mdb, ExpRs, RotationRs, rec, DAP, ShiftedYear, CropFinished,
                           DaysSinceFinished, HarvestFlag, CropShootMass, CropHarvestIndex,
                           PopulationX10);
}

}  // namespace kelvo::data::test
