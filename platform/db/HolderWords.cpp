// The words that tell who holds a database file (see HolderWords.h).
#include "platform/db/HolderWords.h"

#include "platform/db/FileWords.h"
#include "platform/db/WhatStands.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>

namespace kelvo::db::detail {

namespace {

// " (<whose>)", or nothing when nobody is named.
std::string Bracketed(const std::string& whose) {
  // The leading blank is part of the result, so callers append it without asking whether anybody
  // is named.
  return whose.empty() ? "" : " (" + whose + ")";
}

// The name of the user `uid` as a message gives it.
std::string UserText(uid_t uid) {
  const std::string name = LoginNameOf(uid);
  // A user without a login name is told by number: 1001 gives "the user with the id 1001".
  return name.empty() ? "the user with the id " + std::to_string(uid) : "the user '" + name + "'";
}

}  // namespace

std::string InUseText(const std::string& path, const Holder& holder) {
  const std::string file = "The file '" + path + "'";
  const std::string whose = Bracketed(holder.whose);
  switch (holder.by) {
    // Unknown leaves the switch for the general sentence at the end, which claims nothing about
    // the kind of holder.
    case HeldBy::Unknown: break;
    case HeldBy::RunHere:
    case HeldBy::RunElsewhere: return file + " is in use: a run is writing it" + whose + ".";
    case HeldBy::ReplacementHere: return file + " is in use: it is being replaced" + whose + ".";
    case HeldBy::WindowHere:
      return file + " is in use by another window of this program" + whose + ".";
    case HeldBy::ReplacementElsewhere:
      return file + " is in use: another program is replacing it" + whose + ".";
    case HeldBy::OpenElsewhere: return InUseByAnotherProgram(file) + whose + ".";
  }
  return file + " is in use" + whose + ".";
}

// Tells the same kinds of holder as InUseText, but as a clause without a stop that can stand
// inside a longer sentence. A new HeldBy value needs a case in both switches, or it falls through
// to the general words.
std::string ClaimRefusalText(const std::string& path, const Holder& holder) {
  const std::string file = "'" + path + "'";
  const std::string whose = Bracketed(holder.whose);
  switch (holder.by) {
    case HeldBy::Unknown: break;
    case HeldBy::RunHere:
    case HeldBy::RunElsewhere: return "a run is writing " + file + whose;
    case HeldBy::ReplacementHere: return file + " is being replaced" + whose;
    case HeldBy::WindowHere: return "another window of this program holds " + file + whose;
    case HeldBy::ReplacementElsewhere: return "another program is replacing " + file + whose;
    case HeldBy::OpenElsewhere: return "another program holds " + file + whose;
  }
  return file + " is in use" + whose;
}

// Builds the text from what /proc shows at this moment, leaving out what cannot be read. With
// everything found it reads "the program 'cat', process 4312, of the user 'nobody'"; for a process
// that has ended meanwhile only "process 4312" remains.
std::string ProcessText(pid_t pid) {
  if (pid <= 0) return "";
  const std::string proc = "/proc/" + std::to_string(pid);
  std::string name;
  // When the file cannot be opened, name stays empty and the program part is dropped.
  std::getline(std::ifstream(proc + "/comm"), name);
  std::string text = name.empty() ? "" : "the program '" + name + "', ";
  text += "process " + std::to_string(pid);
  struct stat st {};
  if (::stat(proc.c_str(), &st) == 0) text += ", of " + UserText(st.st_uid);
  return text;
}

std::string HoldersText(const std::vector<FileHolder>& holders) {
  if (holders.empty()) return "";
  // A holder that is writing is named before the others; with none writing, the first in the list
  // is.
  const auto named = std::find_if(holders.begin(), holders.end(),
                                  [](const FileHolder& h) { return h.writing; });
  const std::string text = ProcessText(named == holders.end() ? holders.front().pid : named->pid);
  // The list is not empty here, so the subtraction cannot wrap. Three holders give the named one
  // and ", and 2 other processes".
  const std::size_t others = holders.size() - 1;
  if (others == 0) return text;
  return text + ", and " + std::to_string(others) +
         (others == 1 ? " other process" : " other processes");
}

std::string ForeignLockFileText(const std::string& lockPath) {
  const std::optional<uid_t> owner = ForeignOwnerOf(lockPath);
  // Without a foreign owner the text is empty, which JoinedBySemicolon leaves out together with
  // its separator.
  return owner ? "its lock file '" + lockPath + "' belongs to " + UserText(*owner) : "";
}

std::string JoinedBySemicolon(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + "; " + second;
}

}  // namespace kelvo::db::detail
