// The one place where a database failure becomes the sentence a user reads:
// what failed, the file once, and the cause in plain words (a full disk, a
// file in use, read-only, damaged, or not a KELVO data file). The engine's
// own text, the statement and the bracketed file stay in what() for logs.
#pragma once

#include "platform/db/Connection.h"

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
// ("The file 'a.Xdb' could not be written: it is read-only.").
std::string FailureText(std::string_view what, const std::exception& e);

// The cause of a database failure in plain words, without an ending stop,
// starting in lower case: "the file 'a.Sdb' is damaged"; "the file is
// damaged" when `nameFile` is false or the error names no file. A journal
// that is not played back is named whatever `nameFile` says ("the file's
// journal 'a.Sdb-journal' is a folder, not a file; it was left alone"), and
// a link that is not followed is named as the file is ("the file 'a.Sdb'
// is a symbolic link of another user (nobody) that leads to ...").
// Empty for a failure of Cause::Other.
std::string CauseText(const Error& e, bool nameFile);

// "<subject> is in use by another program": the words of a file another
// program holds, without an ending stop. `subject` names the file ("the
// file 'a.Xdb'", "'a.Xdb'", "it").
std::string InUseByAnotherProgram(std::string_view subject);

// The sentence of it: "The file '<path>' is in use by another program.";
// without a path "The file is in use by another program.".
std::string FileInUseByAnotherProgram(std::string_view path = {});

// An operating system error number in plain words ("the disk is full", "a
// disk error (the disk could not be read or written)"), for messages about
// files written without the engine.
std::string SystemErrorText(int error);

}  // namespace kelvo::db
