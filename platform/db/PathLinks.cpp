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

// An open descriptor, closed when it goes (the root's stays open).
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(-1); }
  void Reset(int f) {
    if (fd >= 0 && fd != Root()) ::close(fd);
    fd = f;
  }
  int Release() { return std::exchange(fd, -1); }
};

// The folder held at fd (taken over) with its identity; null when it cannot
// be looked at.
FolderRef Held(Fd& folder) {
  struct stat st {};
  if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0) return nullptr;
  const int fd = folder.fd == Root() ? ::dup(folder.fd) : folder.Release();
  if (fd < 0) return nullptr;
  return std::make_shared<const HeldFolder>(fd, IdOfStat(st));
}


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
         ", so the link is not followed; it was left alone";
}

}  // namespace

HeldFolder::~HeldFolder() { ::close(fd); }

FolderRef HoldFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string name =
      slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  Fd folder(::open(name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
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
  std::deque<std::string> rest(given.begin(), given.end());
  std::vector<std::string> parts;  // the names resolved so far, from the root
  Fd folder(Root());
  bool walking = folder.fd >= 0;  // false once the rest is taken as it reads
  int links = 0;
  while (!rest.empty()) {
    const std::string name = rest.front();
    rest.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      if (!parts.empty()) parts.pop_back();
      if (walking) {
        folder.Reset(::openat(folder.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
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
        folder.Reset(next);
        parts.push_back(name);
        continue;
      }
    }
    struct stat st {};
    if (::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Nothing stands there (or it may not be looked at): the rest of the
      // path is taken as it reads.
      parts.push_back(name);
      if (last) walked.folder = Held(folder);
      walking = false;
      continue;
    }
    if (S_ISLNK(st.st_mode)) {
      // The link is looked at through what stands there now: its owner and
      // its target are those of one link.
      const Fd link(::openat(folder.fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat held {}, in {};
      if (link.fd < 0 || ::fstat(link.fd, &held) != 0 || ::fstat(folder.fd, &in) != 0 ||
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
      if (!Trusted(held.st_uid, in) && (last || OthersMayWrite(in))) {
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
        folder.Reset(Root());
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
    walked.folder = Held(folder);
    walked.file = st;
    walking = false;
  }
  walked.resolved = Joined(parts);
  if (walked.named.empty()) walked.named = walked.resolved;
  return walked;
}

std::string LinkRefusal(const std::string& path, bool* nameIsLink) {
  WalkedPath walked = WalkPath(path);
  if (nameIsLink) *nameIsLink = walked.nameIsLink;
  return std::move(walked.refusal);
}

}  // namespace kelvo::db::detail
