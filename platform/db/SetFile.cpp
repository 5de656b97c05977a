// The set files of a set of replaced files: writing them, reading them, the
// rules on which of them this program acts on, and putting a set back whole
// or finishing it after a kill.
#include "platform/db/SetFile.h"

#include "platform/db/FileKinds.h"
#include "platform/db/FileWords.h"
#include "platform/db/Locks.h"
#include "platform/db/OldFile.h"
#include "platform/db/ReplaceError.h"
#include "platform/db/SideFiles.h"
#include "platform/db/FileSteps.h"
#include "platform/db/WhatStands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace kelvo::db {

namespace detail {

namespace {

const char kSetHeader[] = "kelvo replacement set\nstate ";

// For tests: called instead of removing the old copy of a finished set.
std::function<bool(const std::string&)> gOldCopyRemovalHook;

std::string SetText(const ReplacementSet& set) {
  std::string text = std::string(kSetHeader) + (set.finished ? "F" : "P") + "\n";
  for (const SetMember& m : set.members)
    text += "member " + std::to_string(m.hadOld ? 1 : 0) + " " + std::to_string(m.next.dev) +
            " " + std::to_string(m.next.ino) + " " + std::to_string(m.old.dev) + " " +
            std::to_string(m.old.ino) + " " + m.path + "\n";
  return text + "end\n";
}

// Reads one member line ("member H ND NI OD OI PATH"); false when it is not one.
bool ParseMemberLine(const std::string& text, SetMember& m) {
  std::istringstream line(text);
  std::string word;
  int hadOld = -1;
  line >> word >> hadOld >> m.next.dev >> m.next.ino >> m.old.dev >> m.old.ino;
  if (!line || word != "member" || (hadOld != 0 && hadOld != 1) || line.get() != ' ')
    return false;
  std::getline(line, m.path);
  if (m.path.empty() || m.path[0] != '/') return false;
  m.hadOld = hadOld == 1;
  return true;
}

// Reads the text of a set file. Whole: every line is as a set file has it,
// and "end" closes it. NotWhole: it is the start of one, cut short (its
// writer was killed); `set` then holds the members of its whole lines.
// NotASetFile: anything else (a user's file, or one garbled).
SetFileState ParseSetText(const std::string& text, ReplacementSet& set) {
  set = {};
  const std::size_t header = std::min(text.size(), kSetStateAt);
  if (text.compare(0, header, kSetHeader, header) != 0) return SetFileState::NotASetFile;
  if (text.size() > kSetStateAt) {
    const char state = text[kSetStateAt];
    if (state != 'P' && state != 'F') return SetFileState::NotASetFile;
    set.finished = state == 'F';
  }
  if (text.size() > kSetStateAt + 1 && text[kSetStateAt + 1] != '\n')
    return SetFileState::NotASetFile;
  for (std::size_t at = kSetStateAt + 2; at < text.size();) {
    const std::size_t stop = text.find('\n', at);
    if (stop == std::string::npos) return SetFileState::NotWhole;
    const std::string line = text.substr(at, stop - at);
    if (line == "end")
      return stop + 1 == text.size() && !set.members.empty() ? SetFileState::Whole
                                                             : SetFileState::NotASetFile;
    SetMember m;
    if (!ParseMemberLine(line, m)) return SetFileState::NotASetFile;
    set.members.push_back(std::move(m));
    at = stop + 1;
  }
  return SetFileState::NotWhole;
}

// Why what stands at `path`, if anything, is not a plain file (a link to
// elsewhere, a folder, a pipe); "" when it is one or nothing is there.
// `what` names it in the reason.
std::string WhyNotAPlainFile(const std::string& what, const std::string& path) {
  const std::string stands = WhatStandsAt(path);
  return stands.empty() || stands == "is a file" ? "" : what + " " + stands;
}

// Why what stands at `path`, if anything, belongs to another user than the
// one running this program; "" when it is this user's or nothing is there.
// Every set file and old copy this program writes is its user's: one of
// another may have been put there by anybody who may write the folder.
std::string WhyNotThisUsers(const std::string& what, const std::string& path) {
  return ForeignOwnerOf(path) ? what + " belongs to another user" : "";
}

// Why the plain file at `path`, if one stands there, has a name too many
// for a file this program made beside a database file; "" when it has not.
// `alsoAt` is the one other name it may have: the old copy of a set keeps
// the old file as a second name of its target until the new file is put
// in its place.
std::string WhyOtherNames(const std::string& what, const std::string& path,
                          const std::string& alsoAt = {}) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !HasOtherNames(st)) return "";
  if (!alsoAt.empty() && st.st_nlink == 2 && files::IdOf(alsoAt) == files::IdOf(path)) return "";
  return what + " " + OtherNamesText();
}

// Names a set file left alone, once per path and process (the sweep and
// every open of the file beside it meet it again).
void LogLeftAlone(const std::string& setPath, const std::string& why) {
  static std::mutex mutex;
  static std::set<std::string> logged;
  std::lock_guard<std::mutex> guard(mutex);
  if (!logged.insert(setPath).second) return;
  std::fprintf(stderr, "The set file '%s' is left alone: %s.\n", setPath.c_str(), why.c_str());
}

// True when every target of an unfinished set is as the set left it: the
// old file, or the new one with the old kept beside, or (a target that had
// none) nothing or the new file. Anything else was changed by somebody
// since, and the set is left as it stands.
bool SetCanBePutBack(const ReplacementSet& set) {
  for (const SetMember& m : set.members) {
    const std::optional<files::FileId> now = files::IdOf(m.path);
    const std::optional<files::FileId> kept = files::IdOf(ReplacedOldPathOf(m.path));
    if (m.hadOld) {
      const bool keptBeside = kept == m.old && (!now || now == m.next || now == m.old);
      const bool notMoved = !kept && now == m.old;
      if (!keptBeside && !notMoved) return false;
    } else if (kept || (now && now != m.next)) {
      return false;
    }
  }
  return true;
}

// Puts an unfinished set back: each old file over its target, and the new
// file of a target that had none removed; their journals are settled
// first. False when a target cannot be held or put back.
bool PutBackSet(const ReplacementSet& set) {
  if (!SetCanBePutBack(set)) return false;
  std::vector<RawDb> targets(set.members.size());
  for (std::size_t i = 0; i < set.members.size(); ++i) {
    bool busy = false;
    if (!HoldOldFile(set.members[i].path, targets[i], busy).empty()) return false;
  }
  bool ok = true;
  for (const SetMember& m : set.members) {
    const std::string kept = ReplacedOldPathOf(m.path);
    if (m.hadOld && Exists(kept)) ok = PutBackOldCopy(kept, m.path) && ok;
    if (!m.hadOld && Exists(m.path)) ok = ::unlink(m.path.c_str()) == 0 && ok;
  }
  return ok;
}

}  // namespace

const std::size_t kSetStateAt = sizeof kSetHeader - 1;

SetFileState ReadSetFile(const std::string& path, ReplacementSet& set) {
  std::string text;
  {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return SetFileState::NotASetFile;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return SetFileState::NotASetFile;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < (1u << 20))
      text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
  }
  return ParseSetText(text, set);
}

std::string WhyNotAMemberIn(const std::string& folder, const std::string& path,
                            const std::string& member) {
  const std::string named = member.empty() ? "its member '" + path + "'" : member;
  if (path.find('\n') != std::string::npos)
    return named + " has a line break in its path, which a set file cannot hold";
  const std::string name = LastNameOf(path);
  const std::string inFolder = folder.ends_with('/') ? folder + name : folder + "/" + name;
  if (path != inFolder || name == "." || name == "..") return named + " is not in its folder";
  if (!IsKelvoFileName(name)) return named + " is not a file of a KELVO kind";
  return WhyNotAPlainFile(named, path);
}

std::string CanonicalFolderOf(const std::string& path) {
  std::error_code ec;
  const fs::path canonical = fs::canonical(FolderOfPath(path), ec);
  return ec ? "" : canonical.string();
}

std::string WhyLeftAlone(const std::string& setPath, SetFileState state,
                         const ReplacementSet& set) {
  if (state == SetFileState::NotASetFile) return "it is not a set file of KELVO";
  if (const std::string why = WhyNotThisUsers("it", setPath); !why.empty()) return why;
  if (const std::string why = WhyOtherNames("it", setPath); !why.empty()) return why;
  std::string own;
  if (!HasSuffix(setPath, kSetFileSuffix, &own) || !IsKelvoFileName(LastNameOf(own)))
    return "it is not beside a file of a KELVO kind";
  const std::string ownName = LastNameOf(own);
  const std::string folder = CanonicalFolderOf(setPath);
  if (folder.empty()) return "its folder cannot be found";
  for (const SetMember& m : set.members) {
    std::string why = WhyNotAMemberIn(folder, m.path);
    // A put-back moves the kept old copy over the member: a link there would
    // leave a link to elsewhere in the member's place.
    if (why.empty()) {
      const std::string kept = ReplacedOldPathOf(m.path);
      why = WhyNotAPlainFile("its member's old copy '" + kept + "'", kept);
      if (why.empty()) why = WhyNotThisUsers("its member's old copy '" + kept + "'", kept);
      if (why.empty()) why = WhyOtherNames("its member's old copy '" + kept + "'", kept, m.path);
    }
    if (!why.empty()) return why;
  }
  if (state == SetFileState::Whole &&
      std::none_of(set.members.begin(), set.members.end(),
                   [&](const SetMember& m) { return LastNameOf(m.path) == ownName; }))
    return "it is not named after one of its members";
  return "";
}

bool RemoveOldCopy(const std::string& kept) {
  if (gOldCopyRemovalHook) return gOldCopyRemovalHook(kept);
  return ::unlink(kept.c_str()) == 0 || errno == ENOENT;
}

void RemoveSetFiles(const ReplacementSet& set) {
  for (std::size_t i = set.members.size(); i-- > 0;) RemoveIfThere(SetFilePathOf(set.members[i].path));
}

void WriteSetFiles(const ReplacementSet& set) {
  const std::string text = SetText(set);
  for (std::size_t i = 0; i < set.members.size(); ++i) {
    const std::string path = SetFilePathOf(set.members[i].path);
    const int fd = MakeNewFile(path, 0644);
    bool ok = fd >= 0;
    int error = errno;
    if (ok) {
      ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
           ::fsync(fd) == 0;
      error = errno;
      ::close(fd);
    }
    if (!ok) {
      ReplacementSet written = set;
      written.members.resize(fd >= 0 ? i + 1 : i);
      RemoveSetFiles(written);
      throw ReplaceError("'" + path + "' cannot be written: " + SystemErrorText(error));
    }
    FlushFolderOf(path);
  }
}

void MarkSetFinished(const ReplacementSet& set) {
  const std::string path = SetFilePathOf(set.members.front().path);
  // The set file this program wrote is a plain file of its user's: a link
  // or another user's file put at its name is not written through.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat st {};
  const bool own = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                   st.st_uid == ::geteuid();
  bool ok = own && ::pwrite(fd, "F", 1, static_cast<off_t>(kSetStateAt)) == 1 &&
            ::fsync(fd) == 0;
  const int error = fd >= 0 && !own ? EPERM : errno;
  if (fd >= 0) ::close(fd);
  if (!ok) throw ReplaceError("'" + path + "' cannot be written: " + SystemErrorText(error));
}

void SettleSet(const std::string& setPath) {
  ReplacementSet set;
  const SetFileState state = ReadSetFile(setPath, set);
  const std::string why = WhyLeftAlone(setPath, state, set);
  if (!why.empty()) {
    LogLeftAlone(setPath, why);
    return;
  }
  std::string target;
  HasSuffix(setPath, kSetFileSuffix, &target);
  Holds holds;
  if (state == SetFileState::NotWhole) {
    if (holds.Take({target})) RemoveIfThere(setPath);
    return;
  }
  std::vector<std::string> paths;
  for (const SetMember& m : set.members) paths.push_back(m.path);
  if (!holds.Take(paths)) return;
  // Whether the set is finished, the first target's set file says; without
  // it the set was settled already (it goes last).
  const std::string firstPath = SetFilePathOf(set.members.front().path);
  if (!Exists(firstPath)) {
    RemoveIfThere(setPath);
    return;
  }
  ReplacementSet first;
  const SetFileState firstState = ReadSetFile(firstPath, first);
  const std::string firstWhy = firstState == SetFileState::Whole
                                   ? WhyLeftAlone(firstPath, firstState, first)
                                   : "it is not a whole set file of KELVO";
  if (!firstWhy.empty()) {
    LogLeftAlone(firstPath, firstWhy);
    return;
  }
  if (first.finished) {
    // An old copy that cannot go keeps the set files: without them it would
    // be taken for the old file of an unfinished set and put back.
    bool removed = true;
    for (const SetMember& m : set.members) {
      const std::string kept = ReplacedOldPathOf(m.path);
      if (m.hadOld && files::IdOf(kept) == m.old && !RemoveOldCopy(kept)) removed = false;
    }
    if (!removed) return;
  } else if (!PutBackSet(set)) {
    return;
  }
  RemoveSetFiles(set);
}

void SettleLeftoversOf(const std::string& key) {
  const std::string setFile = SetFilePathOf(key);
  if (IsKelvoFileName(key) && Exists(setFile)) SettleSet(setFile);
}

}  // namespace detail

void SetOldCopyRemovalHook(std::function<bool(const std::string&)> hook) {
  detail::gOldCopyRemovalHook = std::move(hook);
}

}  // namespace kelvo::db
