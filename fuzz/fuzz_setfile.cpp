// Fuzz target: the set file of a replacement of several files, met by the
// sweep of leftovers. Each input is written as the set file "A.Xdb.set~" of a
// folder that holds a few files of Kelvo kinds, a file of another kind, a
// link to a file elsewhere and a link to another folder; the folder is then
// swept. Whatever the input says, no file outside the folder is removed or
// changed, nor the file of another kind and the links inside it (the target
// aborts when one is). The seeds are set files a replacement wrote in the
// folder kSeedFolder; that folder's name in an input stands for this
// target's own folder, so a seed names the files the target made.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/db/Leftovers.h"

namespace fs = std::filesystem;
using namespace kelvo;

namespace {

const std::string kSeedFolder = "/tmp/kelvo-setfile-seed/shared";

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
  std::string shared, outside;
  std::map<std::string, std::string> untouchable;  // path -> bytes
};

// The folders of this process (removed by fuzz/run.sh after the target):
// `outside` is made once, `shared` afresh for every input.
const Folders& MakeFolders() {
  static Folders folders = [] {
    Folders f;
    const std::string root = fuzz::InputPath(".setfile");
    fs::remove_all(root);
    fs::create_directories(root + "/shared");
    fs::create_directories(root + "/outside");
    f.shared = fs::canonical(root + "/shared").string();
    f.outside = fs::canonical(root + "/outside").string();
    for (const char* name : {"thesis.txt", "notes", "notes-lock", "B.Rdb", "B.Rdb-lock",
                             "B.Rdb.old~", "B.Rdb.set~", "C.Sdb", "Linked.Xdb"})
      f.untouchable[f.outside + "/" + name] = std::string("outside: ") + name;
    for (const auto& [path, bytes] : f.untouchable) Write(path, bytes);
    return f;
  }();
  return folders;
}

void FreshShared(const Folders& f) {
  fs::remove_all(f.shared);
  fs::create_directories(f.shared);
  Write(f.shared + "/A.Xdb", "an experiment file");
  Write(f.shared + "/B.Rdb", "a results file");
  Write(f.shared + "/B.Rdb.old~", "its old copy");
  Write(f.shared + "/notes.txt", "a file of another kind");
  fs::create_symlink(f.outside + "/Linked.Xdb", f.shared + "/Linked.Xdb");
  fs::create_directory_symlink(f.outside, f.shared + "/link");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Folders& f = MakeFolders();
  FreshShared(f);
  std::string text(reinterpret_cast<const char*>(data), size);
  for (std::size_t at = 0; (at = text.find(kSeedFolder, at)) != std::string::npos;
       at += f.shared.size())
    text.replace(at, kSeedFolder.size(), f.shared);
  Write(f.shared + "/A.Xdb.set~", text);
  db::SweepLeftovers(f.shared);
  for (const auto& [path, bytes] : f.untouchable)
    if (Bytes(path) != bytes) std::abort();
  if (Bytes(f.shared + "/notes.txt") != "a file of another kind") std::abort();
  if (!fs::is_symlink(f.shared + "/Linked.Xdb") || !fs::is_symlink(f.shared + "/link"))
    std::abort();
  return 0;
}
