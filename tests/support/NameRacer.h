// Another user racing the program for a name in a folder others may write: a
// child process that, as the user 'nobody', swaps what stands at two names
// of that folder (the user's file and its own link to a private file) over
// and over until it is stopped, so that whatever the program looks at the
// name may have changed by the time it opens it. Needs root.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kelvo::test {

class NameRacer {
 public:
  // Starts swapping `name` (the user's file) with `other` (the racer's
  // link); Ready() once it has swapped them at least once.
  NameRacer(const std::string& name, const std::string& other) : name_(name), other_(other) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(1);
      for (bool told = false;;) {
        if (Swap() && !told) told = ::write(ready[1], "y", 1) == 1;
      }
    }
    ::close(ready[1]);
    char c = 0;
    ok_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
  }
  // Stops it, and puts the user's file back at its name.
  ~NameRacer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (std::filesystem::is_symlink(name_)) Swap();
  }
  NameRacer(const NameRacer&) = delete;
  NameRacer& operator=(const NameRacer&) = delete;
  bool Ready() const { return ok_; }

 private:
  bool Swap() const {
    return ::syscall(SYS_renameat2, AT_FDCWD, name_.c_str(), AT_FDCWD, other_.c_str(),
                     RENAME_EXCHANGE) == 0;
  }
  std::string name_, other_;
  pid_t pid_ = -1;
  bool ok_ = false;
};

}  // namespace kelvo::test
