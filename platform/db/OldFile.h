// Internals of the replacement layer: holding the old file of a target
// before it is replaced or put back (its journal settled first), and putting
// a kept old copy back in its place.
#pragma once

#include "platform/db/RawDb.h"

#include <string>

namespace kelvo::db::detail {

// Opens the file that stands at `real` (when one does) and locks it
// exclusively, which rolls back a hot journal into it and waits out (for
// BusyTimeout()) a writer that is still at work; a file that is not a
// database has no journal of its own. With the file locked (or absent), no
// connection owns what SQLite left beside it: a journal still there is not
// hot, and would only be taken for the next file of that name, so it is
// removed. A journal there that is not played back (JournalRefusal) is
// left alone, and the file is not held: the reason names it. Returns "" or
// why the file cannot be held; `busy` when another holds it.
std::string HoldOldFile(const std::string& real, RawDb& old, bool& busy);

// Puts the kept old file back under its target's name; a kept name that is
// a second name of the target itself is only removed. Only a plain file is
// put back: a link there would put a link to elsewhere in the target's place.
// False on failure.
bool PutBackOldCopy(const std::string& kept, const std::string& real);

}  // namespace kelvo::db::detail
