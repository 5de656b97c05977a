// The words of a file's failures that need no engine: a file another
// program holds, and an operating system error number. The database layer's
// plain-file steps and its failures of a database both say them.
#pragma once

#include <string>
#include <string_view>

namespace kelvo::db {

// "<subject> is in use by another program": the words of a file another
// program holds, without an ending stop. `subject` names the file ("the
// file 'a.Xdb'", "'a.Xdb'", "it").
std::string InUseByAnotherProgram(std::string_view subject);

// The sentence of it: "The file '<path>' is in use by another program.";
// without a path "The file is in use by another program.".
std::string FileInUseByAnotherProgram(std::string_view path = {});

// The words of memory that could not be had (the engine's or the
// program's own), without an ending stop: "there is not enough memory".
std::string OutOfMemoryText();

// An operating system error number in plain words ("the disk is full", "a
// disk error (the disk could not be read or written)"), for messages about
// files written without the engine.
std::string SystemErrorText(int error);

}  // namespace kelvo::db
