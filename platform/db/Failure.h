// Where a database failure becomes the sentence a user reads: what failed,
// the file once, and the cause in plain words (a full disk, a file in use,
// read-only, damaged, or not a KELVO data file). The engine's
// own text, the statement and the bracketed file stay in what() for logs.
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/FileWords.h"

#include <exception>
#include <string>
#include <string_view>

namespace kelvo::db {

// The sentence a user reads of a failure. `what` says what failed ("Results
// could not be saved", "Soil 'S1' could not be copied; nothing was
// written."); it may name the file, which the cause then does not name
// again. The cause follows after a colon, or as a sentence of its own when
// `what` ends a sentence or a line:
//   "Results could not be saved: the disk is full, or the file 'a.Rdb' has
//    reached its size limit."
// A database error without a cause of the file adds its message (a refused
// value: "Field 'X': " and the reason) as it stands; other exceptions add
// their what(), with "it" for a file it starts by naming that `what` names
// ("The file 'a.Xdb' could not be written: it is read-only."), and a
// replacement refused for what stands in its way, of the file `what` names,
// adds that reason alone ("The file 'a.Xdb' could not be created: its work
// file 'a.Xdb.new~' is a symbolic link, ..."). The cause is
// worded by CauseText (Connection.h), the words of a file another program
// holds and of a system error by FileWords.h. Memory that could not be had
// (std::bad_alloc) is said in words, as the engine's out of memory is:
//   "Soil 'S1' was not imported: there is not enough memory."
// A plain file's failure (FileError) of the file `what` names adds why
// alone: "The report could not be written to 'Report.Txt': the disk is
// full." Every cause ends with a full stop, a text that lacks one included.
std::string FailureText(std::string_view what, const std::exception& e);

// True when a failure ends a run of writes (an import) where it stands: a
// database failure of the file or of the machine (Error::OfTheFile: a full
// disk, a file no longer at its name, memory the engine could not have), or
// memory the program could not have (std::bad_alloc). The writes after it
// would fail the same way, or land wherever they still fit. Any other
// failure is a row's own (a refused value): the other rows are written.
bool EndsTheWrites(const std::exception& e);

}  // namespace kelvo::db
