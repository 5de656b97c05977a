// The sweep of what killed programs left beside database files of a Kelvo
// kind.
#pragma once

#include <string>

namespace kelvo::db {

// Settles, in the folder, what killed programs left beside database files of
// a Kelvo kind (FileKinds.h) and no living program holds: a set whose
// replacement did not finish is put back whole, the old copies of a
// finished set, work files of replacements and lock files are removed.
// A set file is acted on only when it is whole (or cut short by a kill, and
// then only removed), bears the name of one of its members, and every
// member it names is a file of a Kelvo kind in the folder itself (no path
// that leaves it, by ".." or a symbolic link); any other is left as it
// stands and named on the standard error. A kept old file without its set
// file is a user's copy (or an older version's) and stays. Files of other
// names, however they are named, are never touched. Done once per folder
// and process by the first OpenMark; callable again. An OpenMark and a
// replacement settle what was left beside their own file before they start.
void SweepLeftovers(const std::string& folder);

}  // namespace kelvo::db
