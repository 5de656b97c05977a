// XY lists and tables: insertion order, clamped and extrapolated lookups, and
// the warnings that name the curve's points.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/soil/SoilFixtures.h"
#include "model/soil/ReadXY.h"
#include "model/soil/XYList.h"

namespace kelvo::soil {
namespace {

// ClearXY leaves a single unset point (-999, -999) in the list, and the first InsertXY overwrites
// it, so tests that start here see only the points they insert.
XYList NewList() {
  XYList list;
  ClearXY(list);
  return list;
}

// Points is counted from 1 and the vector from 0. Unset points are copied too, so a comparison
// also catches a leftover -999.
std::vector<XYPoint> PointsOf(const XYList& list) {
  std::vector<XYPoint> v;
  for (int i = 1; i <= list.UBound(); ++i) v.push_back(list.Points[i]);
  return v;
}

// The points go in out of order on purpose: 1 has to move before 5, and 3 has to land between
// them.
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
  // ClearXY keeps the bounds set here, so both places start as -999. The insert overwrites the
  // second and leaves the first, which still sorts below 4.
  list.Points.Resize(1, 2);
  ClearXY(list);
  InsertXY(4, 40, list);
  EXPECT_EQ(PointsOf(list), (std::vector<XYPoint>{{-999, -999}, {4, 40}}));
}

TEST(FindY, InterpolatesInsideAndHoldsFlatOutside) {
  const XYList list = List135();
  test::ClearRunLog();
  // Inside, X = 2 gives 10 + (2 - 1) / (3 - 1) x (30 - 10) = 20. Outside, 0 and 6 take the Y of
  // the nearest end point, without a warning.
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
  // -10 + (1.5 - 1) / (3 - 1) x 20 = -5. Only an interpolated negative is reported; the clamped
  // -10 above is just as negative but stays silent.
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
  // An upper bound below the lower one leaves no points at all, whereas a cleared list would still
  // hold its unset one.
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

TableDoubles Doubles(std::vector<double> v) {
  TableDoubles t(1, static_cast<int>(v.size()));
  for (int i = 1; i <= t.Upper(); ++i) t[i] = v[i - 1];
  return t;
}

// X 1, 3, 5 with Y 10, 30, 50, as singles and as doubles.
struct Table135 {
  // The structured bindings in the tests take these members in order of declaration, so reordering
  // them would swap the tables.
  TableSingles xs = Singles({1, 3, 5});
  TableSingles ys = Singles({10, 30, 50});
  TableDoubles yd = Doubles({10, 30, 50});
};

TEST(Tabex, InterpolatesAndExtrapolatesFromTheEndSegments) {
  const auto [xs, ys, yd] = Table135();
  // Beyond the ends the nearest segment goes on: 6 gives 50 + (6 - 5) x 10 = 60, and -1 gives 10 -
  // 2 x 10 = -10.
  const struct {
    float x, y;
  } cases[] = {{2, 20}, {3, 30}, {4.5f, 45}, {6, 60}, {-1, -10}};
  for (const auto& c : cases) {
    int count = -1;
    EXPECT_FLOAT_EQ(Tabex(xs, ys, c.x, count), c.y) << c.x;
    EXPECT_EQ(count, 3);
    // Tabex has set the count to 3 by now. Starting again from 0 shows that TabexD does not take a
    // zero count for an empty table.
    count = 0;
    EXPECT_FLOAT_EQ(TabexD(xs, yd, c.x, count), c.y) << c.x;
  }
}

TEST(Tabex, NonPositiveResultIsReturnedWithAWarning) {
  const auto [xs, ys, yd] = Table135();
  test::ClearRunLog();
  int count = -1;
  // 10 + (0 - 1) x 10 is exactly 0, the edge at which the warning already applies.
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
  // The count is passed by reference and may have been changed by the call before, so it is reset
  // for each table.
  count = -1;
  EXPECT_FLOAT_EQ(Tabex(Singles({2}), Singles({7}), 5, count), 7);       // one point
  count = -1;
  // Both points share X = 1, so a slope would divide by zero; the Y of the last point is expected
  // instead.
  EXPECT_FLOAT_EQ(Tabex(Singles({1, 1}), Singles({4, 8}), 5, count), 8);  // equal X
  count = 9;  // more than the table holds: only its points are used
  EXPECT_FLOAT_EQ(Tabex(Singles({1, 3}), Singles({10, 30}), 2, count), 20);
  EXPECT_EQ(count, 9);
  test::ClearRunLog();
}

}  // namespace
}  // namespace kelvo::soil

namespace kelvo::soil {
namespace {

// Rows as a recordset delivers them: each field value either a number or
// missing (Null, or text that is not a number).
struct RowValue {
  std::optional<double> number;
  std::optional<double> ToNumber() const { return number; }
};
// Stands in for a database recordset with just the calls ReadXY needs. Any column name other than
// "X" yields the Y value, and at() throws if a row is read past the end.
struct RowsRecordset {
  std::vector<std::pair<RowValue, RowValue>> rows;
  std::size_t pos = 0;
  void MoveFirst() { pos = 0; }
  bool Eof() const { return pos >= rows.size(); }
  void MoveNext() { ++pos; }
  RowValue GetValue(std::string_view name) const {
    return name == "X" ? rows.at(pos).first : rows.at(pos).second;
  }
};

TEST(ReadXY, InsertsEveryRowInXOrder) {
  // The cursor starts on the last row, so all three points arrive only if ReadXY moves to the
  // first row itself.
  RowsRecordset rs{{{{30}, {0.5}}, {{10}, {0.1}}, {{20}, {0.3}}}, 2};
  XYList list = NewList();
  test::ClearRunLog();
  ReadXY(rs, list);
  EXPECT_EQ(PointsOf(list), (std::vector<XYPoint>{{10, 0.1f}, {20, 0.3f}, {30, 0.5f}}));
  EXPECT_TRUE(test::RunLogLines().empty());
}

TEST(ReadXY, UnreadableRowStopsWithAWarningAndKeepsEarlierPoints) {
  // The second row has a good X but no Y, so no half-read point may go in. The third row is
  // readable, yet must stay out because reading ends at the failure.
  RowsRecordset rs{{{{10}, {0.1}}, {{20}, {std::nullopt}}, {{30}, {0.5}}}, 0};
  XYList list = NewList();
  test::ClearRunLog();
  ReadXY(rs, list);
  EXPECT_EQ(PointsOf(list), (std::vector<XYPoint>{{10, 0.1f}}));
  const auto lines = test::RunLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Problem reading XY points from database [ReadXY]");
  test::ClearRunLog();
}

}  // namespace
}  // namespace kelvo::soil
