// XY lists and tables: insertion in X order, the clamped lookup FindY and the
// extrapolating table lookups Tabex and TabexD, each warning in the run log
// when the curve gives a value that should not occur.
#include "model/soil/XYList.h"

#include <algorithm>
#include <string>

#include "foundation/Numeric.h"
#include "model/soil/ReadXY.h"
#include "model/soil/SoilInt.h"

namespace kelvo::soil {

namespace {

// The lookup warning: heading, point count, the unknown X and the points.
template <typename XArray, typename YArray>
void ReportLookup(std::string_view heading, int count, float x, const XArray& xs,
                  const YArray& ys) {
  std::string text(heading);
  text += " # of points = " + Format(count, "##0");
  text += " unknown X = " + Format(x, "#0.#");
  text += " array of X = ";
  for (int i = 1; i <= count; ++i) text += Format(xs(i), "#0.#") + " ";
  text += "array of Y = ";
  for (int i = 1; i <= count; ++i) text += Format(ys(i), "#0.#") + " ";
  SoilWarning(text);
}

// Linear interpolation in a table of n points (n >= 1) at x, extrapolated from
// the end segments, computed in doubles. One point, or two points with the
// same X at the segment, give the Y of the segment's upper point.
template <typename YArray>
double Interpolate(const TableSingles& xValues, const YArray& yValues, float x, int n) {
  if (n < 2) return yValues[1];
  int c = 2;
  while (x > xValues[c] && c < n) ++c;
  const double x0 = xValues[c - 1], x1 = xValues[c];
  const double y0 = yValues[c - 1], y1 = yValues[c];
  if (x1 == x0) return y1;
  return y0 + (y1 - y0) * (double(x) - x0) / (x1 - x0);
}

template <typename YArray>
float TableLookup(std::string_view name, const TableSingles& xValues, const YArray& yValues,
                  float x, int& count) {
  count = std::max(count, xValues.Upper());
  if (count < 1) {
    SoilWarning("Trying to find a Y in an empty XY list [" + std::string(name) + "]");
    return 0;
  }
  // Points beyond either array are not there to use.
  const int n = std::min({count, xValues.Upper(), yValues.Upper()});
  if (n < 1) {
    SoilWarning("Trying to find a Y in an empty XY list [" + std::string(name) + "]");
    return 0;
  }
  const float result = static_cast<float>(Interpolate(xValues, yValues, x, n));
  if (result <= 0) {
    ReportLookup("Int. Y is non-positive [" + std::string(name) + "]", n, x,
                 [&](int i) { return xValues[i]; }, [&](int i) { return yValues[i]; });
  }
  return result;
}

}  // namespace

void ReportReadXYProblem() { SoilWarning("Problem reading XY points from database [ReadXY]"); }

void ClearXY(XYList& list) {
  for (int i = list.Points.Lower(); i <= list.Points.Upper(); ++i) {
    list.Points[i] = {kUnsetXY, kUnsetXY};
  }
}

void InsertXY(float x, float y, XYList& list) {
  if (list.UBound() < 1) list.Points.Resize(1, 1);
  if (list.Points[1].X != kUnsetXY && list.Points[1].Y != kUnsetXY) {
    list.Points.ResizePreserve(list.UBound() + 1);
  }
  const int last = list.UBound();
  int i = 1;
  while (i < last && x > list.Points[i].X) ++i;
  for (int k = last; k > i; --k) list.Points[k] = list.Points[k - 1];
  list.Points[i] = {x, y};
}

float FindY(float x, const XYList& list) {
  const int n = list.UBound();
  if (n < 1) {
    SoilWarning("Trying to find a Y in an empty XY list [FindY]");
    return 0;
  }
  const auto& p = list.Points;
  if (!(x > p[1].X)) return p[1].Y;
  if (!(x < p[n].X)) return p[n].Y;
  int i = 2;
  while (i < n && x > p[i].X) ++i;
  const float result = static_cast<float>(
      double(p[i - 1].Y) +
      (double(p[i].Y) - p[i - 1].Y) * (double(x) - p[i - 1].X) / (double(p[i].X) - p[i - 1].X));
  if (result < 0) {
    ReportLookup("Int. Y is negative [FindY]", n, x, [&](int k) { return p[k].X; },
                 [&](int k) { return p[k].Y; });
  }
  return result;
}

float Tabex(const TableSingles& xValues, const TableSingles& yValues, float x, int& count) {
  return TableLookup("Tabex", xValues, yValues, x, count);
}

float TabexD(const TableSingles& xValues, const TableDoubles& yValues, float x, int& count) {
  return TableLookup("TabexD", xValues, yValues, x, count);
}

}  // namespace kelvo::soil
