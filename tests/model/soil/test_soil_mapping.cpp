// Layer mapping: depth-weighted averages, the deepest value carried down, and
// the fatal report for a soil without layers.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/Globals.h"
#include "harness/soil/SoilFixtures.h"
#include "model/soil/SoilMapping.h"

namespace kelvo::soil {
namespace {

// Checks the mapping of layer values from one set of depths to another. A table of cases runs
// through lmatch with 1-based layer arrays, each case giving bottoms, values and the expected
// output. Two further tests cover the double variant, lmatchD, and an input without layers, which
// must raise the fatal flag and write to the run log shared by the tests.
struct MappingCase {
  const char* name;
  std::vector<float> inBottoms;
  std::vector<float> inValues;
  std::vector<float> outBottoms;
  bool fillBelow;
  std::vector<float> expected;  // output layers 1..nOut
};

// Without fillBelow, the first output layer reaching past the input's end still gets a value and
// deeper ones get 0: input to 20 cm gives 4, 4, 0 for bottoms 20, 40, 60. In the last case, layer
// 5..20 cm takes 5 cm of 1 and 10 cm of 9, so 95 / 15.
TEST(Lmatch, MapsByDepthWeightedAverage) {
  const MappingCase cases[] = {
      {"split layers", {10, 30}, {1, 3}, {5, 15, 30}, true, {1, 2, 3}},
      {"same bottoms copy", {10, 20, 40}, {1.5f, 2.5f, 7}, {10, 20, 40}, false, {1.5f, 2.5f, 7}},
      {"deeper output, mean of covered part", {50}, {2}, {30, 60}, false, {2, 2}},
      {"below the input, no fill", {50}, {2}, {30, 60, 90}, false, {2, 2, 0}},
      {"below the input, fill", {50}, {2}, {30, 60, 90}, true, {2, 2, 2}},
      {"first layer below gets the value", {20}, {4}, {20, 40, 60}, false, {4, 4, 0}},
      {"all layers below filled", {20}, {4}, {20, 40, 60}, true, {4, 4, 4}},
      {"input below the output ignored", {10, 100}, {1, 9}, {5, 20}, true, {1, 95.f / 15}},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.name);
    InputSingles inBottoms, inValues;
    LayerSingles outBottoms, out;
    // A preset of -5 shows that the zeros expected below were written by the call.
    out.Fill(-5);
    const int nIn = static_cast<int>(c.inBottoms.size());
    const int nOut = static_cast<int>(c.outBottoms.size());
    for (int i = 1; i <= nIn; ++i) {
      inBottoms[i] = c.inBottoms[i - 1];
      inValues[i] = c.inValues[i - 1];
    }
    for (int j = 1; j <= nOut; ++j) outBottoms[j] = c.outBottoms[j - 1];
    lmatch(nIn, inBottoms, inValues, nOut, outBottoms, out, c.fillBelow);
    EXPECT_EQ(out[0], 0);
    for (int j = 1; j <= nOut; ++j) EXPECT_FLOAT_EQ(out[j], c.expected[j - 1]) << "layer " << j;
  }
}

TEST(Lmatch, DoubleValuesCarrySinglePrecision) {
  InputSingles inBottoms, outBottoms;
  inBottoms[1] = 10;
  outBottoms[1] = 10;
  LayerVector<double> in(1, 1), out(-1, 1);
  in[1] = 0.1;  // not exact in single precision
  lmatchD(1, inBottoms, in, 1, outBottoms, out, true);
  // Exact comparison: a result kept in double precision throughout would be 0.1 and fail.
  EXPECT_EQ(out[1], static_cast<double>(0.1f));
  EXPECT_EQ(out[0], 0);
}

TEST(Lmatch, NoInputLayersIsFatalAndLeavesZeros) {
  test::ClearRunLog();
  InputSingles inBottoms, inValues;
  LayerSingles outBottoms, out;
  outBottoms[1] = 10;
  // A stale value that the call must clear even though it fails.
  out[1] = 3;
  lmatch(0, inBottoms, inValues, 1, outBottoms, out, true);
  EXPECT_EQ(out[1], 0);
  EXPECT_TRUE(FatalErrorOccurred);
  const auto lines = test::RunLogLines();
  // Stops here on an empty log, since front() needs an element.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "* FATAL ERROR: Soil has no layers [lmatch]");
  test::ClearRunLog();
}

}  // namespace
}  // namespace kelvo::soil
