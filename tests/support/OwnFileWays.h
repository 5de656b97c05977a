// The ways a name in a user's folder reaches one of the program's own files
// (a symbolic link to it, a second (hard) link of it, its name in a link to
// the program folder), and the words a refusal of such a name starts with.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kelvo::test {

struct OwnFileWay {
  const char* what;
  std::string path;            // the name in the user's folder
  std::string link;            // what makes it reach there: the name itself, or its folder
  std::function<void()> make;  // makes that link
};

// The ways to the program folder `prog`'s file `own` from the user's folder
// `user`: "Mine" + ext a symbolic link to it, "Second" + ext a second link
// of it, and `own` in the folder "linked", a link to the program folder.
inline std::vector<OwnFileWay> OwnFileWays(const std::string& prog, const std::string& user,
                                           const std::string& own, const std::string& ext) {
  namespace fs = std::filesystem;
  const std::string file = prog + "/" + own, symlink = user + "/Mine" + ext,
                    second = user + "/Second" + ext, linked = user + "/linked";
  return {
      {"a symbolic link", symlink, symlink, [=] { fs::create_symlink(file, symlink); }},
      {"a second link of the file", second, second, [=] { fs::create_hard_link(file, second); }},
      {"a linked folder", linked + "/" + own, linked,
       [=] { fs::create_directory_symlink(prog, linked); }},
  };
}

// "The file '<path>' is a link to Kelvo's own file '<prog>/<own>'", which the
// refusal of each way starts with.
inline std::string OwnFileLinkWords(const std::string& prog, const std::string& path,
                                    const std::string& own) {
  return "The file '" + path + "' is a link to Kelvo's own file '" + prog + "/" + own + "'";
}

}  // namespace kelvo::test
