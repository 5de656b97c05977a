// Reading what a test left in its files: a file's bytes, one value of a
// query on a database file, the rows of a table, and how often a message
// says a thing; and the first page of a table or an index made
// unreadable, as a damaged disk leaves it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace kelvo::test {

// The file's bytes; empty when it cannot be read.
inline std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first value of a query on a database file opened read-only, as a
// number (a count, a stored value); -1 when the query gives none or a null.
inline double Count(const std::string& path, const std::string& sql,
                    const std::vector<db::Value>& params = {}) {
  db::Connection conn(path, db::Connection::Mode::ReadOnly);
  return conn.QueryValue(sql, params).ToNumber().value_or(-1);
}

// The rows of a table of a database file.
inline long Rows(const std::string& path, const std::string& table) {
  return static_cast<long>(Count(path, "SELECT COUNT(*) FROM [" + table + "]"));
}

// How many times `part` stands in `text` (a message that names a cause once).
inline int Times(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Overwrites the header of the first page of the table or index of that
// name, so that SQLite finds the page damaged when it reads it; the rest of
// the file stays readable. The page's number; 0 when the file has no table
// or index of that name.
inline long long DamageFirstPageOf(const std::string& path, const std::string& name) {
  long long root = 0, pageSize = 0;
  {
    db::Connection c(path, db::Connection::Mode::ReadOnly);
    root = c.QueryValue("SELECT [rootpage] FROM [sqlite_master] WHERE [name] = ?",
                        {db::Value(name)})
               .ToNumber()
               .value_or(0);
    pageSize = c.QueryValue("PRAGMA page_size").AsInteger();
  }
  if (root <= 0) return 0;
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp((root - 1) * pageSize);
  const std::string junk(16, '\xff');
  out.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  return root;
}

}  // namespace kelvo::test
