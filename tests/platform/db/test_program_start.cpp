// Kelvo and Tabrix, each started whole as a user starts it, take a write
// past the file-size limit as a failed write from their start-up on: the
// signal the system sends for it leaves them running.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The process has a descriptor of the kind `kind` open ("anon_inode:[eventfd]").
bool HasOpen(pid_t pid, const std::string& kind) {
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code linkEc;
    if (fs::read_symlink(fd.path(), linkEc).string() == kind) return true;
  }
  return false;
}

// The signal is pending for the process (or one of its threads).
bool Pending(pid_t pid, int signal) {
  const unsigned long long bit = 1ULL << (signal - 1);
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
        if (std::strtoull(line.substr(7).c_str(), nullptr, 16) & bit) return true;
    }
  }
  return false;
}

}  // namespace

// Each program is started from a folder of its own (it writes its settings
// and lists beside itself) on the offscreen platform. Once its toolkit runs
// (the wake-up descriptor of its event loop is open, which its start-up
// makes after the first line of main), it is sent the signal of a write past
// the file-size limit: it goes on running, where the signal's default would
// have ended it.
TEST(SizeLimit, KelvoAndTabrixFromTheirStartUpOnAreNotEndedByTheLimit) {
  const fs::path top =
      fs::temp_directory_path() / ("kelvo_program_start_" + std::to_string(::getpid()));
  for (const char* name : {"kelvo", "tabrix"}) {
    SCOPED_TRACE(name);
    const fs::path dir = top / name;
    fs::create_directories(dir);
    const fs::path program = dir / name;
    fs::copy_file(fs::path(KELVO_PROGRAM_DIR) / name, program, fs::copy_options::overwrite_existing);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::execl(program.c_str(), name, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!(ended = ::waitpid(pid, &status, WNOHANG) == pid) &&
           !HasOpen(pid, "anon_inode:[eventfd]") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(ended) << "the program ended at its start: status " << status;
    ASSERT_TRUE(HasOpen(pid, "anon_inode:[eventfd]")) << "the program's toolkit did not start";
    ASSERT_EQ(::kill(pid, SIGXFSZ), 0);
    while (!(ended = ::waitpid(pid, &status, WNOHANG) == pid) && Pending(pid, SIGXFSZ))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(ended) << "the signal ended the program"
                        << (WIFSIGNALED(status) ? ": signal " + std::to_string(WTERMSIG(status))
                                                : std::string());
    if (!ended) {
      ::kill(pid, SIGKILL);
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
  }
  fs::remove_all(top);
}
