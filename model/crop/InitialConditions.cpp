// Initial conditions of a run: previous crop residues, initial tillage,
// drain and measured layer values.
#include "model/crop/InitialConditions.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/crop/CropInt.h"
#include "model/soil/SoilMapping.h"
#include "model/soil/TillSoilBio.h"
#include "platform/db/Catalog.h"

namespace kelvo::crop {

namespace {

// Whether the system database holds a parameter table the initial
// conditions read; without it, a fatal report names the table, its file and
// what the run read there: the run ends before its first day.
bool SystemTableThere(db::Connection& GdbConn, const char* table, const std::string& readFor) {
  // The callers ask for a table only when a lookup in it will follow, and on false they return at
  // once, so a run without residues does not need the table to exist.
  if (db::FindTable(GdbConn, table)) return true;
  ReportError(true, "The system database '" + GdbConn.path() + "' has no table " + table +
                        ", in which the run reads " + readFor +
                        "; the run ends before its first day [InitialConditions]");
  return false;
}

// The root ("Root") or above-ground ("Veg") composition of the Crop_Par row
// of code; nullopt when there is none.
std::optional<ResidueComposition> ReadCropPar(db::Connection& GdbConn, const std::string& code,
                                              const std::string& prefix) {
  db::Recordset rs(GdbConn, "SELECT * FROM [Crop_Par] WHERE [Code] = ?", {db::Value(Trim(code))});
  if (rs.Eof()) return std::nullopt;
  // The prefix picks the set of columns: "Root" reads RootC, RootN up to RootSloN, and "Veg" reads
  // VegC up to VegSloN from the same row.
  ResidueComposition c;
  c.C = GetFieldDouble(rs, prefix + "C");
  c.N = GetFieldDouble(rs, prefix + "N");
  c.P = GetFieldDouble(rs, prefix + "P");
  c.SloC = GetFieldDouble(rs, prefix + "SloC");
  c.IntC = GetFieldDouble(rs, prefix + "IntC");
  c.SloN = GetFieldDouble(rs, prefix + "SloN");
  return c;
}

// The experiment's measured layer rows, by depth.
db::Recordset InitialLayers(db::Connection& XdbConn, double ExpID) {
  // The order matters: the rows become layer bottoms running downward, and when there are more
  // than 20 the ones cut off are the deepest.
  return db::Recordset(XdbConn,
                       "SELECT * FROM [Mgt_InitialCond_Lay] WHERE [ExpID] = ? ORDER BY [DLayrI]",
                       {db::Value(ExpID)});
}

// The previous crop's roots, spread by weights falling with depth.
void PlaceRootResidue(double WResR, const std::string& PrCrop, db::Connection& GdbConn,
                      soil::SoilProfile& profile, soil::ElementPools& C, soil::ElementPools& N,
                      soil::ElementPools& P, soil::SoilBioParams& params, double& cIn, double& nIn,
                      double& pIn) {
  // Layers count from 1, and those below the twelfth keep a share of 0.
  const int n = std::min(profile.NL, 12);
  soil::LayerSingles shares{};
  float z = 0;
  double sum = 0;
  for (int i = 1; i <= n; ++i) {
    // z is the depth of this layer's bottom, and the weight depends on that depth alone, not on
    // the thickness. With a 100 cm profile and bottoms at 10 and 30 cm the weights are exp(-0.3) =
    // 0.74 and exp(-0.9) = 0.41.
    z += profile.Thick[i];
    const float w = profile.ProfileDepth > 0 ? std::exp(-3.0f * z / profile.ProfileDepth) : 0.0f;
    shares[i] = w;
    sum += w;
  }
  // Scales the weights to add up to 1, so that the shares divide the whole mass: 0.74 and 0.41
  // become about 0.65 and 0.35. A profile depth of 0 gives only zero weights, and the test on sum
  // avoids dividing by it.
  for (int i = 1; i <= n; ++i) shares[i] = sum > 0 ? static_cast<float>(shares[i] / sum) : 0.0f;
  // Without a row for the crop the residue is still placed, with the composition as declared here
  // and a warning.
  ResidueComposition comp;
  if (auto row = ReadCropPar(GdbConn, PrCrop, "Root")) {
    comp = *row;
  } else {
    ReportError(false, "Default root nutrient information not found");
  }
  // z has ended at the bottom of the last layer given a share; it goes in where HarvestResidues
  // passes the root depth.
  PlaceResidue(WResR, 100, 1, z, shares, z, comp, profile, C, N, P, params, cIn, nIn, pIn);
}

}  // namespace

// The order of steps counts. Both table checks come before the first residue is placed, so a fatal
// return leaves the pools as they were. Residues come before the tillage that works on them, and
// the measured layer values come last, so that they replace what the earlier steps left in the
// pools they cover. PlantFomC/N/P are added to, not reset.
void InitialConditions(db::Connection& XdbConn, db::Connection& GdbConn, soil::SoilProfile& profile,
                       soil::ElementPools& C, soil::ElementPools& N, soil::ElementPools& P,
                       soil::ElementFluxes& CFluxes, soil::ElementFluxes& NFluxes,
                       soil::ElementFluxes& PFluxes, soil::SoilBioParams& params, double ExpID,
                       bool NitrogenOn, float& Sfdrn, double& PlantFomC, double& PlantFomN,
                       double& PlantFomP) {
  // These defaults stand when the experiment has no row: each amount and depth is negative, so the
  // tests for > 0 below fail and no residue, tillage or drain is applied. Measured layer rows are
  // still read.
  std::string PrCrop = "  ";
  double WResR = -99, WResAG = -99, TDep = -99;
  float KnDnFrac = 1, Fldd = -99;
  std::string TImpl = "-";
  Sfdrn = -99;
  {
    db::Recordset rs(XdbConn, "SELECT * FROM [Mgt_InitialCond] WHERE [ExpID] = ?",
                     {db::Value(ExpID)});
    if (!rs.Eof()) {
      PrCrop = GetFieldString(rs, "PrCrop", false);
      WResR = GetFieldDouble(rs, "WResR", false);
      WResAG = GetFieldDouble(rs, "WResAG", false);
      KnDnFrac = GetFieldSingle(rs, "KnDnFrac", false);
      TImpl = GetFieldString(rs, "TImpl", false);
      TDep = GetFieldDouble(rs, "TDep", false);
      Fldd = GetFieldSingle(rs, "Fldd", false);
      Sfdrn = GetFieldSingle(rs, "Sfdrn", false);
    }
  }
  // Placing residues needs at least one layer and pools that have been allocated.
  const bool soilReady = profile.NL >= 1 && !C.RapFOM.Empty();
  const std::string implement = Trim(TImpl);
  // True when at least one of the two placements below will run; both look up Crop_Par.
  const bool residues = (WResR > 0 || WResAG > 0) && NitrogenOn && soilReady;
  if (residues && !SystemTableThere(GdbConn, "Crop_Par",
                                    "the nutrient contents of the previous crop's residues "
                                    "(PrCrop " + Trim(PrCrop) + ")"))
    return;
  // Same conditions as the branch that tills, so Till_Par is demanded only when its row will be
  // looked up.
  if (WResAG > 0 && NitrogenOn && soilReady && implement != "-" &&
      !SystemTableThere(GdbConn, "Till_Par", "the initial tillage's implement (TImpl " +
                                                 implement + ")"))
    return;
  // The roots go in first, so that an initial tillage finds them already in the layers.
  if (WResR > 0 && NitrogenOn && soilReady) {
    PlaceRootResidue(WResR, PrCrop, GdbConn, profile, C, N, P, params, PlantFomC, PlantFomN,
                     PlantFomP);
  }
  if (WResAG > 0 && NitrogenOn && soilReady) {
    // Missing is tested before the range: the missing marker is negative too and would otherwise
    // be held to 0, which puts everything standing instead of on the surface.
    if (KnDnFrac <= MissingNumber) {
      ReportError(false,
                  "Initial conditions: residue share on the surface (KnDnFrac) missing; 1 used");
      KnDnFrac = 1;
    } else if (KnDnFrac < 0 || KnDnFrac > 1) {
      ReportError(false, "Initial conditions: residue share on the surface (KnDnFrac) of " +
                             Format(KnDnFrac, "0.###") + " held to 0..1");
      KnDnFrac = std::clamp(KnDnFrac, 0.0f, 1.0f);
    }
    // With a tillage to come, all residue starts standing, and the implement's own knock-down
    // share decides what comes down.
    if (implement != "-") KnDnFrac = 0;
    ResidueComposition comp;
    if (auto row = ReadCropPar(GdbConn, PrCrop, "Veg")) {
      comp = *row;
    } else {
      ReportError(false, "Default aboveground residue nutrient information not found");
    }
    const soil::LayerSingles noShares{};
    // Splits the mass: 4000 kg ha-1 with a KnDnFrac of 0.25 puts 1000 on the surface and 3000
    // standing. The two calls differ in the depth argument, 0 for the surface and a negative value
    // for standing matter, as in HarvestResidues. A part with no mass is not placed.
    if (KnDnFrac > 0) {
      PlaceResidue(KnDnFrac * WResAG, 0, -99, 0, noShares, 0, comp, profile, C, N, P, params,
                   PlantFomC, PlantFomN, PlantFomP);
    }
    if (KnDnFrac < 1) {
      PlaceResidue((1 - KnDnFrac) * WResAG, 0, -99, 0, noShares, -99, comp, profile, C, N, P,
                   params, PlantFomC, PlantFomN, PlantFomP);
    }
    if (implement != "-") {
      db::Recordset till(GdbConn, "SELECT * FROM [Till_Par] WHERE [Code] = ?",
                         {db::Value(implement)});
      if (till.Eof()) {
        // Zero factors would flatten the soil's structure; leave it untilled.
        ReportError(false, "Initial tillage implement " + implement +
                               " not found in Till_Par; no initial tillage");
      } else {
        const float mixFrac = GetFieldSingle(till, "MixFrac", false);
        // The implement's share from Till_Par, not the experiment's KnDnFrac of the same field
        // name.
        const float knDn = GetFieldSingle(till, "KnDnFrac", false);
        const float decom = static_cast<float>(GetFieldDouble(till, "DecomFac", false));
        soil::TillSoilBio(profile, C, N, P, CFluxes, NFluxes, PFluxes, static_cast<float>(TDep),
                          knDn, mixFrac, decom, params.DecompFactor, params.DecompSettled,
                          params.DecompTilled);
      }
    }
  }
  // Covers both a missing depth (-99) and a depth of 0.
  if (Fldd <= 0) {
    profile.DrainLayer = -99;
  } else {
    for (int i = 1; i <= profile.NL; ++i) {
      // The top is excluded and the bottom included, so a drain on a boundary belongs to the layer
      // above: with layers 0-20 and 20-50, a depth of 20 gives layer 1 and 21 gives layer 2.
      if (profile.LayerTop[i] < Fldd && Fldd <= profile.LayerBottom[i]) profile.DrainLayer = i;
    }
  }
  db::Recordset lay = InitialLayers(XdbConn, ExpID);
  if (!lay.Eof() && profile.NL >= 1) ReadInitialLayers(lay, profile, N, P, params);
}

namespace {

using InputLayers = soil::LayerArray<float, 0, soil::kMaxLayers>;
using MappedLayers = soil::LayerArray<float, 0, soil::kMaxLayers + 1>;

// Maps one column onto the simulation layers and sets the pool to the mapped
// ppm x PpmToKgHa, keeping Total in step.
void SetPoolFromPpm(int count, const InputLayers& bottoms, const InputLayers& values,
                    const soil::SoilProfile& profile, const soil::SoilBioParams& params,
                    soil::PoolArray& pool, double& total) {
  // Without the pool or the conversion factors nothing changes, and no message is given.
  if (pool.Empty() || params.PpmToKgHa.Empty()) return;
  MappedLayers mapped{};
  soil::lmatchD(count, bottoms, values, profile.NL, profile.LayerBottom, mapped, false);
  for (int i = 1; i <= profile.NL && i <= pool.Upper(); ++i) {
    // Total also holds the element's other pools, so only this pool's change may reach it. With
    // Total 150, an old value of 20 and 8 ppm at a factor of 1.5, the pool becomes 12 and Total
    // 142.
    total -= pool[i];
    pool[i] = params.PpmToKgHa[i] * mapped[i];
    total += pool[i];
  }
}

// The measured layer rows that count: those with a depth, at most 20, in the
// recordset's order; each column with whether every counted row gives it a
// value of 0 or more (only then is it applied).
struct InitialLayerRows {
  int k = 0;  // rows counted
  // Entries 1..k are filled, one per counted row; index 0 is not used.
  InputLayers bottom{}, sw{}, nin{}, pAct{}, pSlo{}, pLab{};
  // The flags start true and stay so when no row counts, so a user of this struct must test k as
  // well.
  bool okSW = true, okN = true, okPAct = true, okPSlo = true, okPLab = true;
};

// Reads the rows; with `report`, a row without a depth and rows beyond 20
// are warnings.
InitialLayerRows ReadInitialLayerRows(db::Recordset& rs, bool report) {
  InitialLayerRows r;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const double depth = GetFieldDouble(rs, "DLayrI");
    // A skipped row neither advances k nor touches the columns' flags.
    if (depth <= MissingNumber) {
      if (report)
        ReportError(false,
                    "Initial conditions depth missing for record " + std::to_string(r.k + 1));
      continue;
    }
    // Tested before k grows, because kMaxLayers is the last index of the arrays. Stopping here is
    // enough, as the rows still to come are deeper.
    if (r.k == soil::kMaxLayers) {
      if (report)
        ReportError(false,
                    "Initial conditions: more than 20 layer rows; the deeper rows are ignored");
      break;
    }
    const int k = ++r.k;
    r.bottom[k] = static_cast<float>(depth);
    // One negative or missing value rules out the whole column, while 0 is a valid measurement.
    // With SWInit of 0.25, 0.22 and missing, SW keeps its earlier values, but a complete INinorg
    // in the same rows is still applied.
    auto take = [&](const char* field, InputLayers& values, bool& ok) {
      const double v = GetFieldDouble(rs, field);
      if (v < 0) ok = false;
      values[k] = static_cast<float>(v);
    };
    take("SWInit", r.sw, r.okSW);
    take("INinorg", r.nin, r.okN);
    take("P_ActIno", r.pAct, r.okPAct);
    take("P_SloIno", r.pSlo, r.okPSlo);
    take("P_Labile", r.pLab, r.okPLab);
  }
  return r;
}

}  // namespace

bool InitialNitrogenByLayer(db::Connection& XdbConn, double ExpID) {
  db::Recordset rs = InitialLayers(XdbConn, ExpID);
  // Uses the same reader and flag as ReadInitialLayers, so the two agree on which rows and columns
  // count. The warnings are left to that function, so they are not given twice.
  const InitialLayerRows r = ReadInitialLayerRows(rs, false);
  return r.k > 0 && r.okN;
}

void ReadInitialLayers(db::Recordset& rs, soil::SoilProfile& profile, soil::ElementPools& N,
                       soil::ElementPools& P, const soil::SoilBioParams& params) {
  const InitialLayerRows r = ReadInitialLayerRows(rs, true);
  const int k = r.k;
  const InputLayers& bottom = r.bottom;
  if (k == 0) return;
  if (r.okSW) {
    soil::lmatch(k, bottom, r.sw, profile.NL, profile.LayerBottom, profile.SW, true);
    // No layer starts wetter than its own saturation, nor drier than air dry:
    // the water balance never takes a layer below air dry and cannot refill
    // the bottom layer from below, so a drier start would stay there.
    for (int i = 1; i <= profile.NL; ++i) {
      // With SAT 0.45 and AirDry 0.08, a mapped 0.50 becomes 0.45 without a message, and 0.05
      // becomes 0.08 with a warning.
      profile.SW[i] = std::min(profile.SW[i], profile.SAT[i]);
      if (profile.SW[i] < profile.AirDry[i]) {
        ReportError(false, "Initial soil water of layer " + std::to_string(i) + " (" +
                               Format(profile.SW[i], "0.000") + " cm3 cm-3) is below air dry; " +
                               Format(profile.AirDry[i], "0.000") +
                               " used [ReadInitialLayers]");
        profile.SW[i] = profile.AirDry[i];
      }
    }
  }
  if (r.okN) {
    SetPoolFromPpm(k, bottom, r.nin, profile, params, N.Labile, N.Total);
    if (!N.Sol.Empty()) {
      // Sol is derived from Labile and so must follow its update. It is not added to Total, which
      // already counts Labile in full.
      for (int i = 1; i <= profile.NL && i <= N.Sol.Upper(); ++i)
        N.Sol[i] = N.Labile[i] * N.LabInSol;
    }
  }
  // Each phosphorus column stands on its own: one with a gap leaves its pool and that pool's part
  // of Total unchanged, while the others are still applied.
  if (r.okPAct) SetPoolFromPpm(k, bottom, r.pAct, profile, params, P.ActIno, P.Total);
  if (r.okPSlo) SetPoolFromPpm(k, bottom, r.pSlo, profile, params, P.SloIno, P.Total);
  if (r.okPLab) SetPoolFromPpm(k, bottom, r.pLab, profile, params, P.Labile, P.Total);
}

}  // namespace kelvo::crop
