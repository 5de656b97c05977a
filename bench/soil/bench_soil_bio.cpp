// Time of one simulated day of the soil carbon, nitrogen and phosphorus model
// (environment factors, transformations, nitrate transport, crop uptake and
// returns, integration and mass balance) on a 20-layer profile 400 cm deep,
// in mid-season with a growing crop, fresh residues and fertilizer in the pools.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "foundation/Globals.h"
#include "harness/soil/SoilBioSeason.h"
#include "harness/soil/SoilBioTestUtil.h"

namespace kelvo::soil {
namespace {

// The loam continued down to 400 cm, which gives the full 20 layers.
test::SoilState DeepLoam() {
  std::vector<test::SoilLayerRow> rows = test::LoamRows();
  test::SoilLayerRow deep = rows.back();
  for (float bottom : {200.0f, 300.0f, 400.0f}) {
    deep.Zlyr = bottom;
    rows.push_back(deep);
  }
  test::SoilState state = test::StateFromRows(rows);
  if (state.Profile.NL != 20) throw std::logic_error("deep loam is not 20 layers");
  return state;
}

void BM_SoilBioDay(benchmark::State& st) {
  test::BioSeason season(DeepLoam(), 2001);
  for (int day = 0; day < 190; ++day) season.RunDay();  // crop 63 days after emergence
  test::ClearRunLog();
  test::SoilState& s = season.Harness.State();
  const test::SoilState snapshot = s;
  const SoilBioCrop crop = season.Crop;
  const float TAir = 18, Rain = 0.3f;
  int days = 0;
  for (auto _ : st) {
    double cRet = 0, nRet = 0, pRet = 0;
    SoilBioDaily(s.C, s.N, s.P, season.CF, season.NF, season.PF, s.Profile, s.Params,
                 season.NNutrient, season.PNutrient, season.Crop, TAir, Rain, cRet, nRet, pRet);
    IntegrateSoilBio(s.Params, s.C, s.N, s.P, season.CF, season.NF, season.PF,
                     s.Profile.ResidueMass, s.Profile.NL, 0, 0, 0, nRet, pRet, season.Totals,
                     season.Crop.CropDays, season.Crop.CropFinished);
    Soil_Biochemistry_MassBalance(s.C, s.N, s.P, season.CF, season.NF, season.PF, s.Profile.NL,
                                  cRet, 0, 0, 0, 0, 0, season.Crop.CropDays);
    benchmark::ClobberMemory();
    // Every simulated season the soil goes back to mid-season, so that the
    // pools stay in their working range.
    if (++days == 120) {
      st.PauseTiming();
      s = snapshot;
      season.Crop = crop;
      days = 0;
      st.ResumeTiming();
    }
  }
  if (std::getenv("KELVO_SHOW_LOG"))
    for (const std::string& line : test::RunLogLines()) std::printf("%s\n", line.c_str());
  st.counters["warnings"] = static_cast<double>(test::RunLogLines().size());
  NitrogenOn = false;
  PhosphorusOn = false;
}
BENCHMARK(BM_SoilBioDay)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvo::soil
