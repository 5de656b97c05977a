// The management codes a run looks up in the system database's parameter
// tables (see ParameterCodes.h).
#include "foundation/ParameterCodes.h"

#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "platform/db/Catalog.h"

namespace kelvo {

namespace {

constexpr CodeLookup kCodeLookups[] = {
    {"Mgt_Fertilizer_App", "IFType", "Fert_Par", "Fertilizer", "Fertilizer type"},
    {"Mgt_Residue_App", "ResCode", "Residue_Par", "Residue", "Residue type"},
    {"Mgt_Tillage_App", "TImpl", "Till_Par", "Tillage", "Tillage implement"},
};

}  // namespace

const CodeLookup* CodeLookupOf(std::string_view table) {
  for (const CodeLookup& lookup : kCodeLookups)
    if (table == lookup.Table) return &lookup;
  return nullptr;
}

std::string LookedUpCodeOf(const db::Value* cell) {
  return Trim(FieldValueString(cell, "", ""));
}

std::string ParameterRowQuery(const CodeLookup& lookup) {
  return "SELECT * FROM " + db::QuoteName(lookup.ParTable) +
         " WHERE [Code] = ? ORDER BY [dbnum] LIMIT 1";
}

bool ParameterCodes::Holds(const CodeLookup& lookup, const std::string& code) {
  const auto key = std::make_pair(std::string(lookup.ParTable), code);
  if (const auto it = read_.find(key); it != read_.end()) return it->second;
  // Every table of the system database keys its rows by dbnum, never Null.
  const bool held = !gdb_.QueryValue(ParameterRowQuery(lookup), {db::Value(code)}).IsNull();
  read_.emplace(key, held);
  return held;
}

}  // namespace kelvo
