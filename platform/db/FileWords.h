// The words of a file's failures that need no engine: a file another
// program holds, and an operating system error number. The database layer's
// plain-file steps and its failures of a database both say them.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvo::db {

// A failure of a plain file this program reads or writes itself (a report,
// a list, an export, a text file it imports): what() says it whole, naming
// the file ("The file 'a.txt' could not be written: the disk is full."),
// and Reason() says why alone ("the disk is full."), for a message that
// names the file already (FailureText).
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& path, const std::string& failed, const std::string& reason)
      : std::runtime_error("The file '" + path + "' " + failed + ": " + reason + "."),
        path_(path),
        reason_(reason + ".") {}
  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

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
