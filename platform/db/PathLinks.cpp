// The walk of a path and the rule on the links it passes through (see
// PathLinks.h).
#include "platform/db/PathLinks.h"

#include "platform/db/WhatStands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

namespace kelvo::db::detail {

namespace {

// The most links one path may pass through, as the system counts them.
constexpr int kMaxLinks = 40;

// The root folder, held once for every walk of the program.
int Root() {
  static const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  return root;
}

// A descriptor of a folder on the walk: its own (closed when it goes) or
// lent (the root's, or a known folder's).
struct Fd {
  int fd = -1;
  bool owned = false;
  Fd() = default;
  Fd(int f, bool own) : fd(f), owned(own) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(-1, false); }
  void Reset(int f, bool own) {
    if (owned && fd >= 0) ::close(fd);
    fd = f;
    owned = own;
  }
};

// The folder at fd, held (taken over, or a copy of a lent descriptor), with
// its identity; null when it cannot be looked at.
FolderRef Held(Fd& folder) {
  struct stat st {};
  if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0) return nullptr;
  const int fd = folder.owned ? std::exchange(folder.fd, -1) : ::dup(folder.fd);
  if (fd < 0) return nullptr;
  return std::make_shared<const HeldFolder>(fd, files::IdOfStat(st));
}

// True when the user running the program or root is `uid`.
bool OwnOrRoots(uid_t uid) { return uid == ::geteuid() || uid == 0; }

// True when another user than the one running the program and root may
// rename or replace the entry `entry` (as fstat gave it) of the folder `in`:
// one who owns the folder, or may write it and (in a folder that is not
// sticky, or for an entry that is not the user's or root's) remove what
// stands there.
bool OthersMayReplace(const struct stat& in, const struct stat& entry) {
  if (!OwnOrRoots(in.st_uid)) return true;
  if ((in.st_mode & (S_IWGRP | S_IWOTH)) == 0) return false;
  return (in.st_mode & S_ISVTX) == 0 || !OwnOrRoots(entry.st_uid);
}

// Folders walked to before through no link, where no other user may rename
// or replace a folder on the way (OthersMayReplace), by the path that names
// them: a walk of a file there starts in the folder held, once a look at
// that path finds the same folder, instead of walking from the root again.
// Only the user or root can have changed what the path leads to, and a
// change is found by that look. A few per thread, the latest first.
struct KnownFolder {
  std::string path;                // the folder's path, as given
  std::vector<std::string> parts;  // its names from the root
  FolderRef folder;
};
thread_local std::vector<KnownFolder> tKnown;
constexpr std::size_t kKnownFolders = 8;

// The names of `path`, in order.
std::vector<std::string> NamesOf(const std::string& path) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start < path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// What the open link `fd` leads to; "" when it cannot be read.
std::string TargetOf(int fd) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlinkat(fd, "", buffer.data(), buffer.size());
    if (n < 0) return "";
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

// True when users other than the folder's owner may write the folder.
bool OthersMayWrite(const struct stat& folder) {
  return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// True when a link of `owner` that stands in `folder` is followed wherever
// it stands: the user's own, root's, or the folder owner's.
bool Trusted(uid_t owner, const struct stat& folder) {
  return owner == ::geteuid() || owner == 0 || owner == folder.st_uid;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path += "/" + part;
  return path.empty() ? "/" : path;
}

std::string RefusedText(bool atName, const std::string& link, uid_t owner,
                        const std::string& target) {
  const std::string leads = " of " + AnotherUserText(owner) +
                            (target.empty() ? "" : " that leads to '" + target + "'");
  if (atName) return "is a symbolic link" + leads + ", so it is not followed; it was left alone";
  return "is reached through the folder '" + link + "', a symbolic link" + leads +
         ", so the link is not followed and was left alone";
}

}  // namespace

std::string FolderOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

HeldFolder::~HeldFolder() { ::close(fd); }

FolderRef HoldFolderOf(const std::string& path) {
  Fd folder(::open(FolderOfPath(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC), true);
  return Held(folder);
}

WalkedPath WalkPath(const std::string& path) {
  WalkedPath walked;
  if (path.empty() || path == ":memory:") return walked;
  std::string absolute = path;
  if (path[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    absolute = std::string(cwd ? cwd : ".") + "/" + path;
    std::free(cwd);
  }
  const std::vector<std::string> given = NamesOf(absolute);
  // A path of plain names, whose folder is a known one still, is walked
  // from there; a walk from the root through folders no other user may
  // change makes its folder a known one.
  const bool plain = !given.empty() && absolute.find("//") == std::string::npos &&
                     std::none_of(given.begin(), given.end(), [](const std::string& n) {
                       return n == "." || n == "..";
                     });
  const std::string folderPath = plain ? FolderOfPath(absolute) : "";
  std::deque<std::string> rest;
  std::vector<std::string> parts;  // the names resolved so far, from the root
  Fd folder;
  FolderRef known;
  if (plain) {
    for (auto it = tKnown.begin(); it != tKnown.end(); ++it) {
      if (it->path != folderPath) continue;
      struct stat at {};
      if (::stat(folderPath.c_str(), &at) == 0 && files::IdOfStat(at) == it->folder->id) {
        known = it->folder;
        parts = it->parts;
        rest.push_back(given.back());
        folder.Reset(known->fd, false);
      } else {
        tKnown.erase(it);
      }
      break;
    }
  }
  struct stat in {};  // the folder reached, while no other user may change the way there
  bool fixed = plain && !known && ::fstat(Root(), &in) == 0;
  if (!known) {
    rest.assign(given.begin(), given.end());
    folder.Reset(Root(), false);
  }
  bool walking = folder.fd >= 0;  // false once the rest is taken as it reads
  int links = 0;
  while (!rest.empty()) {
    const std::string name = rest.front();
    rest.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      if (!parts.empty()) parts.pop_back();
      if (walking) {
        folder.Reset(::openat(folder.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC), true);
        walking = folder.fd >= 0;
      }
      continue;
    }
    const bool last =
        std::all_of(rest.begin(), rest.end(), [](const std::string& n) { return n == "."; });
    if (last && walked.named.empty()) {
      walked.named = Joined(parts);
      if (!parts.empty()) walked.named += '/';
      walked.named += name;
    }
    if (!walking) {
      parts.push_back(name);
      continue;
    }
    if (!last) {
      // A folder on the way is opened as one at once (most names on a path
      // are; a link there is not opened so); what else stands there is
      // looked at below.
      const int next =
          ::openat(folder.fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next >= 0) {
        if (fixed) {
          struct stat entry {};
          fixed = ::fstat(next, &entry) == 0 && !OthersMayReplace(in, entry);
          in = entry;
        }
        folder.Reset(next, true);
        parts.push_back(name);
        continue;
      }
    }
    fixed = fixed && last;
    struct stat st {};
    if (::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Nothing stands there (or it may not be looked at): the rest of the
      // path is taken as it reads.
      parts.push_back(name);
      if (last) walked.folder = known && folder.fd == known->fd ? known : Held(folder);
      walking = false;
      continue;
    }
    if (S_ISLNK(st.st_mode)) {
      fixed = false;
      // The link is looked at through what stands there now: its owner and
      // its target are those of one link.
      Fd link(::openat(folder.fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC), true);
      struct stat held {}, at {};
      if (link.fd < 0 || ::fstat(link.fd, &held) != 0 || ::fstat(folder.fd, &at) != 0 ||
          ++links > kMaxLinks) {
        parts.push_back(name);
        walking = false;
        continue;
      }
      if (!S_ISLNK(held.st_mode)) {
        rest.push_front(name);  // replaced meanwhile: looked at again
        continue;
      }
      const std::string target = TargetOf(link.fd);
      if (last) walked.nameIsLink = true;
      if (!Trusted(held.st_uid, at) && (last || OthersMayWrite(at))) {
        parts.push_back(name);
        walked.refusal = RefusedText(last, Joined(parts), held.st_uid, target);
        walked.resolved = Joined(parts);
        if (walked.named.empty()) walked.named = walked.resolved;
        return walked;
      }
      if (target.empty()) {
        parts.push_back(name);
        walking = false;
        continue;
      }
      const std::vector<std::string> names = NamesOf(target);
      rest.insert(rest.begin(), names.begin(), names.end());
      if (target[0] == '/') {
        parts.clear();
        folder.Reset(Root(), false);
        walking = folder.fd >= 0;
      }
      continue;
    }
    if (!last) {
      // No folder (the name of a file in the middle of a path), or a folder
      // put there since it was opened above: looked at again, a few times.
      if (S_ISDIR(st.st_mode) && ++links <= kMaxLinks) {
        rest.push_front(name);
        continue;
      }
      parts.push_back(name);
      walking = false;
      continue;
    }
    parts.push_back(name);
    walked.folder = known && folder.fd == known->fd ? known : Held(folder);
    walked.file = st;
    walking = false;
  }
  walked.resolved = Joined(parts);
  if (walked.named.empty()) walked.named = walked.resolved;
  if (fixed && walked.folder && !parts.empty()) {
    tKnown.insert(tKnown.begin(),
                  {folderPath, std::vector<std::string>(parts.begin(), parts.end() - 1),
                   walked.folder});
    if (tKnown.size() > kKnownFolders) tKnown.pop_back();
  }
  return walked;
}

std::string LinkRefusal(const std::string& path, bool* nameIsLink) {
  WalkedPath walked = WalkPath(path);
  if (nameIsLink) *nameIsLink = walked.nameIsLink;
  return std::move(walked.refusal);
}

}  // namespace kelvo::db::detail
