// The data dictionary's limits of a field, read once per table and field.
#include "foundation/DictionaryLimits.h"

#include "foundation/Numeric.h"
#include "platform/db/Recordset.h"

namespace kelvo {

// Looks limits up by table and field and keeps each answer in a map, so a repeated question costs
// no query.
const DictionaryLimit& DictionaryLimits::Of(const std::string& table, const std::string& field) {
  const std::string key = UpperCase(table) + "|" + UpperCase(field);
  const auto it = read_.find(key);
  if (it != read_.end()) return it->second;
  DictionaryLimit limit;
  db::Recordset rs(ddb_,
                   "SELECT [Min], [Max] FROM [Data_Dictionary] WHERE [Table] = ? AND [Field] = ? "
                   "ORDER BY [dbnum] LIMIT 1",
                   {db::Value(table), db::Value(field)});
  if (!rs.Eof()) {
    limit.Found = true;
    limit.Min = rs.GetValue(0);
    limit.Max = rs.GetValue(1);
  }
  // A field without a row is stored too, with Found false, and is not queried again. Map entries
  // do not move, so returned references outlive later calls.
  return read_.emplace(key, std::move(limit)).first->second;
}

std::string LimitPhrase(bool below, double limit) {
  return std::string(below ? "must be greater than " : "must be less than ") +
         Trim(Str(limit));
}

}  // namespace kelvo
