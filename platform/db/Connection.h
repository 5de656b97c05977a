// Connection to one database file. Every database file of Kelvo is an SQLite
// file; a connection is opened from the connection text whose "Data Source="
// names the file. Only this layer calls SQLite; every failure becomes a db::Error that
// carries SQLite's message, the file and the statement.
#pragma once

#include "platform/db/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

struct sqlite3;

namespace kelvo::db {

namespace detail {
struct Link;
}

// Why a database file could not be read or written, as a user is told it
// (FailureText): Other for everything else (a refused value, a duplicate
// key), whose message says it. JournalRefused: a file beside it that is not
// played back as its journal (JournalGuard.h) keeps it unopened; the
// message says which and why. LinkRefused: a symbolic link on the path is
// not followed (another user's at the name, or at a folder of the path in a
// folder others may write), or the engine found another file at the name
// than the one checked; the message says which, after the file's name.
// OutOfMemory: the engine could not have the memory it needed; no fault of
// the file or of the row, but every write after it may fail the same way.
enum class Cause {
  Other,
  Full,
  OutOfMemory,
  InUse,
  ReadOnly,
  Damaged,
  NotADatabase,
  DiskError,
  CannotOpen,
  JournalRefused,
  LinkRefused
};

// A database failure: SQLite's message with the file and the statement or table.
// what() holds all three (for logs); message() the message alone. A value
// refused for a field also names the field and the reason.
class Error : public std::runtime_error {
 public:
  Error(const std::string& message, std::string file, std::string statement);
  Error(const std::string& message, std::string file, std::string statement, Cause cause)
      : Error(message, std::move(file), std::move(statement)) {
    cause_ = cause;
  }
  const std::string& message() const { return message_; }
  const std::string& file() const { return file_; }
  const std::string& statement() const { return statement_; }
  const std::string& field() const { return field_; }
  const std::string& reason() const { return reason_; }
  // Names the refused field and the reason ("'abc' is not a number").
  Error& ForField(std::string field, std::string reason);
  // The sentence a user reads instead of the message (a duplicate key:
  // "Another row has the same Code."), without table, file or statement.
  Error& ForUser(std::string text) {
    userText_ = std::move(text);
    return *this;
  }
  const std::string& userText() const { return userText_; }
  // True when the file was locked by another connection for longer than the
  // busy timeout (SQLite's "database is locked"): another program is
  // writing it or holds it.
  bool InUse() const { return cause_ == Cause::InUse; }
  Error& MarkInUse() {
    cause_ = Cause::InUse;
    return *this;
  }
  Cause cause() const { return cause_; }
  // True when the failure is the file's rather than the row's (a full disk,
  // a file in use, read-only or damaged, a file no longer at its name), or
  // the machine's (the memory ran out): the writes after it fail the same
  // way or land wherever they still fit, so a run of writes (an import)
  // stops at it.
  bool OfTheFile() const { return cause_ != Cause::Other || leftItsName_; }
  // True when the file is no longer the file at its name: another file (or
  // a link), or another folder in place of a folder of its path, was put
  // there since the connection opened it. Nothing more can be written to it
  // through the connection: every later write fails the same way.
  bool LeftItsName() const { return leftItsName_; }
  Error& AsLeftItsName() {
    leftItsName_ = true;
    return *this;
  }
  // True when the file was not opened because this program holds another
  // file by its name, one it opened before this one was put there: the name
  // opens once the program has let go of the file it holds.
  bool HeldFileLeftItsName() const { return heldLeft_; }
  Error& AsHeldFileLeftItsName() {
    heldLeft_ = true;
    return *this;
  }
  // The system's error number at the step that failed (0: none known): for
  // a file that cannot be opened, why (CauseText says it in words).
  int systemError() const { return systemError_; }
  Error& WithSystemError(int error) {
    systemError_ = error;
    return *this;
  }
  // The same failure told of another file: the one the user knows, where
  // this one failed in a work file made for it.
  Error OfFile(std::string file) const;

 private:
  std::string message_;
  std::string file_;
  std::string statement_;
  std::string field_;
  std::string reason_;
  std::string userText_;
  Cause cause_ = Cause::Other;
  int systemError_ = 0;
  bool leftItsName_ = false;
  bool heldLeft_ = false;
};

// What a user is told of a failure: for a database error that failed for a
// cause of the file, the cause in plain words ("The file is read-only.", for
// a file in use FileInUseByAnotherProgram()); for a refused value "Field 'X': "
// and the reason; for a duplicate key or a missing required value, which
// field, in the words of the grids that show it ("Another row has the same
// Code."); otherwise its message; never the file or the statement.
// Memory that could not be had (std::bad_alloc): "There is not enough
// memory.". Other exceptions: their what().
std::string UserMessage(const std::exception& e);

// The cause of a database failure in plain words, without an ending stop,
// starting in lower case: "the file 'a.Sdb' is damaged"; "the file is
// damaged" when `nameFile` is false or the error names no file. A journal
// that is not played back is named whatever `nameFile` says ("the file's
// journal 'a.Sdb-journal' is a folder, not a file; it was left alone"), and
// a link that is not followed is named as the file is ("the file 'a.Sdb'
// is a symbolic link of another user (nobody) that leads to ..."). A file
// that cannot be opened says why where the system said it: "the file
// cannot be opened: its name is too long" (a name of the path longer than
// the system takes; "its path is too long" for a path longer than the
// system or the engine takes), "...: there is no such file or folder",
// "...: too many files are open" (the process's or the system's limit).
// Empty for a failure of Cause::Other.
std::string CauseText(const Error& e, bool nameFile);

// The path named by "Data Source=" in a connection text (the rest of the text
// is ignored); a text without it is taken as a plain path.
std::string DataSourceOf(const std::string& connectionText);

class Connection {
 public:
  enum class Mode { ReadWrite, ReadOnly, Create };

  // Opens the file named by the connection text. ReadWrite and ReadOnly
  // refuse a missing file or one that is not a database; Create makes it.
  // Writable files use the rollback journal (never WAL) and wait up to 5 s
  // for a lock held by another connection.
  explicit Connection(const std::string& connectionText, Mode mode = Mode::ReadWrite);
  // Another handle on an open file (a recordset's active connection).
  explicit Connection(std::shared_ptr<detail::Link> link) : link_(std::move(link)) {}
  ~Connection();
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& path() const;

  // Runs one or more SQL statements without parameters (schema scripts).
  void ExecuteScript(const std::string& sql);

  // Runs one statement with bound parameters (?1.. or ? in order) and
  // returns the number of rows it changed.
  int Execute(const std::string& sql, const std::vector<Value>& params = {});

  // The first column of the first row of a query, Null when it gives no row.
  Value QueryValue(const std::string& sql, const std::vector<Value>& params = {});

  // Row id of the last row inserted on this connection (its dbnum).
  std::int64_t LastInsertId() const;

  // Rows written on this connection since it opened (inserted, changed or
  // deleted, by any statement); a count that has not moved tells a reader
  // that what it read before is still current.
  std::int64_t TotalChanges() const;

  // True while a transaction is open on this connection.
  bool InTransaction() const;

  // True when the file this connection has open is no longer the file at
  // its name: another file, or another folder in place of a folder of its
  // path, was put there, or the file was removed or renamed, since it was
  // opened (the name as given, links followed, compared by device and inode
  // with the file opened). The connection still reads the file it opened;
  // the engine refuses a write transaction that starts on it
  // (Error::LeftItsName), but one under way when the name changed goes on
  // into the file it opened.
  bool LeftItsName() const;

  // Where the file this connection has open stands now (files::
  // PathOfOpenFile): after it left its name, the path what was written to it
  // can be found at; none when it stands in no folder, or is not known.
  std::optional<std::string> FileNowAt() const;

  // Throws the Error of a file no longer at its name (LeftItsName, told as
  // Error::LeftItsName) when it is not. An operation that writes the file
  // checks before it commits (`written` false: "..., so it was not
  // written", and it rolls back) and once more after its last commit
  // (`written` true: what was written is in the file that was opened, not
  // at that name): it never ends as done with its rows somewhere else.
  void CheckAtItsName(bool written) const;

  // The file's open mark (see OpenMark): Unmark lets other programs replace
  // the file while this connection stays open unused (a cache that checks
  // the file is still the same before using it again); Remark marks it
  // again, throwing db::Error while a replacement holds the file.
  void Unmark();
  void Remark();

  sqlite3* handle() const;
  const std::shared_ptr<detail::Link>& link() const { return link_; }

 private:
  std::shared_ptr<detail::Link> link_;
};

// For tests: a function called with the name a file is opened by, after the
// file was checked (and, for a connection, marked) and before the engine
// opens it; a test puts another file or a link at the name, or in place of a
// folder of its path, with it. Empty: none.
void SetEngineOpenHook(std::function<void(const std::string&)> hook);

// For tests: a function called with a file's name right after a transaction
// of it (an outermost one) was committed; a test puts another file at the
// name with it, after the rows were written. Empty: none.
void SetCommitHook(std::function<void(const std::string&)> hook);

// A transaction on a connection, rolled back unless committed. Transactions
// nest: an inner one is a savepoint of the outer, so its rollback undoes only
// its own writes. Commit or roll back every one before the next outer one.
class Transaction {
 public:
  explicit Transaction(Connection& conn);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit();
  void Rollback();
  bool IsActive() const { return active_; }

 private:
  void Run(const std::string& sql);
  std::shared_ptr<detail::Link> link_;
  int depth_ = 0;
  bool active_ = false;
};

}  // namespace kelvo::db
