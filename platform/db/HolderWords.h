// Internals of the database layer: the words that tell who holds a database
// file against what this program asks of it (an open mark, a writer claim,
// a replacement). Every sentence of a holder is built here, once; who holds
// the file is found by the locks (Locks.h: LockLook::WhoHolds, this
// process's register, the processes that have the file open).
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace kelvo::db::detail {

// Who holds a file.
enum class HeldBy {
  Unknown,               // somebody of this process, no longer told apart
  RunHere,               // a run of this program is writing it
  ReplacementHere,       // this program is replacing it
  WindowHere,            // another window (connection) of this program has it open
  RunElsewhere,          // a run of another program is writing it
  ReplacementElsewhere,  // another program is replacing it
  OpenElsewhere,         // another program has it open
};

struct Holder {
  Holder(HeldBy by = HeldBy::Unknown, std::string whose = {}) : by(by), whose(std::move(whose)) {}
  HeldBy by;
  // Who that is, where the system tells it: the process(es) (ProcessText,
  // HoldersText) and the owner of the file's lock file when that is
  // another user (ForeignLockFileText), joined by "; "; "" when nothing is
  // told.
  std::string whose;
};

// The sentence of a file `path` that is in use, naming its holder:
// "The file '<path>' is in use: a run is writing it (<whose>).", "... is in
// use: it is being replaced.", "... is in use by another window of this
// program.", "... is in use: another program is replacing it (<whose>).",
// "... is in use by another program (<whose>).", each without the brackets
// when `whose` is empty; "The file '<path>' is in use." for Unknown.
std::string InUseText(const std::string& path, const Holder& holder);

// The words of a writer claim on the file `path` that its holder refuses,
// without an ending stop: "a run is writing '<path>' (<whose>)", "'<path>'
// is being replaced", "another program is replacing '<path>' (<whose>)",
// "another program holds '<path>' (<whose>)", each without the brackets
// when `whose` is empty.
std::string ClaimRefusalText(const std::string& path, const Holder& holder);

// The process `pid` as a message names it: "the program 'sleep', process
// 4242, of the user 'nobody'", with what of it the system tells; "" when
// `pid` is 0 or less.
std::string ProcessText(pid_t pid);

// A process that holds a file open, and whether it is writing the file (a
// run: it holds the writer byte exclusively).
struct FileHolder {
  pid_t pid = 0;
  bool writing = false;
};

// The words of the processes that hold a file: the one writing it (else
// the first) as ProcessText names it, and how many others hold it: "the
// program 'kelvo', process 42, of the user 'ann', and 2 other processes".
// "" when there are none.
std::string HoldersText(const std::vector<FileHolder>& holders);

// The owner of the lock file at `lockPath` when it is not the user running
// this program: "its lock file '<lockPath>' belongs to the user '<name>'";
// "" when it is this user's or nothing stands there.
std::string ForeignLockFileText(const std::string& lockPath);

// `first` and `second` joined by "; ", either of them possibly empty.
std::string JoinedBySemicolon(const std::string& first, const std::string& second);

}  // namespace kelvo::db::detail
