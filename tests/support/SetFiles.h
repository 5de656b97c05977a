// The text of a replacement's set file, for tests that plant one where a
// killed program or another user could have left it.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace kelvo::test {

// "DEV INO" of a file, as a set file names it; "0 0" where none stands.
inline std::string IdText(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "0 0";
  return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
}

// A member line's fields for a file the set made (no old file kept):
// "0 DEV INO 0 0 PATH".
inline std::string MadeMember(const std::string& path) {
  return "0 " + IdText(path) + " 0 0 " + path;
}

// The text of a set file: its state letter and its member lines, each
// "HAD_OLD NEXT_ID OLD_ID PATH"; without its end line when not whole.
inline std::string SetFileText(char state, const std::vector<std::string>& members,
                               bool whole = true) {
  std::string text = std::string("kelvo replacement set\nstate ") + state + "\n";
  for (const std::string& m : members) text += "member " + m + "\n";
  return whole ? text + "end\n" : text;
}

}  // namespace kelvo::test
