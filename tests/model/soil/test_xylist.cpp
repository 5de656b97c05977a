// XY lists and tables: insertion order, clamped and extrapolated lookups, and
// the warnings that name the curve's points.
#include <gtest/gtest.h>

#include <vector>

#include "model/soil/SoilFixtures.h"
#include "model/soil/XYList.h"

namespace kelvo::soil {
namespace {

XYList NewList() {
  XYList list;
  ClearXY(list);
  return list;
}

std::vector<XYPoint> PointsOf(const XYList& list) {
  std::vector<XYPoint> v;
  for (int i = 1; i <= list.UBound(); ++i) v.push_back(list.Points[i]);
  return v;
}

XYList List135() {
  XYList list = NewList();
  InsertXY(5, 50, list);
  InsertXY(1, 10, list);
  InsertXY(3, 30, list);
  return list;
}

TEST(XYList, ClearedListTakesItsFirstPointWithoutGrowing) {
  XYList list = NewList();
  EXPECT_EQ(list.Points[1], (XYPoint{-999, -999}));
  InsertXY(5, 50, list);
  EXPECT_EQ(PointsOf(list), (std::vector<XYPoint>{{5, 50}}));
}

TEST(XYList, InsertKeepsThePointsSortedByX) {
  EXPECT_EQ(PointsOf(List135()), (std::vector<XYPoint>{{1, 10}, {3, 30}, {5, 50}}));
  XYList list = List135();
  InsertXY(3, 7, list);  // an equal X goes before the existing point
  EXPECT_EQ(PointsOf(list), (std::vector<XYPoint>{{1, 10}, {3, 7}, {3, 30}, {5, 50}}));
}

TEST(XYList, InsertAfterTwoUnsetPointsLandsInTheLastPlace) {
  XYList list;
  list.Points.Resize(1, 2);
  ClearXY(list);
  InsertXY(4, 40, list);
  EXPECT_EQ(PointsOf(list), (std::vector<XYPoint>{{-999, -999}, {4, 40}}));
}

TEST(FindY, InterpolatesInsideAndHoldsFlatOutside) {
  const XYList list = List135();
  test::ClearRunLog();
  const struct {
    float x, y;
  } cases[] = {{0, 10}, {1, 10}, {2, 20}, {4, 40}, {5, 50}, {6, 50}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(FindY(c.x, list), c.y) << c.x;
  EXPECT_TRUE(test::RunLogLines().empty());
}

TEST(FindY, NegativeInterpolationIsReturnedWithAWarning) {
  XYList list = NewList();
  InsertXY(1, -10, list);
  InsertXY(3, 10, list);
  test::ClearRunLog();
  EXPECT_FLOAT_EQ(FindY(0, list), -10);  // clamped: no warning
  EXPECT_TRUE(test::RunLogLines().empty());
  EXPECT_FLOAT_EQ(FindY(1.5f, list), -5);
  const auto lines = test::RunLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "Int. Y is negative [FindY] # of points = 2 unknown X = 1.5 array of X = 1. 3. array "
            "of Y = -10. 10.");
  test::ClearRunLog();
}

TEST(FindY, EmptyListGivesZeroWithAWarning) {
  XYList list;
  list.Points.Resize(1, 0);
  test::ClearRunLog();
  EXPECT_EQ(FindY(2, list), 0);
  const auto lines = test::RunLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Trying to find a Y in an empty XY list [FindY]");
  test::ClearRunLog();
}

TableSingles Singles(std::vector<float> v) {
  TableSingles t(1, static_cast<int>(v.size()));
  for (int i = 1; i <= t.Upper(); ++i) t[i] = v[i - 1];
  return t;
}

TEST(Tabex, InterpolatesAndExtrapolatesFromTheEndSegments) {
  const TableSingles xs = Singles({1, 3, 5});
  const TableSingles ys = Singles({10, 30, 50});
  TableDoubles yd(1, 3);
  yd[1] = 10;
  yd[2] = 30;
  yd[3] = 50;
  const struct {
    float x, y;
  } cases[] = {{2, 20}, {3, 30}, {4.5f, 45}, {6, 60}, {-1, -10}};
  for (const auto& c : cases) {
    int count = -1;
    EXPECT_FLOAT_EQ(Tabex(xs, ys, c.x, count), c.y) << c.x;
    EXPECT_EQ(count, 3);
    count = 0;
    EXPECT_FLOAT_EQ(TabexD(xs, yd, c.x, count), c.y) << c.x;
  }
}

TEST(Tabex, NonPositiveResultIsReturnedWithAWarning) {
  const TableSingles xs = Singles({1, 3, 5});
  const TableSingles ys = Singles({10, 30, 50});
  TableDoubles yd(1, 3);
  yd[1] = 10;
  yd[2] = 30;
  yd[3] = 50;
  test::ClearRunLog();
  int count = -1;
  EXPECT_EQ(Tabex(xs, ys, 0, count), 0);
  EXPECT_EQ(TabexD(xs, yd, 0, count), 0);
  const auto lines = test::RunLogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "Int. Y is non-positive [Tabex] # of points = 3 unknown X = 0. array of X = 1. 3. 5. "
            "array of Y = 10. 30. 50.");
  EXPECT_EQ(lines[1].substr(0, 31), "Int. Y is non-positive [TabexD]");
  test::ClearRunLog();
}

TEST(Tabex, EmptyAndDegenerateTablesDoNotFail) {
  test::ClearRunLog();
  int count = -1;
  EXPECT_EQ(Tabex(TableSingles(1, 0), TableSingles(1, 0), 2, count), 0);
  ASSERT_EQ(test::RunLogLines().size(), 1u);
  EXPECT_EQ(test::RunLogLines()[0], "Trying to find a Y in an empty XY list [Tabex]");
  count = -1;
  EXPECT_FLOAT_EQ(Tabex(Singles({2}), Singles({7}), 5, count), 7);       // one point
  count = -1;
  EXPECT_FLOAT_EQ(Tabex(Singles({1, 1}), Singles({4, 8}), 5, count), 8);  // equal X
  count = 9;  // more than the table holds: only its points are used
  EXPECT_FLOAT_EQ(Tabex(Singles({1, 3}), Singles({10, 30}), 2, count), 20);
  EXPECT_EQ(count, 9);
  test::ClearRunLog();
}

}  // namespace
}  // namespace kelvo::soil
