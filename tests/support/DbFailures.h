// Database files made to fail the way a user's files fail: a full disk, a
// file another program holds, a read-only file, a damaged file and a file
// that is not a database; and the check that a message about such a failure
// names its cause in plain words and the file once, without SQL or the
// engine's own text.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/BusyTimeout.h"
#include "platform/db/VfsLayer.h"
#include "support/Files.h"

namespace kelvo::test {

enum class DbFailure { Full, InUse, ReadOnly, Damaged, NotADatabase };

struct DbFailureCase {
  const char* name;
  DbFailure failure;
  const char* cause;  // the plain words a message says it with (any letter case)
};

inline constexpr DbFailureCase kDbFailures[] = {
    {"full disk", DbFailure::Full, "the disk is full"},
    {"held by another connection", DbFailure::InUse, "is in use by another program"},
    {"read-only", DbFailure::ReadOnly, "is read-only"},
    {"damaged", DbFailure::Damaged, "is damaged"},
    {"not a database", DbFailure::NotADatabase, "is not a KELVO data file"},
};

namespace fulldisk {

// A disk that is full for the files named: every write to such a file or to
// a file beside it whose name starts with its path (its journal) is refused
// as the operating system refuses a write to a full disk, from the moment
// the file is named (a disk may fill while a file is open). Other files pass
// through to the system's own file layer.
inline std::mutex gMutex;
inline std::set<std::string> gFull;
inline sqlite3_vfs* gReal = nullptr;

inline bool IsFull(const char* name) {
  if (!name) return false;
  const std::string n(name);
  std::lock_guard<std::mutex> guard(gMutex);
  for (const std::string& p : gFull)
    if (n.rfind(p, 0) == 0) return true;
  return false;
}

// One open file: the layer's part, then the file of the layer under.
struct File {
  db::LayerFile layer;
  const char* name;  // valid while the file is open
};

// A write to a full file is refused; every other call passes through.
inline int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  auto* s = reinterpret_cast<File*>(f);
  if (IsFull(s->name)) return SQLITE_FULL;
  return s->layer.under->pMethods->xWrite(s->layer.under, b, n, o);
}

// Version 1: no shared memory (the files keep the rollback journal) and no
// memory mapping.
inline const sqlite3_io_methods kMethods = [] {
  sqlite3_io_methods methods = db::PassThroughMethods(1);
  methods.xWrite = Write;
  return methods;
}();

inline int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* s = reinterpret_cast<File*>(f);
  s->layer.base.pMethods = nullptr;
  s->layer.under = reinterpret_cast<sqlite3_file*>(s + 1);
  const int rc = gReal->xOpen(gReal, name, s->layer.under, flags, outFlags);
  if (rc != SQLITE_OK || !s->layer.under->pMethods) return rc;
  s->name = name;
  s->layer.base.pMethods = &kMethods;
  return SQLITE_OK;
}
// Puts the full-disk layer in front of the system's, once per program.
inline void Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    gReal = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs vfs =
        db::PassThroughVfs(gReal, "kelvo-test-full-disk", static_cast<int>(sizeof(File)));
    vfs.xOpen = Open;
    sqlite3_vfs_register(&vfs, 1);
  });
}

}  // namespace fulldisk

// Makes the files named fail one way for as long as it lives, then puts
// them back as they were. A full disk refuses every write to the files (and
// their journals); a file in use is held by another connection that keeps
// every other connection from reading it (and the layer's wait for it is
// shortened meanwhile); a read-only file has its write
// permissions taken away; a damaged file has every page after its first
// overwritten; a file that is not a database holds text.
class FailingFiles {
 public:
  FailingFiles(DbFailure failure, std::vector<std::string> paths)
      : failure_(failure), paths_(std::move(paths)) {
    namespace fs = std::filesystem;
    for (const std::string& path : paths_) saved_.push_back(Bytes(path));
    switch (failure_) {
      case DbFailure::Full: {
        fulldisk::Install();
        std::lock_guard<std::mutex> guard(fulldisk::gMutex);
        for (const std::string& path : paths_)
          fulldisk::gFull.insert(fs::weakly_canonical(path).string());
        break;
      }
      case DbFailure::InUse:
        // Every connection waits for the holder before it gives up: a
        // moment is as good as the program's full wait here.
        busyTimeout_ = db::SetBusyTimeout(std::chrono::milliseconds(250));
        for (const std::string& path : paths_) {
          sqlite3* db = nullptr;
          if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
              sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot hold " + path + ": " + sqlite3_errmsg(db));
          holders_.push_back(db);
        }
        break;
      case DbFailure::ReadOnly:
        for (const std::string& path : paths_)
          fs::permissions(path, fs::perms::owner_write | fs::perms::group_write |
                                    fs::perms::others_write,
                          fs::perm_options::remove);
        break;
      case DbFailure::Damaged:
        for (std::size_t i = 0; i < paths_.size(); ++i) {
          std::string bytes = saved_[i];
          const std::size_t page = PageSize(bytes);
          if (bytes.size() <= page) throw std::runtime_error(paths_[i] + " has one page");
          std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(page), bytes.end(), '\xff');
          Overwrite(paths_[i], bytes);
        }
        break;
      case DbFailure::NotADatabase:
        for (const std::string& path : paths_) {
          std::string text;
          while (text.size() < 2048)
            text += "These are the notes of a field trial, not a database.\n";
          Overwrite(path, text);
        }
        break;
    }
  }
  ~FailingFiles() {
    namespace fs = std::filesystem;
    for (sqlite3* db : holders_) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close_v2(db);
    }
    if (failure_ == DbFailure::InUse) db::SetBusyTimeout(busyTimeout_);
    if (failure_ == DbFailure::Full) {
      std::lock_guard<std::mutex> guard(fulldisk::gMutex);
      fulldisk::gFull.clear();
    }
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      std::error_code ec;
      fs::permissions(paths_[i], fs::perms::owner_read | fs::perms::owner_write,
                      fs::perm_options::add, ec);
      if (failure_ == DbFailure::Damaged || failure_ == DbFailure::NotADatabase)
        Overwrite(paths_[i], saved_[i]);
    }
  }
  FailingFiles(const FailingFiles&) = delete;
  FailingFiles& operator=(const FailingFiles&) = delete;

 private:
  static std::size_t PageSize(const std::string& bytes) {
    if (bytes.size() < 100) return bytes.size();
    const std::size_t size = (static_cast<unsigned char>(bytes[16]) << 8) |
                             static_cast<unsigned char>(bytes[17]);
    return size == 1 ? 65536 : size;
  }
  // Writes in place: the file keeps its identity for the connections that
  // have it open.
  static void Overwrite(const std::string& path, const std::string& bytes) {
    std::filesystem::resize_file(path, 0);
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  DbFailure failure_;
  std::vector<std::string> paths_;
  std::vector<std::string> saved_;
  std::vector<sqlite3*> holders_;
  std::chrono::milliseconds busyTimeout_{db::kBusyTimeout};  // the wait before an InUse failure
};

inline std::string Lowered(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// True when the message names the cause of `c` in its plain words.
inline bool NamesCause(const std::string& message, const DbFailureCase& c) {
  return Lowered(message).find(Lowered(c.cause)) != std::string::npos;
}

// A message shows neither SQL nor the engine's own words or its bracketed
// file and statement, and names `path` at most once.
inline void ExpectNoEngineText(const std::string& message, const std::string& path) {
  SCOPED_TRACE(message);
  std::size_t paths = 0;
  for (std::size_t at = message.find(path); at != std::string::npos;
       at = message.find(path, at + path.size()))
    ++paths;
  EXPECT_LE(paths, 1u) << "the path more than once";
  static const std::regex sql(
      R"(\b(SELECT|INSERT|UPDATE|DELETE|COMMIT|BEGIN|PRAGMA|ROLLBACK|SAVEPOINT|FROM|WHERE)\b)");
  EXPECT_FALSE(std::regex_search(message, sql)) << "SQL in the message";
  EXPECT_EQ(message.find("[file:"), std::string::npos) << "the engine's file suffix";
  for (const char* engine :
       {"database is locked", "disk image is malformed", "file is not a database", "disk I/O error",
        "readonly database", "database or disk is full", "Cannot open database",
        "Not a database file", "unable to open", "Input/output error", "sqlite"})
    EXPECT_EQ(message.find(engine), std::string::npos) << "the engine's words: " << engine;
}

// The message a user reads of a failure of `path`: the cause in the plain
// words of `c`, the path at most once, and neither SQL nor the engine's own
// words or its bracketed file and statement.
inline void ExpectPlainFailure(const std::string& message, const std::string& path,
                               const DbFailureCase& c) {
  SCOPED_TRACE(message);
  EXPECT_FALSE(message.empty()) << "no message";
  EXPECT_TRUE(NamesCause(message, c)) << "the cause is not named";
  ExpectNoEngineText(message, path);
}

}  // namespace kelvo::test
