// Build tool: makes one database file from an ordered list of SQL files (the
// tables first, then their rows). The file is built beside the target under a
// temporary name and renamed over the target only when every script ran, so a
// failed build never leaves a half-written database behind.
//
//   kelvo_mkdb <target file> <sql file>...
#include "platform/db/Connection.h"
#include "platform/db/SideFiles.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read SQL file: " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error("Cannot read SQL file: " + path.string());
  return text.str();
}

// Removes the temporary file (and a journal SQLite may have left) on every way out.
struct TempFile {
  fs::path path;
  bool keep = false;
  ~TempFile() {
    if (keep) return;
    std::error_code ignored;
    fs::remove(path, ignored);
    fs::remove(fs::path(path.string() + kelvo::db::kJournalSuffix), ignored);
  }
};

void Build(const fs::path& target, const std::vector<fs::path>& scripts) {
  // Read every script first: a missing file stops before anything is written.
  std::vector<std::string> texts;
  texts.reserve(scripts.size());
  for (const auto& script : scripts) texts.push_back(ReadWholeFile(script));

  TempFile temp{target.parent_path() /
                (target.filename().string() + ".tmp" + std::to_string(::getpid()))};
  std::error_code ec;
  fs::remove(temp.path, ec);
  {
    kelvo::db::Connection db(temp.path.string(), kelvo::db::Connection::Mode::Create);
    // Rollback journal, never WAL: a new file must stay a byte copy of its template.
    db.ExecuteScript("PRAGMA journal_mode=DELETE;");
    db.ExecuteScript("BEGIN;");
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      try {
        db.ExecuteScript(texts[i]);
      } catch (const kelvo::db::Error& e) {
        throw std::runtime_error(scripts[i].string() + ": " + e.what());
      }
    }
    db.ExecuteScript("COMMIT;");
  }
  fs::rename(temp.path, target);  // atomic on one file system
  temp.keep = true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: kelvo_mkdb <target file> <sql file>...\n";
    return 2;
  }
  const fs::path target = argv[1];
  std::vector<fs::path> scripts(argv + 2, argv + argc);
  try {
    if (!target.parent_path().empty()) fs::create_directories(target.parent_path());
    Build(target, scripts);
  } catch (const std::exception& e) {
    std::cerr << "kelvo_mkdb: " << target.string() << " not built: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
