// Internals of the database layer: the symbolic links a path passes through,
// and the rule on which of them are followed.
//
// A symbolic link at the name of a file the layer opens, marks, claims or
// replaces is followed only when it belongs to the user running the program,
// to root, or to the owner of the folder it stands in (the rule the kernel
// keeps in shared sticky folders when it is switched on): one that somebody
// else put at the name of a user's data file would have the program read and
// write whatever file it leads to. The same holds for a link at a folder of
// the path that stands in a folder other users may write: another user's link
// `shared/proj` to the user's private folder would have the program replace
// the files there. The path is walked one name at a time from the folder
// reached so far, each link looked at through what stands there when it is
// met, so the file the walk ends at is reached by the links it looked at and
// no other.
#pragma once

#include "platform/files/FileIdentity.h"

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>

namespace kelvo::db::detail {

// A path cut at its last "/": the folder (the names before it; "/" for a
// name in the root, "." for a name without a folder) and the last name
// (after it). Every file of the layer cuts a path into its folder and its
// name with these.
std::string FolderOfPath(const std::string& path);
std::string LastNameOf(const std::string& path);

// A folder held open (as a path only: to look at and act in it by the names
// of its files, never by its own path again), with its identity; closed
// when the last holder lets it go.
struct HeldFolder {
  HeldFolder(int fd, files::FileId id) : fd(fd), id(id) {}
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  const int fd;
  const files::FileId id;
};
using FolderRef = std::shared_ptr<const HeldFolder>;

// The folder of `path` (the name before its last "/"), held; null when it
// cannot be opened.
FolderRef HoldFolderOf(const std::string& path);

// What the walk of a path found.
struct WalkedPath {
  // The path made absolute, with "." and ".." taken and every link on it
  // resolved: the name the walk ends at, through no link. Where a name on
  // the way is not there, the rest is taken as it reads.
  std::string resolved;
  // Why a link on the way is not followed, in the words that follow the
  // file's name in a message (LinkRefusal); "" when every link may be.
  std::string refusal;
  // The name as given with the links of its folders resolved: where the
  // name itself stands (for a link there, the link's own place).
  std::string named;
  // A symbolic link stands at the name itself (the last name of the path).
  bool nameIsLink = false;
  // The folder that holds the resolved name, held as the walk reached it;
  // null when it is not there.
  FolderRef folder;
  // What stands at the resolved name (as lstat gives it); none when nothing
  // does (or the walk did not get there).
  std::optional<struct stat> file;
  // Why a name on the way could not be looked at, where nothing standing
  // there explains it (the system's error number: a name longer than a
  // folder takes, ENAMETOOLONG; no descriptor left, EMFILE or ENFILE); 0
  // when none such was met. The file cannot be opened then either.
  int error = 0;
  // The last name of `resolved`: the file's name in `folder`.
  std::string Name() const { return LastNameOf(resolved); }
  // The identity of what stands at the resolved name; none when nothing does.
  std::optional<files::FileId> Id() const {
    return file ? std::optional(files::IdOfStat(*file)) : std::nullopt;
  }
};

// Walks `path` (an empty path, or the name of no file such as ":memory:",
// gives an empty result). Stops at the first link that is not followed, with
// `refusal` set.
WalkedPath WalkPath(const std::string& path);

// Why a symbolic link on `path` is not followed, in the words that follow
// the name in a message: at the name, "is a symbolic link of another user
// (nobody) that leads to '<target>', so it is not followed; it was left
// alone"; at a folder, "is reached through the folder '<link>', a symbolic
// link of another user (nobody) that leads to '<target>', so the link is not
// followed and was left alone". "" when none stands in the way. `nameIsLink`
// (when given) receives whether a symbolic link stands at the name. Looked
// at once per file opened, claimed or replaced.
std::string LinkRefusal(const std::string& path, bool* nameIsLink = nullptr);

}  // namespace kelvo::db::detail
