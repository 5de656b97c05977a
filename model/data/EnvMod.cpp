// The weather-modification record's reset and the code-name lookup of the
// management event lines.
#include "model/data/EnvMod.h"

#include <array>

#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/data/DataInt.h"

namespace kelvo::data {

// Resets the weather modifications to pairs that change nothing, and resolves parameter-table
// codes to display names. A lookup matches the table name against a fixed list, then queries by
// code; its result separates a failed read from a name that is merely unknown.
void InitEnvModRecord(EnvMod& env) {
  env.Active = false;
  for (auto* pair : {&env.RadFac, &env.TxFac, &env.TnFac, &env.PrcFac, &env.Spare1Fac,
                     &env.Spare2Fac, &env.DayFac})
    *pair = "A";
  env.RadAdj = env.TxAdj = env.TnAdj = env.PrcAdj = 0;
  env.Spare1Adj = env.Spare2Adj = env.DayAdj = 0;
}

namespace {

// The parameter tables whose codes the event lines name.
constexpr std::array<const char*, 5> kCodeTables = {"Crop_Par", "Fert_Par", "Irr_Par",
                                                    "Residue_Par", "Till_Par"};

// Returns the list's own spelling, so "crop_par" gives "Crop_Par" and the caller's text never
// reaches the SQL, where a table name cannot be a bound parameter.
const char* CodeTable(const std::string& name) {
  for (const char* table : kCodeTables)
    if (UpperCase(table) == UpperCase(name)) return table;
  return nullptr;
}

}  // namespace

void LookupCodeName(db::Connection& GdbConn, const std::string& table, const std::string& code,
                    std::string& name) {
  ReadCodeName(GdbConn, table, code, name);
}

bool ReadCodeName(db::Connection& GdbConn, const std::string& table, const std::string& code,
                  std::string& name) {
  // Set before any exit, so an unlisted table, an absent row, an empty Name or an exception all
  // leave "unknown".
  name = "unknown";
  const char* known = CodeTable(Trim(table));
  // An unlisted table counts as an answered lookup, not a failure.
  if (known == nullptr) return true;
  try {
    db::Recordset rs = detail::OpenRows(GdbConn, known, {"Code"}, {Trim(code)});
    if (rs.Eof()) return true;
    const db::Value& value = rs.GetValue("Name");
    if (!value.IsNull() && !value.ToText().empty()) name = value.ToText();
    return true;
  } catch (const std::exception& failure) {
    ReportError(false, db::FailureText("Name of " + Trim(code) + " not read from " + known,
                                       failure) +
                           " [LookupCodeName]");
    return false;
  }
}

}  // namespace kelvo::data
