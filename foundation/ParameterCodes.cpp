// The management codes a run looks up in the system database's parameter
// tables (see ParameterCodes.h).
#include "foundation/ParameterCodes.h"

#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "platform/db/Catalog.h"
#include "platform/db/Statement.h"

namespace kelvo {

namespace {

// Ties the code of a management row to the parameter table that has to hold it, and answers
// whether it does. CodeLookupOf finds the entry here by management table, LookedUpCodeOf turns the
// row's cell into the key, and ParameterRowQuery builds the statement to which
// ParameterCodes::Holds binds that key. Holds keeps each answer as long as its object lives, so a
// row added to the database afterwards goes unnoticed by that object.
constexpr CodeLookup kCodeLookups[] = {
    {"Mgt_Fertilizer_App", "IFType", "Fert_Par", "Fertilizer", "Fertilizer type"},
    {"Mgt_Residue_App", "ResCode", "Residue_Par", "Residue", "Residue type"},
    {"Mgt_Tillage_App", "TImpl", "Till_Par", "Tillage", "Tillage implement"},
};

}  // namespace

const CodeLookup* CodeLookupOf(std::string_view table) {
  // The name must match in letter case too. The pointer returned leads into the constant array, so
  // it stays valid and is not to be freed.
  for (const CodeLookup& lookup : kCodeLookups)
    if (table == lookup.Table) return &lookup;
  return nullptr;
}

std::string LookedUpCodeOf(const db::Value* cell) {
  return Trim(FieldValueString(cell, "", ""));
}

std::string ParameterRowQuery(const CodeLookup& lookup) {
  // SQL cannot bind a table name, so it is quoted into the text, while the code stays a bound
  // value.
  return "SELECT * FROM " + db::QuoteName(lookup.ParTable) +
         " WHERE [Code] = ? ORDER BY [dbnum] LIMIT 1";
}

const std::vector<RunParameterTable>& RunParameterTables() {
  static const std::vector<RunParameterTable> tables = {
      {"Soil_Bio_Kinetic_Par", "the decay rates of the soil and of the residues",
       "a run ends with a fatal error as it starts"},
      {"Crop_Par", "the names of the crops and the nutrient contents of their residues",
       "a run goes on without the names, with a warning each time it looks for one, and "
       "ends before its first day where its initial conditions place a previous crop's "
       "residues"},
      {"Irr_Par", "the names of the irrigation methods",
       "a run with irrigation rows, dated or automatic, of a method it applies ends with a "
       "fatal error before its first day"},
      {"Fert_Par", "the fertilizer types of the fertilizer rows",
       "a run with fertilizer rows ends with a fatal error before its first day"},
      {"Residue_Par", "the residue types of the residue rows",
       "a run with residue rows ends with a fatal error before its first day"},
      {"Till_Par", "the implements of the tillage rows and of the initial tillage",
       "a run with tillage rows or an initial tillage ends with a fatal error before its first "
       "day"},
  };
  return tables;
}

bool ParameterCodes::Holds(const CodeLookup& lookup, const std::string& code) {
  const auto key = std::make_pair(std::string(lookup.ParTable), code);
  // Presence of the key decides, not the stored value, so a code found missing is not queried
  // again either.
  if (const auto it = read_.find(key); it != read_.end()) return it->second;
  db::Statement query(gdb_, ParameterRowQuery(lookup));
  query.Bind(1, db::Value(code));
  // When this throws, nothing has been stored and the next call queries again.
  const bool held = query.Step();
  read_.emplace(key, held);
  return held;
}

}  // namespace kelvo
