// Reading what a test left in its files: a file's bytes, and one value of a
// query on a database file.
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

}  // namespace kelvo::test
