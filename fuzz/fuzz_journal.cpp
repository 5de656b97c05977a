// Fuzz target: a rollback journal or a write-ahead log beside a database.
// Each input is written as the journal "Bench.Wdb-journal" or the log
// "Bench.Wdb-wal" beside a fresh copy of the build's weather template, which
// is then opened as the program opens its files. Whatever the journal or log
// holds, the engine may play its pages back into the file, and deletes
// nothing but the database's own journal, log and index: a file beside the
// database and a file in another folder stay as they were (the target aborts
// when one is removed or changed).
//
// The input's last byte says how it is used (the rest is the journal):
//   byte % 3        0: as it stands; 1: with a super-journal record naming
//                   the file beside the database added at its end; 2: naming
//                   the file in the other folder (names this target alone
//                   knows, so the fuzzer meets them on every input); a log
//                   is always written as it stands
//   byte / 3 % 3    the database is opened 0: read-write, 1: read-only,
//                   2: replaced by the template (the replacement holds the
//                   old file and settles its journal first)
//   byte / 9 % 2    0: a rollback journal; 1: a write-ahead log
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/FileReplace.h"

namespace fs = std::filesystem;
using namespace kelvo;

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) std::abort();
}

struct Folders {
  std::string data, outside, templ;
  std::string beside, elsewhere;                   // the files a journal may name
  std::map<std::string, std::string> untouchable;  // path -> bytes
};

// The folders of this process (removed by fuzz/run.sh after the target).
const Folders& MakeFolders() {
  static Folders folders = [] {
    Folders f;
    const std::string root = fuzz::InputPath(".journal");
    fs::remove_all(root);
    fs::create_directories(root + "/data");
    fs::create_directories(root + "/outside");
    f.data = fs::canonical(root + "/data").string();
    f.outside = fs::canonical(root + "/outside").string();
    f.templ = std::string(KELVO_SCHEMA_DIR) + "/Template.Wdb";
    f.beside = f.data + "/notes.txt";
    f.elsewhere = f.outside + "/thesis.txt";
    f.untouchable[f.elsewhere] = "a file in another folder";
    f.untouchable[f.outside + "/Other.Wdb-journal"] = "the journal of a file not open";
    return f;
  }();
  return folders;
}

// The record a journal of one file of a transaction over several ends with.
std::string SuperJournalRecord(const std::string& name) {
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  std::uint32_t sum = 0;
  for (char c : name) sum += static_cast<std::uint32_t>(static_cast<signed char>(c));
  return be32(0x40000000u / 4096 + 1) + name + be32(static_cast<std::uint32_t>(name.size())) +
         be32(sum) + std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Folders& f = MakeFolders();
  const unsigned control = data[size - 1];
  const bool log = control / 9 % 2 == 1;
  std::string journal(reinterpret_cast<const char*>(data), size - 1);
  if (!log && control % 3 == 1) journal += SuperJournalRecord(f.beside);
  if (!log && control % 3 == 2) journal += SuperJournalRecord(f.elsewhere);

  for (const auto& entry : fs::directory_iterator(f.data)) fs::remove_all(entry.path());
  const std::string db = f.data + "/Bench.Wdb";
  fuzz::CopyFile(f.templ, db);
  Write(f.beside, "a file beside the database");
  Write(f.data + "/Other.Wdb-journal", "the journal of a file not open");
  for (const auto& [path, bytes] : f.untouchable) Write(path, bytes);
  Write(db + (log ? "-wal" : "-journal"), journal);

  switch (control / 3 % 3) {
    case 0:
    case 1:
      try {
        db::Connection conn(db, control / 3 % 3 == 0 ? db::Connection::Mode::ReadWrite
                                                     : db::Connection::Mode::ReadOnly);
        conn.QueryValue("SELECT count(*) FROM sqlite_master");
        conn.QueryValue("PRAGMA quick_check");
      } catch (const std::exception&) {
        // A journal or log that cannot be played back leaves the file
        // unopened.
      }
      break;
    default:
      db::CopyFileReplacing(f.templ, db);
      break;
  }

  if (Bytes(f.beside) != "a file beside the database") std::abort();
  if (Bytes(f.data + "/Other.Wdb-journal") != "the journal of a file not open") std::abort();
  for (const auto& [path, bytes] : f.untouchable)
    if (Bytes(path) != bytes) std::abort();
  return 0;
}
