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
#include <mutex>
#include <optional>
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
// change is found by that look. A few for the program, the latest first.
class KnownFolders {
 public:
  struct Known {
    std::vector<std::string> parts;  // the folder's names from the root
    FolderRef folder;
  };
  // The folder known by the path `folderPath`, when a look at that path
  // finds it still; a folder found changed is forgotten.
  std::optional<Known> Find(const std::string& folderPath) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (auto it = latestFirst_.begin(); it != latestFirst_.end(); ++it) {
      if (it->path != folderPath) continue;
      struct stat at {};
      if (::stat(folderPath.c_str(), &at) == 0 && files::IdOfStat(at) == it->known.folder->id)
        return it->known;
      latestFirst_.erase(it);
      break;
    }
    return std::nullopt;
  }
  void Remember(const std::string& folderPath, Known known) {
    std::lock_guard<std::mutex> guard(mutex_);
    latestFirst_.insert(latestFirst_.begin(), {folderPath, std::move(known)});
    if (latestFirst_.size() > kKept) latestFirst_.pop_back();
  }

 private:
  static constexpr std::size_t kKept = 8;
  struct Entry {
    std::string path;  // the folder's path, as given
    Known known;
  };
  std::mutex mutex_;
  std::vector<Entry> latestFirst_;
};

KnownFolders& TheKnownFolders() {
  static KnownFolders known;
  return known;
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

namespace {

// One walk of a path, one name at a time (WalkPath): the names still to
// take, the names resolved so far, the folder reached, and what the walk
// found. Each step below takes one kind of name.
class Walk {
 public:
  explicit Walk(const std::string& absolute) : given_(NamesOf(absolute)) {
    // A path of plain names may start in a folder walked to before, and a
    // walk of it from the root may make its folder a known one.
    plain_ = !given_.empty() && absolute.find("//") == std::string::npos &&
             std::none_of(given_.begin(), given_.end(),
                          [](const std::string& n) { return n == "." || n == ".."; });
    if (plain_) folderPath_ = FolderOfPath(absolute);
  }

  WalkedPath Run() {
    StartInAKnownFolderOrAtTheRoot();
    while (!rest_.empty() && TakeNextName()) {
    }
    if (!walked_.refusal.empty()) return std::move(walked_);
    walked_.resolved = Joined(parts_);
    if (walked_.named.empty()) walked_.named = walked_.resolved;
    RememberTheFolderWhenFixed();
    return std::move(walked_);
  }

 private:
  // The walk starts in the folder of the path when it is a known one still,
  // with the last name alone to take; else at the root, with every name.
  void StartInAKnownFolderOrAtTheRoot() {
    if (plain_) {
      if (std::optional<KnownFolders::Known> found = TheKnownFolders().Find(folderPath_)) {
        known_ = found->folder;
        parts_ = std::move(found->parts);
        rest_.push_back(given_.back());
        folder_.Reset(known_->fd, false);
        looking_ = true;
        return;
      }
    }
    fixed_ = plain_ && ::fstat(Root(), &in_) == 0;
    rest_.assign(given_.begin(), given_.end());
    folder_.Reset(Root(), false);
    looking_ = folder_.fd >= 0;
  }

  // Takes the next name of the path; false when the walk stops there (a
  // link that is not followed).
  bool TakeNextName() {
    const std::string name = rest_.front();
    rest_.pop_front();
    if (name == ".") return true;
    if (name == "..") {
      GoUp();
      return true;
    }
    const bool last =
        std::all_of(rest_.begin(), rest_.end(), [](const std::string& n) { return n == "."; });
    if (last && walked_.named.empty()) {
      walked_.named = Joined(parts_);
      if (!parts_.empty()) walked_.named += '/';
      walked_.named += name;
    }
    if (!looking_) {
      parts_.push_back(name);
      return true;
    }
    // A folder on the way is opened as one at once (most names on a path
    // are; a link there is not opened so); what else stands there is
    // looked at below.
    if (!last && EnterFolder(name)) return true;
    fixed_ = fixed_ && last;
    struct stat st {};
    if (::fstatat(folder_.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      NoteError(errno);
      NothingThere(name, last);
      return true;
    }
    if (S_ISLNK(st.st_mode)) return ThroughLink(name, last);
    if (!last) {
      NoFolderOnTheWay(name, st);
      return true;
    }
    AtTheFile(name, st);
    return true;
  }

  // "..": one folder up.
  void GoUp() {
    if (!parts_.empty()) parts_.pop_back();
    if (looking_) {
      folder_.Reset(::openat(folder_.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC), true);
      if (folder_.fd < 0) NoteError(errno);
      looking_ = folder_.fd >= 0;
    }
  }

  // Keeps the system's error number `error` when it says why a name could
  // not be looked at (WalkedPath::error), the first one met.
  void NoteError(int error) {
    if (walked_.error == 0 && (error == ENAMETOOLONG || error == EMFILE || error == ENFILE))
      walked_.error = error;
  }

  // A folder on the way, entered; false when no folder stands at `name`
  // (or a link does).
  bool EnterFolder(const std::string& name) {
    const int next =
        ::openat(folder_.fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      NoteError(errno);
      return false;
    }
    if (fixed_) {
      struct stat entry {};
      fixed_ = ::fstat(next, &entry) == 0 && !OthersMayReplace(in_, entry);
      in_ = entry;
    }
    folder_.Reset(next, true);
    parts_.push_back(name);
    return true;
  }

  // Nothing stands at `name` (or it may not be looked at): the rest of the
  // path is taken as it reads.
  void NothingThere(const std::string& name, bool last) {
    parts_.push_back(name);
    if (last) walked_.folder = HeldFolderReached();
    looking_ = false;
  }

  // A symbolic link at `name`, looked at through what stands there now (its
  // owner and its target are those of one link): followed when the rule
  // lets it be, else the walk stops with the refusal; true when the walk
  // goes on.
  bool ThroughLink(const std::string& name, bool last) {
    fixed_ = false;
    Fd link(::openat(folder_.fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC), true);
    if (link.fd < 0) NoteError(errno);
    struct stat held {}, at {};
    if (link.fd < 0 || ::fstat(link.fd, &held) != 0 || ::fstat(folder_.fd, &at) != 0 ||
        ++links_ > kMaxLinks) {
      parts_.push_back(name);
      looking_ = false;
      return true;
    }
    if (!S_ISLNK(held.st_mode)) {
      rest_.push_front(name);  // replaced meanwhile: looked at again
      return true;
    }
    const std::string target = TargetOf(link.fd);
    if (last) walked_.nameIsLink = true;
    if (!Trusted(held.st_uid, at) && (last || OthersMayWrite(at))) {
      parts_.push_back(name);
      walked_.refusal = RefusedText(last, Joined(parts_), held.st_uid, target);
      walked_.resolved = Joined(parts_);
      if (walked_.named.empty()) walked_.named = walked_.resolved;
      return false;
    }
    if (target.empty()) {
      parts_.push_back(name);
      looking_ = false;
      return true;
    }
    const std::vector<std::string> names = NamesOf(target);
    rest_.insert(rest_.begin(), names.begin(), names.end());
    if (target[0] == '/') {
      parts_.clear();
      folder_.Reset(Root(), false);
      looking_ = folder_.fd >= 0;
    }
    return true;
  }

  // No folder at a name in the middle of the path (the name of a file), or
  // a folder put there since it was opened: looked at again, a few times;
  // else the rest of the path is taken as it reads.
  void NoFolderOnTheWay(const std::string& name, const struct stat& st) {
    if (S_ISDIR(st.st_mode) && ++links_ <= kMaxLinks) {
      rest_.push_front(name);
      return;
    }
    parts_.push_back(name);
    looking_ = false;
  }

  // The file at the last name: the walk ends there.
  void AtTheFile(const std::string& name, const struct stat& st) {
    parts_.push_back(name);
    walked_.folder = HeldFolderReached();
    walked_.file = st;
    looking_ = false;
  }

  // The folder reached, held: the known folder itself when the walk is in
  // it still.
  FolderRef HeldFolderReached() {
    if (known_ && folder_.fd == known_->fd) return known_;
    FolderRef held = Held(folder_);
    if (!held) NoteError(errno);
    return held;
  }

  // A walk from the root through folders no other user may change makes
  // its folder a known one.
  void RememberTheFolderWhenFixed() {
    if (!fixed_ || !walked_.folder || parts_.empty()) return;
    TheKnownFolders().Remember(
        folderPath_, {std::vector<std::string>(parts_.begin(), parts_.end() - 1), walked_.folder});
  }

  const std::vector<std::string> given_;  // the names of the path, in order
  bool plain_ = false;                    // no ".", ".." or "//" on the path
  std::string folderPath_;                // the path's folder, when plain
  std::deque<std::string> rest_;          // the names still to take
  std::vector<std::string> parts_;        // the names resolved so far, from the root
  Fd folder_;                             // the folder reached
  FolderRef known_;                       // the known folder the walk started in
  // The way from the root to the folder reached is one no other user may
  // change; `in_` is that folder, as fstat gave it.
  bool fixed_ = false;
  struct stat in_ {};
  bool looking_ = false;  // false once the rest of the path is taken as it reads
  int links_ = 0;         // links passed (and names looked at again), as the system counts them
  WalkedPath walked_;
};

}  // namespace

WalkedPath WalkPath(const std::string& path) {
  if (path.empty() || path == ":memory:") return {};
  std::string absolute = path;
  if (path[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    absolute = std::string(cwd ? cwd : ".") + "/" + path;
    std::free(cwd);
  }
  return Walk(absolute).Run();
}

std::string LinkRefusal(const std::string& path, bool* nameIsLink) {
  WalkedPath walked = WalkPath(path);
  if (nameIsLink) *nameIsLink = walked.nameIsLink;
  return std::move(walked.refusal);
}

}  // namespace kelvo::db::detail
