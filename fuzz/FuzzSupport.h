// Shared parts of the fuzz targets: the input written to a file (the readers
// read files), and an in-memory copy of a template database that each input
// is imported into inside a transaction rolled back afterwards, so every
// input meets the same empty database.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/db/Connection.h"

namespace kelvo::fuzz {

// A file of this process holding the current input; on a RAM file system
// when there is one. The extension lets the readers that look at it accept
// the file.
inline std::string InputPath(const std::string& extension) {
  static const std::string folder =
      std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
  return folder + "/kelvo-fuzz-" + std::to_string(::getpid()) + extension;
}

inline const std::string& WriteInput(const std::uint8_t* data, std::size_t size,
                                     const std::string& extension) {
  static std::string path;
  path = InputPath(extension);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

// Copies a file whole over any file of that name. libFuzzer's timer signal
// interrupts system calls; the streams retry a read or write a signal cut
// short, where std::filesystem::copy_file gives up on the interruption.
inline void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!in || !out || !(out << in.rdbuf()) || !out.flush()) std::abort();
}

// An in-memory database with the schema and rows of the build's template.
inline std::unique_ptr<db::Connection> MemoryCopyOf(const std::string& templateName) {
  auto conn = std::make_unique<db::Connection>(":memory:", db::Connection::Mode::Create);
  const std::string path = std::string(KELVO_SCHEMA_DIR) + "/" + templateName;
  sqlite3* source = nullptr;
  if (sqlite3_open_v2(path.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
  sqlite3_backup* b = sqlite3_backup_init(conn->handle(), "main", source, "main");
  if (!b || sqlite3_backup_step(b, -1) != SQLITE_DONE) std::abort();
  sqlite3_backup_finish(b);
  sqlite3_close(source);
  return conn;
}

}  // namespace kelvo::fuzz
