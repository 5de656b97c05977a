// Opening and closing database files, running statements with bound
// parameters, transactions, and the translation of SQLite failures.
#include "platform/db/Connection.h"

#include "platform/db/BusyTimeout.h"
#include "platform/db/DbInternal.h"
#include "platform/db/EngineOpen.h"
#include "platform/db/FileWords.h"
#include "platform/db/JournalGuard.h"
#include "platform/db/Locks.h"
#include "platform/db/PathChecks.h"
#include "platform/db/PathLinks.h"
#include "platform/db/SideFiles.h"
#include "platform/db/WhatStands.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace kelvo::db {

Error::Error(const std::string& message, std::string file, std::string statement)
    : std::runtime_error(message + (file.empty() ? "" : " [file: " + file + "]") +
                         (statement.empty() ? "" : " [" + statement + "]")),
      message_(message),
      file_(std::move(file)),
      statement_(std::move(statement)) {}

Error& Error::ForField(std::string field, std::string reason) {
  field_ = std::move(field);
  reason_ = std::move(reason);
  return *this;
}

Error Error::OfFile(std::string file) const {
  Error moved(message_, std::move(file), statement_, cause_);
  moved.field_ = field_;
  moved.reason_ = reason_;
  moved.userText_ = userText_;
  moved.systemError_ = systemError_;
  moved.leftItsName_ = leftItsName_;
  moved.heldLeft_ = heldLeft_;
  return moved;
}

namespace {

// Words without an ending stop made a sentence: a capital and a stop.
std::string AsSentence(std::string text) {
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text + ".";
}

// The engine's and the system's own words often end without a stop; a
// message box shows them as a sentence.
std::string WithStop(std::string text) {
  if (!text.empty() && std::string_view(".!?\n").find(text.back()) == std::string_view::npos)
    text += '.';
  return text;
}

}  // namespace

std::string UserMessage(const std::exception& e) {
  const auto* error = dynamic_cast<const Error*>(&e);
  if (!error)
    return dynamic_cast<const std::bad_alloc*>(&e) ? AsSentence(OutOfMemoryText())
                                                     : WithStop(e.what());
  if (error->InUse()) return FileInUseByAnotherProgram();
  if (error->cause() != Cause::Other) return AsSentence(CauseText(*error, false));
  if (!error->field().empty()) return "Field '" + error->field() + "': " + error->reason() + ".";
  if (!error->userText().empty()) return WithStop(error->userText());
  return WithStop(error->message());
}

namespace {

// Why a file cannot be opened, from the system's error number at the step
// that failed: "" where the number says nothing a user can act on.
std::string WhyNotOpened(const Error& e) {
  switch (e.systemError()) {
    case ENAMETOOLONG: {
      // A name longer than a folder takes, or a whole path longer than the
      // system (or the engine) takes.
      for (std::size_t start = 0; start <= e.file().size();) {
        std::size_t end = e.file().find('/', start);
        if (end == std::string::npos) end = e.file().size();
        if (end - start > NAME_MAX) return "its name is too long";
        start = end + 1;
      }
      return "its path is too long";
    }
    case ENOENT:
    case EMFILE:
    case ENFILE: return SystemErrorText(e.systemError());
    default: return "";
  }
}

}  // namespace

std::string CauseText(const Error& e, bool nameFile) {
  const std::string subject =
      nameFile && !e.file().empty() ? "the file '" + e.file() + "'" : std::string("the file");
  switch (e.cause()) {
    case Cause::Full: return "the disk is full, or " + subject + " has reached its size limit";
    case Cause::OutOfMemory: return OutOfMemoryText();
    case Cause::InUse: return InUseByAnotherProgram(subject);
    case Cause::ReadOnly: return subject + " is read-only";
    case Cause::Damaged: return subject + " is damaged";
    case Cause::NotADatabase: return subject + " is not a KELVO data file";
    case Cause::DiskError:
      return subject + " could not be read or written: a disk error";
    case Cause::CannotOpen: {
      const std::string why = WhyNotOpened(e);
      return subject + " cannot be opened" + (why.empty() ? "" : ": " + why);
    }
    case Cause::JournalRefused: return e.message();
    case Cause::LinkRefused: return subject + " " + e.message();
    case Cause::Other: break;
  }
  return "";
}

namespace {

std::atomic<long long> gBusyTimeoutMs{kBusyTimeout.count()};

// For tests: called before the engine opens a file.
std::function<void(const std::string&)> gEngineOpenHook;

// For tests: called after a transaction of a file was committed.
std::function<void(const std::string&)> gCommitHook;

// The open mark of the file `path` for a connection; a mark refused is a
// db::Error of the file: in use, or the reason in words that name what
// stands in the way (a lock name that is a link), which a message names the
// file before.
std::unique_ptr<OpenMark> MarkOpen(const std::string& path,
                                   const detail::WalkedPath* walked = nullptr) {
  try {
    return walked ? std::make_unique<OpenMark>(path, *walked) : std::make_unique<OpenMark>(path);
  } catch (const ReplaceError& e) {
    if (e.InUse())
      throw Error(std::string("Cannot open database: ") + e.what(), path, {}, Cause::InUse);
    if (e.Changed()) throw Error(detail::ChangedText(), path, {}, Cause::LinkRefused);
    throw Error(e.what(), path, {}).ForUser(e.Reason());
  }
}

// True unless the file the mark `mark` holds is another than the one the
// walk `walked` found at its name (a file put there between the two).
bool MarksTheFileWalked(const OpenMark& mark, const detail::WalkedPath& walked) {
  const std::optional<files::FileId> marked = detail::MarkedFileOf(mark.key());
  if (!marked) return true;  // not marked on itself (it may not be read)
  return walked.Id() == marked;
}

// The system's error number of an open the engine could not make, where it
// says why: the one the file layer met opening the file, else the one the
// engine kept (a descriptor it could not have); 0 when neither is known.
int OpenErrorOf(const detail::ExpectOpen& expect, sqlite3* db) {
  if (expect.error() != 0) return expect.error();
  const int kept = db ? sqlite3_system_errno(db) : 0;
  return kept == EMFILE || kept == ENFILE ? kept : 0;
}

// Opens the file the walk `walked` ended at (its resolved name, through no
// link) with the engine, as `db`, and nothing else: a name swapped meanwhile
// (for a link, or a folder of its path for a link) is refused, naming the
// file `path`. The result code of the open; `opened` (when given) receives
// what the open came to (EngineOpened).
struct EngineOpened {
  int error = 0;  // the system's error number of a failed open (OpenErrorOf)
  std::optional<files::FileId> file;  // the file opened, where the layer opened it
};
int OpenWithEngine(const detail::WalkedPath& walked, const std::string& path, int flags,
                   sqlite3** db, EngineOpened* opened = nullptr) {
  const std::string& name = walked.resolved.empty() ? path : walked.resolved;
  const detail::ExpectOpen expect(walked);
  if (gEngineOpenHook) gEngineOpenHook(path);
  const int rc = sqlite3_open_v2(name.c_str(), db, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (opened) {
    opened->error = rc == SQLITE_OK ? 0 : OpenErrorOf(expect, *db);
    opened->file = expect.opened();
  }
  // A link on the resolved name is one put there since the walk.
  const bool symlink =
      rc != SQLITE_OK && *db && sqlite3_extended_errcode(*db) == SQLITE_CANTOPEN_SYMLINK;
  if (expect.refusal().empty() && !symlink) return rc;
  sqlite3_close_v2(*db);
  *db = nullptr;
  throw Error(detail::ChangedText(), path, {}, Cause::LinkRefused);
}

}  // namespace

void SetEngineOpenHook(std::function<void(const std::string&)> hook) {
  gEngineOpenHook = std::move(hook);
}

void SetCommitHook(std::function<void(const std::string&)> hook) { gCommitHook = std::move(hook); }

std::chrono::milliseconds BusyTimeout() { return std::chrono::milliseconds(gBusyTimeoutMs.load()); }

std::chrono::milliseconds SetBusyTimeout(std::chrono::milliseconds wait) {
  return std::chrono::milliseconds(gBusyTimeoutMs.exchange(wait.count()));
}

std::string DataSourceOf(const std::string& connectionText) {
  static const std::string key = "data source=";
  std::string lower = connectionText;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto pos = lower.find(key);
  if (pos == std::string::npos) return connectionText;
  std::string rest = connectionText.substr(pos + key.size());
  auto end = rest.find(';');
  if (end != std::string::npos) rest = rest.substr(0, end);
  auto first = rest.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  auto last = rest.find_last_not_of(" \t");
  return rest.substr(first, last - first + 1);
}

namespace detail {

Link::~Link() {
  for (auto& [sql, st] : statements) sqlite3_finalize(st);
  if (db) sqlite3_close_v2(db);
}

sqlite3_stmt* Link::Cached(const std::string& sql) {
  auto it = statements.find(sql);
  if (it != statements.end()) {
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  if (rc != SQLITE_OK) Fail(db, rc, path, sql);
  statements.emplace(sql, st);
  return st;
}

std::string Upper(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

namespace {
// "UNIQUE constraint failed: T.a, T.b" -> table T, fields "a, b".
void SplitConstraint(const std::string& msg, const std::string& head, std::string& table,
                     std::string& fields) {
  std::string rest = msg.substr(head.size());
  size_t pos = 0;
  while (pos < rest.size()) {
    size_t comma = rest.find(", ", pos);
    std::string item = rest.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    size_t dot = item.find('.');
    if (dot != std::string::npos) {
      if (table.empty()) table = item.substr(0, dot);
      item = item.substr(dot + 1);
    }
    fields += (fields.empty() ? "" : ", ") + item;
    if (comma == std::string::npos) break;
    pos = comma + 2;
  }
}
}  // namespace

bool LockedByAnotherConnection(int rc) { return (rc & 0xff) == SQLITE_BUSY; }

Cause CauseOfResult(sqlite3* db, int rc, int error) {
  if (rc == SQLITE_IOERR_NOMEM) return Cause::OutOfMemory;
  switch (rc & 0xff) {
    case SQLITE_FULL: return Cause::Full;
    case SQLITE_NOMEM: return Cause::OutOfMemory;
    case SQLITE_BUSY: return Cause::InUse;
    case SQLITE_READONLY: return Cause::ReadOnly;
    case SQLITE_CORRUPT: return Cause::Damaged;
    case SQLITE_NOTADB: return Cause::NotADatabase;
    case SQLITE_CANTOPEN: return Cause::CannotOpen;
    case SQLITE_IOERR: {
      // A write the system refused for want of room (a full disk, a quota,
      // the largest file the process may write) is a full disk. SQLite
      // keeps the reason only when it records the error; otherwise it is
      // the last one of the system, as the caller found it.
      const int system = db ? sqlite3_system_errno(db) : 0;
      for (const int e : {system, error})
        if (e == ENOSPC || e == EFBIG || e == EDQUOT) return Cause::Full;
      return Cause::DiskError;
    }
    default: return Cause::Other;
  }
}

void FailIfJournalRefused(sqlite3* db, const std::string& path, const std::string& sql) {
  if (!db) return;
  bool folderMoved = false;
  const std::string refused = TakeJournalRefusal(sqlite3_db_filename(db, "main"), &folderMoved);
  if (refused.empty()) return;
  Error error(refused, path, sql, Cause::JournalRefused);
  if (folderMoved) error.AsLeftItsName();
  throw error;
}

int RawDb::Open(const std::string& path, bool readOnlyIsEnough) {
  refusal_.clear();
  path_ = path;
  systemError_ = 0;
  // The file the walk of its path finds, and no other (as a Connection).
  const WalkedPath walked = WalkPath(path);
  if (!walked.refusal.empty()) {
    refusal_ = "it " + walked.refusal;
    return SQLITE_CANTOPEN;
  }
  if (walked.error != 0) {
    systemError_ = walked.error;
    return SQLITE_CANTOPEN;
  }
  try {
    EngineOpened opened;
    int rc = OpenWithEngine(walked, path, SQLITE_OPEN_READWRITE, &db_, &opened);
    if (rc != SQLITE_OK && readOnlyIsEnough) {
      Close();
      rc = OpenWithEngine(walked, path, SQLITE_OPEN_READONLY, &db_, &opened);
    }
    systemError_ = opened.error;
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db_, 1);
      sqlite3_busy_timeout(db_, static_cast<int>(BusyTimeout().count()));
    }
    return rc;
  } catch (const Error& e) {
    refusal_ = "it " + e.message();
    return SQLITE_CANTOPEN;
  }
}

std::string RawDb::Message() const {
  if (!refusal_.empty()) return refusal_;
  if (systemError_ != 0)
    return CauseText(Error("", path_, "", Cause::CannotOpen).WithSystemError(systemError_), false);
  if (!db_) return "out of memory";
  std::string refused = TakeJournalRefusal(sqlite3_db_filename(db_, "main"));
  if (!refused.empty()) return refused;
  const Cause cause = CauseOfResult(db_, sqlite3_extended_errcode(db_));
  if (cause == Cause::Other) return sqlite3_errmsg(db_);
  return CauseText(Error("", "", "", cause), false);
}

// The fields of a key as the grids head their columns: "Code", "ExpID and
// RcID", "A, B and C".
static std::string FieldsInWords(const std::string& fields) {
  const std::size_t last = fields.rfind(", ");
  if (last == std::string::npos) return fields;
  return fields.substr(0, last) + (fields.find(", ") == last ? " and " : ", and ") +
         fields.substr(last + 2);
}

void Fail(sqlite3* db, int rc, const std::string& path, const std::string& sql) {
  // The system's reason of a failed write, before anything else can change it.
  const int error = errno;
  std::string shown = sql.size() > 300 ? sql.substr(0, 300) + "..." : sql;
  FailIfJournalRefused(db, path, shown);
  // The engine writes no file whose name another file took since it opened
  // it (it would be writing a file that is no longer the user's).
  if (rc == SQLITE_READONLY_DBMOVED)
    throw Error(MovedText(path), path, shown, Cause::LinkRefused).AsLeftItsName();
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const std::string unique = "UNIQUE constraint failed: ";
  const std::string notNull = "NOT NULL constraint failed: ";
  std::string table, fields, user;
  if (msg.rfind(unique, 0) == 0) {
    SplitConstraint(msg, unique, table, fields);
    msg = "Duplicate key in table '" + table + "': another row has the same value of " + fields;
    user = "Another row has the same " + FieldsInWords(fields) + ".";
  } else if (msg.rfind(notNull, 0) == 0) {
    SplitConstraint(msg, notNull, table, fields);
    msg = "Field '" + fields + "' of table '" + table + "' requires a value";
    user = "Field '" + fields + "' requires a value.";
  } else if (msg.rfind("PRIMARY KEY must be unique", 0) == 0) {
    msg = "Duplicate key: " + msg;
  }
  const Cause cause = CauseOfResult(db, rc, error);
  Error failed(msg, path, shown, cause);
  // A file the statement had to open (its journal) that could not be, for
  // want of a descriptor: said so, as of a file the connection opens.
  if (cause == Cause::CannotOpen) {
    const int system = db ? sqlite3_system_errno(db) : 0;
    for (const int e : {system, error})
      if (e == EMFILE || e == ENFILE) {
        failed.WithSystemError(e);
        break;
      }
  }
  throw failed.ForUser(user);
}

int BindValue(sqlite3_stmt* st, int index, const Value& v) {
  switch (v.Kind()) {
    case ValueKind::Null: return sqlite3_bind_null(st, index);
    case ValueKind::Integer: return sqlite3_bind_int64(st, index, v.AsInteger());
    case ValueKind::Real: return sqlite3_bind_double(st, index, v.AsReal());
    case ValueKind::Text:
      return sqlite3_bind_text(st, index, v.AsText().data(), static_cast<int>(v.AsText().size()),
                               SQLITE_TRANSIENT);
    case ValueKind::Blob:
      return sqlite3_bind_blob(st, index, v.AsBlob().data(), static_cast<int>(v.AsBlob().size()),
                               SQLITE_TRANSIENT);
  }
  return SQLITE_MISUSE;
}

Value ColumnValue(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(st, i));
    case SQLITE_TEXT: {
      auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      return Value(std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, i))));
    }
    case SQLITE_BLOB: {
      auto p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, i));
      return Value(Blob(p, p + sqlite3_column_bytes(st, i)));
    }
    default: return Value();
  }
}

}  // namespace detail

using detail::Fail;

// One open of a database file by a connection, in its steps (see "How one
// open goes" in ARCHITECTURE.md). What a step found is passed to the next:
// the walk of the path (which file, in which folder held open), the mark,
// the engine's connection in the file's shared state.
namespace {

// Step 1. The path is walked once, one name at a time: a symbolic link on it
// that is not followed (another user's at its name, or at a folder of it in
// a folder others may write) stops the open. The engine opens the file this
// walk found and no other (step 4).
detail::WalkedPath WalkTheName(const std::string& path) {
  detail::WalkedPath walked = detail::WalkPath(path);
  if (!walked.refusal.empty()) throw Error(walked.refusal, path, {}, Cause::LinkRefused);
  return walked;
}

// Step 2. What stands at the name must be a file that can be opened as a
// database, with no file beside it that is not played back as its journal.
void RefuseWhatCannotBeOpened(const std::string& path, const detail::WalkedPath& walked) {
  // A replacement's work file is one the replacement made, and no link: a
  // link put at its name, whoever made it, would have the engine write the
  // file it leads to.
  if (walked.nameIsLink && HasSuffix(path, kWorkFileSuffix))
    throw Error("is a symbolic link that this program did not make, so it is not followed; it "
                "was left alone",
                path, {}, Cause::LinkRefused);
  // Only regular files are opened: a pipe would wait for a writer for ever,
  // and a folder or a device is no database.
  if (walked.file && !S_ISREG(walked.file->st_mode))
    throw Error("it is " + detail::KindOf(walked.file->st_mode) + ", not a file.", path, {});
  // A name on the way that could not be looked at (a name too long, no
  // descriptor left) cannot be opened either: said in the system's words.
  if (walked.error != 0)
    throw Error(std::string("Cannot open database: ") + std::strerror(walked.error), path, {},
                Cause::CannotOpen)
        .WithSystemError(walked.error);
  // A journal beside it that is not played back (another user's, a link, a
  // folder, a pipe) keeps the file unopened, and is left alone.
  const std::string refused =
      walked.resolved.empty() ? JournalRefusal(path) : JournalRefusalBeside(walked.resolved);
  if (!refused.empty()) throw Error(refused, path, {}, Cause::JournalRefused);
}

// Step 3. The file is marked open (OpenMark): nothing replaces it while the
// connection has it. The mark must be on the file the walk found; `walked`
// is walked again when marking put back first a set of files that a killed
// program left half replaced (the file at the name is then the old one).
std::unique_ptr<OpenMark> MarkTheFileWalked(const std::string& path,
                                            detail::WalkedPath& walked) {
  std::unique_ptr<OpenMark> mark = MarkOpen(path, &walked);
  if (MarksTheFileWalked(*mark, walked)) return mark;
  walked = WalkTheName(path);
  // Any other file there is one put there meanwhile, or, where this program
  // held the name already, since it opened the file it holds.
  if (!MarksTheFileWalked(*mark, walked)) {
    if (mark->heldBefore())
      throw Error(detail::ReplacedSinceOpenedText(), path, {}, Cause::LinkRefused)
          .AsHeldFileLeftItsName();
    throw Error(detail::ChangedText(), path, {}, Cause::LinkRefused);
  }
  return mark;
}

// Step 4. The engine opens the file the walk found, in the folder the walk
// holds (OpenWithEngine, EngineOpen.h), with the flags of `mode`. A file
// its user marked read-only (`readOnlyByItsUser`) is opened read-only,
// whoever runs the program (the engine ignores the mark for the superuser):
// a write to it fails as a write to a read-only file.
void OpenTheFileWalked(detail::Link& L, const detail::WalkedPath& walked,
                       Connection::Mode mode, bool readOnlyByItsUser) {
  int flags = mode == Connection::Mode::ReadOnly || readOnlyByItsUser ? SQLITE_OPEN_READONLY
                                                                     : SQLITE_OPEN_READWRITE;
  if (mode == Connection::Mode::Create) flags |= SQLITE_OPEN_CREATE;
  // A connection is used by one thread at a time: no per-call locking.
  flags |= SQLITE_OPEN_NOMUTEX;
  EngineOpened opened;
  const int rc = OpenWithEngine(walked, L.path, flags, &L.db, &opened);
  if (rc != SQLITE_OK) {
    detail::FailIfJournalRefused(L.db, L.path, {});
    std::string msg = L.db ? sqlite3_errmsg(L.db) : sqlite3_errstr(rc);
    const Cause cause = detail::CauseOfResult(L.db, rc);
    throw Error("Cannot open database: " + msg, L.path, {},
                cause == Cause::Other ? Cause::CannotOpen : cause)
        .WithSystemError(opened.error);
  }
  // The file the engine has open: the one the layer opened for it, else the
  // one the walk found (which the engine opens or refuses).
  L.file = opened.file ? opened.file : walked.Id();
  sqlite3_extended_result_codes(L.db, 1);
  sqlite3_busy_timeout(L.db, static_cast<int>(BusyTimeout().count()));
}

// Step 5. A file that is not a database fails on its first read: it is read
// now. A writer killed in the middle of a transaction left a journal that
// must be rolled back into the file before anybody reads it, which a
// read-only connection cannot do: a read-write one of the same file does it
// on its first read; then the file is read as asked.
void ReadTheFirstPage(detail::Link& L, const detail::WalkedPath& walked) {
  char* err = nullptr;
  int rc = sqlite3_exec(L.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err);
  if (rc == SQLITE_READONLY_ROLLBACK) {
    sqlite3_free(err);
    err = nullptr;
    sqlite3* writer = nullptr;
    if (OpenWithEngine(walked, L.path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, &writer) ==
        SQLITE_OK) {
      sqlite3_busy_timeout(writer, static_cast<int>(BusyTimeout().count()));
      sqlite3_exec(writer, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(writer);
    rc = sqlite3_exec(L.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err);
  }
  if (rc == SQLITE_OK) return;
  std::string msg = err ? err : sqlite3_errstr(rc);
  sqlite3_free(err);
  detail::FailIfJournalRefused(L.db, L.path, {});
  // A file another connection keeps locked is a database all the same.
  if (detail::LockedByAnotherConnection(rc))
    throw Error("In use by another program: " + msg, L.path, {}).MarkInUse();
  // A damaged file, a disk error or memory that ran out is told as such;
  // anything else the engine cannot read is no database.
  const Cause cause = detail::CauseOfResult(L.db, rc);
  const bool told =
      cause == Cause::Damaged || cause == Cause::DiskError || cause == Cause::OutOfMemory;
  throw Error("Not a database file: " + msg, L.path, {}, told ? cause : Cause::NotADatabase);
}

// Step 6. The rollback journal keeps a file that nobody wrote a byte copy of
// what it was: a file left in WAL mode by another program is turned back.
void KeepTheRollbackJournal(detail::Link& L) {
  const int rc = sqlite3_exec(L.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(L.db, rc, L.path, "PRAGMA journal_mode=DELETE");
}

}  // namespace

Connection::Connection(const std::string& connectionText, Mode mode)
    : link_(std::make_shared<detail::Link>()) {
  auto& L = *link_;
  // A journal beside the file is played back as its own and nothing more.
  InstallJournalGuard();
  L.path = DataSourceOf(connectionText);
  detail::WalkedPath walked = WalkTheName(L.path);
  RefuseWhatCannotBeOpened(L.path, walked);
  L.mark = MarkTheFileWalked(L.path, walked);
  const bool readOnlyByItsUser = mode == Mode::ReadWrite && !ReadOnlyReason(L.path).empty();
  OpenTheFileWalked(L, walked, mode, readOnlyByItsUser);
  ReadTheFirstPage(L, walked);
  if (mode != Mode::ReadOnly && !readOnlyByItsUser) KeepTheRollbackJournal(L);
}

Connection::~Connection() = default;
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;

const std::string& Connection::path() const {
  static const std::string none;
  return link_ ? link_->path : none;
}
void Connection::Unmark() {
  if (link_) link_->mark.reset();
}

void Connection::Remark() {
  if (!link_ || link_->mark) return;
  link_->mark = MarkOpen(link_->path);
}

sqlite3* Connection::handle() const { return link_ ? link_->db : nullptr; }

void Connection::ExecuteScript(const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(link_->db, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    sqlite3_free(err);
    Fail(link_->db, rc, link_->path, sql);
  }
}

namespace {
// Prepares one statement and binds its parameters; the caller finalizes.
sqlite3_stmt* PrepareBound(detail::Link& L, const std::string& sql,
                           const std::vector<Value>& params) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(L.db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
  if (rc != SQLITE_OK) Fail(L.db, rc, L.path, sql);
  if (!st) throw Error("Empty statement", L.path, sql);
  if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(st)) {
    sqlite3_finalize(st);
    throw Error("Statement expects " + std::to_string(sqlite3_bind_parameter_count(st)) +
                    " parameters, " + std::to_string(params.size()) + " given",
                L.path, sql);
  }
  for (size_t i = 0; i < params.size(); ++i) {
    rc = detail::BindValue(st, static_cast<int>(i + 1), params[i]);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(st);
      Fail(L.db, rc, L.path, sql);
    }
  }
  return st;
}
}  // namespace

int Connection::Execute(const std::string& sql, const std::vector<Value>& params) {
  auto& L = *link_;
  sqlite3_stmt* st = PrepareBound(L, sql, params);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) Fail(L.db, rc, L.path, sql);
  return sqlite3_changes(L.db);
}

Value Connection::QueryValue(const std::string& sql, const std::vector<Value>& params) {
  auto& L = *link_;
  sqlite3_stmt* st = PrepareBound(L, sql, params);
  int rc = sqlite3_step(st);
  Value v;
  if (rc == SQLITE_ROW) v = detail::ColumnValue(st, 0);
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(L.db, rc, L.path, sql);
  return v;
}

std::int64_t Connection::LastInsertId() const { return sqlite3_last_insert_rowid(link_->db); }

std::int64_t Connection::TotalChanges() const { return sqlite3_total_changes64(link_->db); }

bool Connection::InTransaction() const { return sqlite3_get_autocommit(link_->db) == 0; }

bool Connection::LeftItsName() const {
  if (!link_ || !link_->db) return false;
  // The engine's own test before it writes: the file it holds against what
  // its name leads to now.
  int moved = 0;
  if (sqlite3_file_control(link_->db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
      moved != 0)
    return true;
  // The name as it was given (the engine knows it resolved, through the
  // links its folders had then): the file there now, links followed, by
  // device and inode.
  if (!link_->file) return false;
  const std::optional<files::FileId> there = files::IdOf(link_->path);
  return !there || *there != *link_->file;
}

std::optional<std::string> Connection::FileNowAt() const {
  if (!link_ || !link_->file) return std::nullopt;
  return files::PathOfOpenFile(*link_->file);
}

void Connection::CheckAtItsName(bool written) const {
  if (!LeftItsName()) return;
  const std::string& file = path();
  throw Error(written ? detail::MovedAfterWritingText(file) : detail::MovedText(file), file, {},
              Cause::LinkRefused)
      .AsLeftItsName();
}

Transaction::Transaction(Connection& conn) : link_(conn.link()) {
  // Outside any transaction the count starts again, whatever went before.
  if (sqlite3_get_autocommit(link_->db)) link_->transactionDepth = 0;
  depth_ = link_->transactionDepth + 1;
  Run(depth_ == 1 ? "BEGIN IMMEDIATE" : "SAVEPOINT kelvo_tx" + std::to_string(depth_));
  link_->transactionDepth = depth_;
  active_ = true;
}

Transaction::~Transaction() {
  if (!active_) return;
  try {
    Rollback();
  } catch (...) {
    // A failed rollback leaves SQLite's own recovery to the next open.
  }
}

// Runs one transaction statement, prepared once per connection (a run opens
// and closes transactions for every output day).
void Transaction::Run(const std::string& sql) {
  sqlite3_stmt* st = link_->Cached(sql);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) Fail(link_->db, rc, link_->path, sql);
}

void Transaction::Commit() {
  if (!active_) throw Error("Commit of a transaction that is not active", link_->path, {});
  if (link_->transactionDepth != depth_)
    throw Error("Commit of an outer transaction while an inner one is open", link_->path, {});
  Run(depth_ == 1 ? "COMMIT" : "RELEASE kelvo_tx" + std::to_string(depth_));
  active_ = false;
  link_->transactionDepth = depth_ - 1;
  if (depth_ == 1 && gCommitHook) gCommitHook(link_->path);
}

void Transaction::Rollback() {
  if (!active_) return;
  active_ = false;
  link_->transactionDepth = depth_ - 1;
  // SQLite may already have rolled back on its own after some failures.
  if (sqlite3_get_autocommit(link_->db)) return;
  if (depth_ == 1) {
    Run("ROLLBACK");
  } else {
    std::string sp = "kelvo_tx" + std::to_string(depth_);
    Run("ROLLBACK TO " + sp);
    Run("RELEASE " + sp);
  }
}

}  // namespace kelvo::db
