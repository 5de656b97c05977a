// Time of a whole run: the two-year simple-crop rotation with management
// and every day an output day, with the results committed every output day
// (argument 1), in groups of that many output days, or (argument 0) in the
// run's own groups of about a second of wall time.
#include <benchmark/benchmark.h>

#include "model/crop/RunExperiment.h"
#include "model/crop/RunFixture.h"

namespace kelvo::crop {
namespace {

void BM_RunTwoYearRotation(benchmark::State& st) {
  test::RunFiles files("bench");
  files.AddWeather(2001, 2003);
  files.AddExperiment(2001, 1, 2, 1);
  files.AddRotation();
  const int saved = ResultsCommitInterval;
  if (st.range(0) > 0) ResultsCommitInterval = static_cast<int>(st.range(0));
  for (auto _ : st) files.Run();
  ResultsCommitInterval = saved;
  st.counters["days/s"] =
      benchmark::Counter(730.0 * static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunTwoYearRotation)->Arg(1)->Arg(50)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo::crop
