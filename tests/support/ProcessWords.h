// How the program's messages name another process that holds a file: "the
// program 'sleep', process 4242, of the user 'nobody'", read here from what
// the system tells of it.
#pragma once

#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <fstream>
#include <string>

namespace kelvo::test {

inline std::string ProcessWords(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::string name;
  std::getline(std::ifstream(proc + "/comm"), name);
  struct stat st {};
  std::string user = "?";
  if (::stat(proc.c_str(), &st) == 0)
    if (const passwd* entry = ::getpwuid(st.st_uid)) user = entry->pw_name;
  return "the program '" + name + "', process " + std::to_string(pid) + ", of the user '" + user +
         "'";
}

}  // namespace kelvo::test
