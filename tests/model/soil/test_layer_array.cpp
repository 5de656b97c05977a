// Layer arrays keep the model's own index ranges and refuse an index outside.
#include <gtest/gtest.h>

#include <stdexcept>

#include "model/soil/SoilMapping.h"
#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"
#include "model/soil/SoilTexture.h"
#include "model/soil/XYList.h"

namespace kelvo::soil {

// Checks the index bounds of the arrays behind SoilProfile, ElementPools and XYList. Both bounds
// are inclusive, unwritten elements read as zero, and an index outside throws std::out_of_range.
// Profile arrays come ready-sized, whereas pool arrays stay empty until Resize gives them a range.
TEST(LayerArray, FixedRangeStartsAtZeroAndRefusesOutsideIndexes) {
  SoilProfile profile;
  EXPECT_EQ(profile.ST.Lower(), 0);
  EXPECT_EQ(profile.ST.Upper(), 21);  // NL + 1 of a 20-layer profile
  EXPECT_EQ(profile.InZlyr.Upper(), 20);
  profile.Thick[21] = 5;
  EXPECT_FLOAT_EQ(profile.Thick[21], 5);
  EXPECT_FLOAT_EQ(profile.SW[3], 0);
  EXPECT_THROW(profile.SW[22], std::out_of_range);
  EXPECT_THROW(profile.SW[-1], std::out_of_range);
}

TEST(LayerArray, PoolArraysRunFromStandingDeadToTheLastLayer) {
  ElementPools C;
  EXPECT_TRUE(C.ActOrg.Empty());
  EXPECT_THROW(C.ActOrg[0], std::out_of_range);  // unsized for this element
  C.ActOrg.Resize(-1, 8);
  EXPECT_EQ(C.ActOrg.Lower(), -1);
  EXPECT_EQ(C.ActOrg.Upper(), 8);
  C.ActOrg[-1] = 2.5;
  EXPECT_DOUBLE_EQ(C.ActOrg[-1], 2.5);
  EXPECT_DOUBLE_EQ(C.ActOrg[8], 0);
  EXPECT_THROW(C.ActOrg[9], std::out_of_range);
}

TEST(LayerArray, ResizePreserveKeepsTheElementsInRange) {
  XYList list;
  EXPECT_EQ(list.UBound(), 1);
  list.Points[1] = {1, 10};
  // Growing the upper bound from 1 to 3 must carry point 1 over and add points 2 and 3 as zeros.
  list.Points.ResizePreserve(3);
  EXPECT_EQ(list.UBound(), 3);
  EXPECT_EQ(list.Points[1], (XYPoint{1, 10}));
  EXPECT_EQ(list.Points[3], (XYPoint{0, 0}));
  // Shrinking to 0 drops points 1 to 3 and is a legal size, not an error.
  list.Points.ResizePreserve(0);
  EXPECT_EQ(list.UBound(), 0);
}

}  // namespace kelvo::soil
