// The limits (Min and Max) that the data dictionary Kelvo.Ddb gives a field
// of a table, read in one place for every check that compares a value with
// them: the experiment validation, the run's checks of its daily weather and
// of management amounts, and the soil builder. Also the words of a value
// outside its limit, which every such check writes alike.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Value.h"

namespace kelvo {

// The limits of one field as the dictionary stores them. A limit is
// inclusive: a value equal to it lies inside.
struct DictionaryLimit {
  bool Found = false;  // the dictionary has a row for the table and field
  db::Value Min;       // Null: no lower limit (a damaged dictionary may hold text)
  db::Value Max;       // Null: no upper limit
  // A limit as a number; nullopt when there is none or it is not a number.
  std::optional<double> MinNumber() const { return Min.ToNumber(); }
  std::optional<double> MaxNumber() const { return Max.ToNumber(); }
};

// The limits of the dictionary on an open connection (not owned), each
// table and field read once (the first row of Data_Dictionary for them,
// letter case ignored, as the dictionary's names compare). Database
// failures throw db::Error.
class DictionaryLimits {
 public:
  explicit DictionaryLimits(db::Connection& ddb) : ddb_(ddb) {}
  const DictionaryLimit& Of(const std::string& table, const std::string& field);

 private:
  db::Connection& ddb_;
  std::map<std::string, DictionaryLimit> read_;  // by upper-cased "TABLE|FIELD"
};

// The words of a value below its lower limit (below true) or above its
// upper limit: "must be greater than .5", "must be less than 366". These
// are the program's long-standing words; the limit itself is inclusive (a
// value equal to it passes), and a day beyond its year is told by the
// management checks in their own words before any limit.
// The limit is written as a plain number, without a leading blank or a 0
// before the point.
std::string LimitPhrase(bool below, double limit);

}  // namespace kelvo
