// Fills an XY list from database rows: the points (field "X", field "Y") of
// an open recordset, such as a species' grain-growth temperature factors.
#pragma once

#include <exception>
#include <optional>

#include "model/soil/XYList.h"

namespace kelvo::soil {

// Warning "Problem reading XY points from database [ReadXY]".
void ReportReadXYProblem();

// Reads every row of the open recordset from its first row on and inserts the
// point (field "X", field "Y", both taken as Single) into the list with
// InsertXY. A row whose X or Y is missing or not a number, or any failure of
// the recordset, ends the reading with the warning "Problem reading XY points
// from database [ReadXY]"; the points read before stay in the list. The
// caller opens and closes the recordset. Recordset is db::Recordset (or any
// type with MoveFirst, Eof, MoveNext and GetValue(name).ToNumber()).
template <typename Recordset>
void ReadXY(Recordset& recordset, XYList& list) {
  try {
    recordset.MoveFirst();
    while (!recordset.Eof()) {
      const std::optional<double> x = recordset.GetValue("X").ToNumber();
      const std::optional<double> y = recordset.GetValue("Y").ToNumber();
      if (!x || !y) {
        ReportReadXYProblem();
        return;
      }
      InsertXY(static_cast<float>(*x), static_cast<float>(*y), list);
      recordset.MoveNext();
    }
  } catch (const std::exception&) {
    ReportReadXYProblem();
  }
}

}  // namespace kelvo::soil
