// Piecewise-linear curves of the crop models and the nutrient uptake: the
// XYList (points kept sorted by X, looked up with FindY, held flat beyond its
// ends) and the parallel X/Y tables looked up with Tabex and TabexD
// (extrapolated from their end segments).
#pragma once

#include "model/soil/LayerArray.h"

namespace kelvo::soil {

// One point of an XYList. (-999, -999) is the unset point.
struct XYPoint {
  float X = 0;
  float Y = 0;
  bool operator==(const XYPoint&) const = default;
};

inline constexpr float kUnsetXY = -999.0f;

// A list of points indexed 1..n, sorted by rising X. Owners create it with one
// point (the default) and clear it with ClearXY; a list whose first point is
// unset counts as empty for the next insertion.
struct XYList {
  LayerVector<XYPoint> Points{1, 1};
  int UBound() const { return Points.Upper(); }
};

// Table for Tabex and TabexD: X and Y values indexed from 1, X rising.
using TableSingles = LayerVector<float>;
using TableDoubles = LayerVector<double>;

// Sets X and Y of every point of the list to -999.
void ClearXY(XYList& list);

// Inserts (x, y) before the first point whose X is not less than x (or into
// the last place); grows the list by one point unless its first point is
// unset.
void InsertXY(float x, float y, XYList& list);

// ReadXY, which fills a list from database rows, is in model/soil/ReadXY.h.

// Y of the list at x: linear between points, the first or last Y outside them.
// An empty list gives 0 with a warning; an interpolated negative value is
// returned with a warning.
float FindY(float x, const XYList& list);

// Y of the table at x, linear, extrapolated from the end segments. count is
// the caller's point count: it is raised to the upper bound of xValues and
// written back. An empty table gives 0 with a warning, a table of one point
// its one Y; a result of 0 or less is returned with a warning.
float Tabex(const TableSingles& xValues, const TableSingles& yValues, float x, int& count);
float TabexD(const TableSingles& xValues, const TableDoubles& yValues, float x, int& count);

}  // namespace kelvo::soil
