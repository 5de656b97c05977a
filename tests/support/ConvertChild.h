// Runs Tabrix's conversion child (KELVO_CONVERT_CHILD, a test program that
// converts one file as Tabrix does) in a process of its own, as another
// program working on the file: for the tests of files in use and of killed
// conversions.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace kelvo::test {

// Converts the file at `path` after the template `tmpl` in a child process;
// its exit status (-1 when it could not be run or did not exit) and, in
// `message`, what it wrote to its error output.
inline int ConvertInChild(const std::string& path, const std::string& tmpl, std::string& message) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 2);
    ::close(out[0]);
    ::execl(KELVO_CONVERT_CHILD, KELVO_CONVERT_CHILD, path.c_str(), tmpl.c_str(),
            static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(out[1]);
  char buffer[512];
  ssize_t n;
  message.clear();
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) message.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kelvo::test
