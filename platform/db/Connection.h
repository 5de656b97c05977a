// Connection to one database file: the stand-in for the database engine's
// connection object. Every database file of Kelvo is an SQLite file; a
// connection is opened from the connection text whose "Data Source=" names the
// file. Only this layer calls SQLite; every failure becomes a db::Error that
// carries SQLite's message, the file and the statement.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

struct sqlite3;

namespace kelvo::db {

// A database failure: SQLite's message with the file and the statement or table.
class Error : public std::runtime_error {
 public:
  Error(const std::string& message, std::string file, std::string statement);
  const std::string& file() const { return file_; }
  const std::string& statement() const { return statement_; }

 private:
  std::string file_;
  std::string statement_;
};

// The path named by "Data Source=" in a connection text (the rest of the text
// is ignored); a text without it is taken as a plain path.
std::string DataSourceOf(const std::string& connectionText);

class Connection {
 public:
  enum class Mode { ReadWrite, ReadOnly, Create };

  // Opens the file named by the connection text. ReadWrite and ReadOnly
  // refuse a missing file or one that is not a database; Create makes it.
  explicit Connection(const std::string& connectionText, Mode mode = Mode::ReadWrite);
  ~Connection();
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& path() const { return path_; }

  // Runs one or more SQL statements without parameters (schema scripts).
  void ExecuteScript(const std::string& sql);

  sqlite3* handle() const { return db_; }

 private:
  void close() noexcept;
  sqlite3* db_ = nullptr;
  std::string path_;
};

}  // namespace kelvo::db
