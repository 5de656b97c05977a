// The texture triangle: classes of inner points, points on shared edges and
// corners, and points outside every class.
#include <gtest/gtest.h>

#include "foundation/Numeric.h"
#include "harness/soil/SoilFixtures.h"
#include "model/soil/SoilTexture.h"

namespace kelvo::soil {
namespace {

// Checks the texture lookup from sand and clay percentages to class names. Each case passes
// through SoilTextureClass, whose blank-padded text is trimmed before it is compared, and a point
// on a shared edge or corner must name every class that touches it. The run log is shared state,
// so tests that read it clear it first.
TEST(SoilTexture, NamesEveryClassThatHoldsThePoint) {
  struct Case {
    float sand, clay;
    const char* expected;
  };
  const Case cases[] = {
      {40, 20, "/loam"},
      {90, 5, "/sand"},
      {10, 5, "/silt"},
      {5, 45, "/silty clay"},
      {30, 35, "/clay loam"},
      {55, 40, "/sandy clay"},
      {60, 10, "/sandy loam"},
      {80, 5, "/loamy sand"},
      {30, 15, "/silt loam"},
      {10, 30, "/silty clay loam"},
      {60, 25, "/sandy clay loam"},
      {20, 70, "/clay"},
      {50, 0, "/silt loam/sandy loam"},
      {20, 40, "/silty clay loam/clay loam/silty clay/clay"},
      {52, 10, "/loam/sandy loam"},
      {45, 35, "/clay loam/sandy clay loam/sandy clay"},
  };
  test::ClearRunLog();
  for (const Case& c : cases) {
    const std::string text = SoilTextureClass(c.sand, c.clay);
    // The width stays 42 even for a short name such as /loam, which is why the next check trims.
    EXPECT_EQ(text.size(), 42u);
    EXPECT_EQ(RTrim(text), c.expected) << c.sand << " % sand, " << c.clay << " % clay";
  }
  EXPECT_TRUE(test::RunLogLines().empty());
}

TEST(SoilTexture, FourClassCornerFillsTheFieldExactly) {
  // No RTrim here: the four names take 16 + 10 + 11 + 5 = 42 characters, leaving no padding.
  EXPECT_EQ(SoilTextureClass(20, 40), "/silty clay loam/clay loam/silty clay/clay");
}

TEST(SoilTexture, PointOutsideEveryClassIsUnknownWithAWarning) {
  struct Case {
    float sand, clay;
    const char* warning;
  };
  // Sand and clay sum to 110 in the first case; the last shows 70.1234 cut to five significant
  // digits.
  const Case cases[] = {
      {60, 50, "Texture not found for 60. % sand and 50. % clay [What_Tex]"},
      {-1, 20, "Texture not found for -1. % sand and 20. % clay [What_Tex]"},
      {70.1234f, 40, "Texture not found for 70.123 % sand and 40. % clay [What_Tex]"},
  };
  for (const Case& c : cases) {
    test::ClearRunLog();
    EXPECT_EQ(RTrim(SoilTextureClass(c.sand, c.clay)), "/unknown texture");
    const auto lines = test::RunLogLines();
    // ASSERT stops the test here, before lines[0] could read an empty log.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.warning);
  }
  test::ClearRunLog();
}

TEST(PointInPolygon, FewerThanThreeVerticesHoldNothing) {
  const TexturePolygons polygons = TextureClassPolygons();
  // Same polygon and point as the next check, so only the vertex count can make this false.
  EXPECT_FALSE(PointInPolygon(polygons[4], 2, 40, 20));
  EXPECT_TRUE(PointInPolygon(polygons[4], 5, 40, 20));
}

}  // namespace
}  // namespace kelvo::soil
