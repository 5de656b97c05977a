// Internal helpers of the data-file operations: file identity, lower-case
// text, and the row copier that the upgrade, the experiment copy and the
// packaging copies share.
#pragma once

#include "foundation/Numeric.h"
#include "platform/db/Connection.h"
#include "platform/db/Value.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kelvo::datafiles {

// ASCII letters in lower case; other bytes unchanged (Numeric.h).
using kelvo::LowerAscii;

// True when both paths name one existing file (the same file reached by two
// spellings, a link, "./"); two paths of which one is missing are compared
// by their absolute, normalised form.
bool SameFile(const std::string& a, const std::string& b);

// The canonical form of a path (links resolved where the file exists).
std::string CanonicalPath(const std::string& path);

// How CopyRows writes each row.
struct RowCopyOptions {
  bool keepDbnum = false;  // true: dbnum copied (upgrade); false: the destination numbers its rows
  bool skipNulls = false;  // true: Null source values are not written (the destination default stays)
  // Columns given a fixed value instead of the source's (ExpID := the target id).
  std::vector<std::pair<std::string, db::Value>> set;
  std::function<void(long row)> onRow;  // called before each row is written, counting from 1
};

// Copies the rows of `table` that satisfy `where` (SQL on fixed column names
// with "?" parameters; empty: every row), in `orderBy` order (empty: stored
// order), from src to dst. Every source column is written to the destination
// column of the same name (letter case ignored), converted and checked as a
// field assignment is. Throws db::Error or std::runtime_error when a table or
// a column is missing at the destination or a value is refused; the caller's
// transaction then undoes the rows written. Returns the rows copied.
long CopyRows(db::Connection& src, db::Connection& dst, const std::string& table,
              const std::string& where, const std::vector<db::Value>& params,
              const std::string& orderBy, const RowCopyOptions& options);

// Deletes the rows of `table` that satisfy `where` and checks that none is
// left; throws on a failure.
void DeleteRows(db::Connection& dst, const std::string& table, const std::string& where,
                const std::vector<db::Value>& params);

}  // namespace kelvo::datafiles
