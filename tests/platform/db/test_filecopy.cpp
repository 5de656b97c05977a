// A copy onto a full disk: the failure names the file being made (not the
// file copied, nor the work file beside the target) and says the disk is
// full. The disk is made full for this test program alone: its writes to a
// file whose path starts with the armed prefix take some bytes and then fail
// as the system fails a write to a full disk.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempDir.h"
#include "platform/db/Connection.h"
#include "platform/db/FileReplace.h"

namespace {

std::string gFullPrefix;           // set while the disk is full
std::atomic<bool> gFull{false};
std::atomic<long> gRoomLeft{0};    // bytes that still fit

bool OnFullDisk(int fd) {
  if (!gFull) return false;
  char link[64];
  char path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  return std::string(path, static_cast<size_t>(n)).rfind(gFullPrefix, 0) == 0;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Write real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
  if (OnFullDisk(fd)) {
    const long room = gRoomLeft.load();
    if (room <= 0) {
      errno = ENOSPC;
      return -1;
    }
    if (static_cast<long>(size) > room) size = static_cast<size_t>(room);
    gRoomLeft -= static_cast<long>(size);
  }
  return real(fd, buffer, size);
}

namespace kelvo::db {
namespace {

namespace fs = std::filesystem;

TEST(FileCopy, ACopyOntoAFullDiskNamesTheFileBeingMadeAndSaysTheDiskIsFull) {
  TempDir from;
  TempDir to;
  const std::string templ = from / "Template.Wdb";
  {
    Connection c(templ, Connection::Mode::Create);
    c.ExecuteScript("CREATE TABLE Weather (t TEXT); INSERT INTO Weather VALUES (randomblob(90000))");
  }
  for (const bool over : {false, true}) {
    SCOPED_TRACE(over ? "over a file" : "a new file");
    const std::string target = to / "Bench.Wdb";
    if (over) fs::copy_file(templ, target, fs::copy_options::overwrite_existing);
    gFullPrefix = fs::canonical(to.path).string() + "/";
    gRoomLeft = 5000;
    gFull = true;
    const std::string failure = CopyFileReplacing(templ, target);
    gFull = false;
    EXPECT_EQ(failure, "'" + target + "' cannot be written: the disk is full");
    EXPECT_FALSE(fs::exists(ReplacementWorkPathOf(target)));
    EXPECT_EQ(fs::exists(target), over);
  }
  // With room, the same copy is made.
  EXPECT_EQ(CopyFileReplacing(templ, to / "Bench.Wdb"), "");
  EXPECT_EQ(fs::file_size(to / "Bench.Wdb"), fs::file_size(templ));
}

}  // namespace
}  // namespace kelvo::db
