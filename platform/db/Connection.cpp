// Opening, closing and plain script execution on an SQLite database file.
#include "platform/db/Connection.h"

#include <sqlite3.h>

#include <utility>

namespace kelvo::db {

Error::Error(const std::string& message, std::string file, std::string statement)
    : std::runtime_error(message + (file.empty() ? "" : " [file: " + file + "]") +
                         (statement.empty() ? "" : " [" + statement + "]")),
      file_(std::move(file)),
      statement_(std::move(statement)) {}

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

Connection::Connection(const std::string& connectionText, Mode mode)
    : path_(DataSourceOf(connectionText)) {
  int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (mode == Mode::Create) flags |= SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    close();
    throw Error("Cannot open database: " + msg, path_, {});
  }
  sqlite3_busy_timeout(db_, 5000);
  // A file that is not a database fails on its first read: check it now.
  char* err = nullptr;
  rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    close();
    throw Error("Not a database file: " + msg, path_, {});
  }
}

Connection::~Connection() { close(); }

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

void Connection::close() noexcept {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Connection::ExecuteScript(const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw Error(msg, path_, sql.size() > 200 ? sql.substr(0, 200) + "..." : sql);
  }
}

}  // namespace kelvo::db
