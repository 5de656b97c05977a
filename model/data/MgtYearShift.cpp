// The year shift that moves a component's stored dates onto the simulation
// calendar, computed when the component starts (ComputeYearShift).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/data/DataInt.h"
#include "model/data/Management.h"
#include "model/data/MgtInt.h"
#include "model/data/MgtTables.h"

namespace kelvo::data {

using detail::ComponentKey;
using detail::RowInteger;

namespace {

// The row that dates a component for its year shift.
struct ShiftReference {
  const char* Table = nullptr;
  const char* YearColumn = "Year";
  const char* DoyColumn = "DOY";
  const char* MissingFatal = nullptr;  // fatal report when the table has no row
  const char* FarAhead = nullptr;      // warning when the date lies > 367 days ahead
};

// The rows that may date a component, in the order they are tried: the
// planting row or window its planting code names, then its first irrigation
// and its harvest when those are on reported dates. A later one is only
// tried when the rows before it hold no date (a fallow component of an
// imported rotation has a planting row without one).
std::vector<ShiftReference> ReferencesOf(const db::Recordset& RotationRs) {
  std::vector<ShiftReference> refs;
  const std::string planting = UpperCase(GetFieldString(RotationRs, "IPltI"));
  if (planting == "A")
    refs.push_back({kPlantingAutoTable, "FYear", "FDOY",
                    "No automatic planting information available!",
                    "Planting window opens more than a year after start of rotation component."});
  if (planting == "R")
    refs.push_back({"Mgt_Planting", "Year", "DOY", "No planting date available!",
                    "Planting occurs more than a year after start of rotation component."});
  if (UpperCase(GetFieldString(RotationRs, "IIrrI")) == "R")
    refs.push_back({"Mgt_Irrigation_App", "Year", "DOY", nullptr,
                    "First irrigation is more than a year after start of rotation component."});
  if (GetFieldString(RotationRs, "IHarI") == "R")
    refs.push_back({"Mgt_Harvest_App", "Year", "DOY", nullptr,
                    "Harvest is more than a year after start of rotation component."});
  return refs;
}

}  // namespace

namespace detail {

bool YearShiftOn(MgtDb& db, const db::Recordset& ExpRs, const db::Recordset& RotationRs,
                 const DateRec& today, int& YearShift) {
  const std::vector<ShiftReference> refs = ReferencesOf(RotationRs);
  if (refs.empty()) {
    YearShift = 0;
    return true;
  }
  const std::string component =
      " for rotation component '" + GetFieldString(RotationRs, "Title") + "'";
  const ShiftReference* ref = nullptr;
  const ShiftReference* undated = nullptr;  // the first reference whose row holds no date
  std::int16_t year = -99, doy = -99;
  std::int64_t undatedRow = -1;
  for (const ShiftReference& candidate : refs) {
    std::vector<MgtRow> rows;
    try {
      rows = detail::ComponentRows(db, candidate.Table, detail::KeyOf(ExpRs, RotationRs));
    } catch (const std::exception& failure) {
      if (db.Quiet) throw;
      detail::ReportReadFailure(failure, "ComputeYearShift");
      return false;
    }
    if (rows.empty()) {
      if (candidate.MissingFatal == nullptr) {
        YearShift = 0;
        return true;
      }
      if (!db.Quiet) {
        const std::string text = candidate.MissingFatal;
        ReportError(true, text.substr(0, text.size() - 1) + component + "!");
      }
      return false;
    }
    year = RowInteger(rows[0], candidate.YearColumn);
    doy = RowInteger(rows[0], candidate.DoyColumn);
    if (!IsMissingDate(year) && !IsMissingDate(doy) && DayInItsYear(year, doy)) {
      ref = &candidate;
      break;
    }
    // A fallow's empty planting row dates nothing by design: no warning names it.
    const bool fallow = std::string(candidate.Table) == "Mgt_Planting" &&
                        PlantsNothingByDesign(detail::RowNumbers(rows[0]));
    if (undated == nullptr && !fallow) {
      undated = &candidate;
      undatedRow = detail::RowDbnum(rows[0]);
    }
  }
  if (ref == nullptr) {
    // Told once per run, not at every start of the component.
    if (undated != nullptr && !db.Quiet && db.Told.First(undated->Table, undatedRow, "shift"))
      ReportError(false, std::string("No date in the first row of ") + undated->Table +
                             ": rotation component not shifted [ComputeYearShift]");
    YearShift = 0;
    return true;
  }
  DateRec reference;
  SetDateFromYearDoy(year, doy, reference);
  const double span = reference.DateValue - today.DateValue;
  if (span < 0) {
    YearShift = year - today.Year - (doy > today.DOY ? 0 : 1);
  } else {
    YearShift = 0;
    if (span > 367 && !db.Quiet) {
      const std::string text = ref->FarAhead;  // "... start of rotation component."
      ReportError(false, text.substr(0, text.size() - 1) + " '" +
                             GetFieldString(RotationRs, "Title") + "'.");
    }
  }
  return true;
}

}  // namespace detail

void ComputeYearShift(MgtDb& db, const db::Recordset& ExpRs, const db::Recordset& RotationRs,
                      int& YearShift) {
  detail::YearShiftOn(db, ExpRs, RotationRs, CurrentDate, YearShift);
}

}  // namespace kelvo::data
