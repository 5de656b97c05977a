// The experiment editor's rules that need no window (see ExpLogic.h).
#include "ui/experiment/ExpLogic.h"

#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "platform/db/Catalog.h"
#include "platform/db/Failure.h"

namespace kelvo {

RunSwitches SwitchesOfMode(int mode) {
  switch (mode) {
    case 0: return {"Y", "Y", "Y"};
    case 1: return {"N", "Y", "Y"};
    case 2: return {"N", "N", "Y"};
    default: return {"N", "N", "N"};
  }
}

static bool IsYes(const db::Value& v) {
  return v.Kind() == db::ValueKind::Text && UpperCase(v.AsText()) == "Y";
}

int RunModeOfSwitches(const db::Value& pho, const db::Value& nit, const db::Value& wat) {
  if (IsYes(pho)) return 0;
  if (IsYes(nit)) return 1;
  if (IsYes(wat)) return 2;
  return 3;
}

void ApplyModelSwitches(int mode) {
  PhosphorusOn = mode == 0;
  NitrogenOn = mode <= 1;
  WaterBalanceOn = mode <= 2;
}

std::string IdText(double id) { return Trim(Str(id)); }

// The whole number a run parameter's text is saved as in its whole-number
// field, and so the number the run reads.
static double StoredWhole(const std::string& text) { return RoundHalfEven(Val(text)); }

std::optional<BaseCheckFailure> CheckRunParameters(const std::string& syear,
                                                   const std::string& sdoy,
                                                   const std::string& nyrs,
                                                   const std::string& frop) {
  if (StoredWhole(syear) <= 0) return BaseCheckFailure{7, "Start year must be identified."};
  const double doy = StoredWhole(sdoy);
  if (doy <= 0 || doy > 366)
    return BaseCheckFailure{8, "Valid Start day of year (DOY) must be entered."};
  if (StoredWhole(nyrs) <= 0) return BaseCheckFailure{3, "Number of years must be identified."};
  if (StoredWhole(frop) <= 0)
    return BaseCheckFailure{4, "Output frequency (days) must be identified."};
  return std::nullopt;
}

bool DeleteComponentRows(db::Connection& conn, double expId, double rcId, std::string& error,
                         const std::function<void(const std::string&)>& progress) {
  try {
    db::Transaction tx(conn);
    conn.Execute("DELETE FROM [Rotation_Components] WHERE [ExpID] = ? AND [RcID] = ?",
                 {expId, rcId});
    for (const char* table : kComponentTables) {
      // An older file may lack a table: it has no rows to delete.
      const auto found = db::FindTable(conn, table);
      if (!found) continue;
      if (progress) progress(table);
      conn.Execute("DELETE FROM " + db::QuoteName(*found) + " WHERE [ExpID] = ? AND [RcID] = ?",
                   {expId, rcId});
    }
    tx.Commit();
    return true;
  } catch (const std::exception& e) {
    error = db::FailureText("", e);
    return false;
  }
}

}  // namespace kelvo
