// Replacement of database files through a work file beside them, with the
// old file's journal settled first; a set of files replaced all or nothing.
#include "platform/db/FileReplace.h"

#include "platform/db/FileCopy.h"
#include "platform/db/FileSteps.h"
#include "platform/db/FileWords.h"
#include "platform/db/Locks.h"
#include "platform/db/OldFile.h"
#include "platform/db/PathChecks.h"
#include "platform/db/RawDb.h"
#include "platform/db/SetFile.h"
#include "platform/db/EngineOpen.h"
#include "platform/db/PathLinks.h"
#include "platform/db/WhatStands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace kelvo::db {

using namespace detail;

namespace {

// For tests: called at each step of a set's replacement.
std::function<void(std::size_t)> gSetStepHook;

// For tests: called before the work file is made.
std::function<void(const std::string&)> gWorkFileHook;

void StepDone(std::size_t step) {
  if (gSetStepHook) gSetStepHook(step);
}

}  // namespace

// ---- one file ---------------------------------------------------------------

// Refuses a replacement of, or from, the file at `path` when a symbolic
// link on its path is not followed (LinkRefusal); what the walk found.
static WalkedPath RefuseForeignLink(const std::string& path, const char* what) {
  WalkedPath walked = WalkPath(path);
  if (!walked.refusal.empty())
    throw ReplaceError("'" + path + "' " + what + ": it " + walked.refusal + ".")
        .WithReason("it " + walked.refusal + ".");
  return walked;
}

FileReplacement::FileReplacement(std::string target) : target_(std::move(target)) {
  const WalkedPath walked = RefuseForeignLink(target_, "cannot be replaced");
  // A link stays a link: the file it points to is the one replaced.
  real_ = walked.nameIsLink ? walked.resolved : target_;
  work_ = ReplacementWorkPathOf(real_);
  const std::string notFile = NotARegularFileReason(real_);
  if (!notFile.empty()) throw ReplaceError(notFile);
  if (!ReadOnlyReason(real_).empty()) throw ReplaceError(ReadOnlyReason(target_));
  key_ = HeldNamesOf(walked).key;
  if (!key_.empty()) {
    {
      std::lock_guard<std::mutex> guard(gMutex);
      SettleLeftoversOf(key_);
    }
    const std::optional<files::FileId> held = Reserve(walked, target_);
    // Another program that has the file open (even idle, with no lock of
    // the engine's) would go on writing the replaced old file.
    if (ProcessHolding(held) > 0) {
      Unreserve(key_);
      throw ReplaceError(HeldElsewhereText(target_, held), true);
    }
  }
  try {
    MakeWorkFile();
  } catch (...) {
    if (!key_.empty()) Unreserve(key_);
    throw;
  }
}

FileReplacement::~FileReplacement() {
  if (!committed_) RemoveWorkFile();
  CloseFile(workFd_);
  if (!key_.empty()) Unreserve(key_);
}

// A work file is only ever this replacement's: one left by a replacement
// that was killed holds nothing anybody needs, nor does its journal. What
// stands at its name once that is gone was put there by somebody else
// meanwhile (a link to a file elsewhere would have the new file written
// there, and put in the target's place): it is left as it stands, and the
// replacement stops.
void FileReplacement::MakeWorkFile() {
  // Only a plain file of the user with one name can be a work file (or its
  // journal) of this program: anything else there (a link, a pipe, a
  // folder, a socket, another user's file, a second name of another file)
  // stays, and so does what it leads to.
  for (const std::string& name : {work_, work_ + kJournalSuffix, work_ + kWalSuffix,
                                  work_ + kShmSuffix}) {
    std::string why;
    if (!RemoveIfLeftHere(name, &why)) throw WorkFileRefused(why, "", name);
  }
  if (gWorkFileHook) gWorkFileHook(work_);
  workFd_ = MakeNewFile(work_, 0644);
  if (workFd_ >= 0) return;
  const int error = errno;
  const std::string what = WhatStandsAt(work_);
  if (error == EEXIST && !what.empty()) throw WorkFileRefused(what);
  throw WorkFileRefused("", "cannot be made: " + SystemErrorText(error));
}

// The failure of a replacement for its work file: `what` stands at the work
// file's name (or at `name` beside it) that this program did not make ("is
// a symbolic link", "belongs to another user (nobody)"), or else `why` the
// work file fails. what() names the target, Reason() the work file alone.
ReplaceError FileReplacement::WorkFileRefused(const std::string& what, const std::string& why,
                                              const std::string& name) const {
  const std::string reason =
      (name.empty() || name == work_ ? "its work file '" + work_ + "' "
                                     : "'" + name + "', beside its work file, ") +
      (what.empty() ? why : LeftAsItStandsText(what));
  return ReplaceError("'" + target_ + "' cannot be replaced: " + reason).WithReason(reason);
}

// Refuses the rename when the work file's name no longer holds the file this
// replacement made: what stands there is somebody else's.
void FileReplacement::CheckWorkFile() const {
  if (workFd_ >= 0 && files::SameInode(workFd_, work_)) return;
  const std::string what = WhatStandsAt(work_);
  throw WorkFileRefused(what, "is gone");
}

// Removes the work file while it is the one this replacement made, and
// what the engine left beside it.
void FileReplacement::RemoveWorkFile() {
  if (workFd_ >= 0 && files::SameInode(workFd_, work_)) ::unlink(work_.c_str());
  for (const char* side : kEngineFileSuffixes) RemoveIfLeftHere(work_ + side);
}

void FileReplacement::CopyFrom(const std::string& source) {
  const WalkedPath walked = RefuseForeignLink(source, "cannot be read");
  if (walked.file && !S_ISREG(walked.file->st_mode))
    throw ReplaceError("'" + source + "' is " + KindOf(walked.file->st_mode) + ", not a file.");
  // The bytes copied are those of the file the walk found, opened where it
  // found it. Closing a descriptor of a file drops the engine's locks on
  // it, those of the read transaction below and of any connection of this
  // program that has the file open: it is closed as CloseFile closes one.
  bool changed = false;
  struct Source {
    int fd;
    ~Source() { CloseFile(fd); }
  } in{OpenWalked(walked, O_RDONLY, 0, changed)};
  if (in.fd < 0)
    throw ReplaceError("'" + source + "' cannot be read: " +
                       (changed ? "it " + ChangedText() : SystemErrorText(errno)));
  RawDb db;
  int rc = db.Open(source, true);
  if (rc != SQLITE_OK)
    throw ReplaceError("'" + source + "' cannot be opened: " + db.Message());
  // The first read takes the read lock; a hot journal is rolled back then.
  rc = db.Exec("BEGIN; SELECT count(*) FROM sqlite_master");
  const bool database = (rc & 0xff) != SQLITE_NOTADB;
  if (!database) {
    db.Close();
  } else if (detail::LockedByAnotherConnection(rc)) {
    throw ReplaceError(InUseByAnotherProgram("'" + source + "'"), true);
  } else if (rc != SQLITE_OK) {
    throw ReplaceError("'" + source + "' cannot be read: " + db.Message());
  }
  if (::ftruncate(workFd_, 0) != 0 || ::lseek(workFd_, 0, SEEK_SET) != 0)
    throw ReplaceError("'" + target_ + "' cannot be written: " + SystemErrorText(errno));
  const std::string failure = CopyFileBytes(in.fd, source, workFd_, target_);
  if (!failure.empty()) throw ReplaceError(failure);
}

// Checks that the work file is whole and nobody holds the target, and settles
// the target's journal; `old` keeps the target locked until the rename.
static void PrepareReplacement(const std::string& target, const std::string& real,
                               const std::string& work, const std::string& key, int workFd,
                               RawDb& old) {
  if (workFd < 0 || !Exists(work)) throw ReplaceError("the new file '" + work + "' is missing");
  if (Exists(work + kJournalSuffix) || Exists(work + kWalSuffix))
    throw ReplaceError("the new file '" + work + "' is still being written");
  FlushFile(workFd, work);
  // The file the replacement holds (Reserve): its holders and its
  // permissions are those of that file, never of whatever its name leads to
  // when it is looked at again.
  std::optional<files::FileId> held;
  int heldFd = -1;
  if (!key.empty()) {
    std::lock_guard<std::mutex> guard(gMutex);
    auto it = gHeld.find(key);
    if (it != gHeld.end() && (it->second.opens > 0 || it->second.writers > 0))
      throw ReplaceError(InUseText(target, HolderHere(it->second)), true);
    if (it != gHeld.end() && it->second.fileFd >= 0) {
      held = it->second.id;
      heldFd = it->second.fileFd;
    }
  }
  bool busy = false;
  const std::string failure = HoldOldFile(real, old, busy);
  if (busy || ProcessHolding(held) > 0) throw ReplaceError(HeldElsewhereText(target, held), true);
  if (!failure.empty()) throw ReplaceError("'" + target + "' cannot be replaced: " + failure);
  struct stat st {};
  if (heldFd >= 0 ? ::fstat(heldFd, &st) == 0 : ::stat(real.c_str(), &st) == 0)
    ::fchmod(workFd, st.st_mode & 07777);
}

void FileReplacement::Rename() {
  CheckWorkFile();
  if (::rename(work_.c_str(), real_.c_str()) != 0)
    throw ReplaceError("'" + target_ + "' cannot be replaced: " + SystemErrorText(errno));
  committed_ = true;
  FlushFolderOf(real_);
}

void FileReplacement::Commit() {
  if (committed_) return;
  RawDb old;
  PrepareReplacement(target_, real_, work_, key_, workFd_, old);
  Rename();
}

std::string CopyFileReplacing(const std::string& source, const std::string& target) {
  try {
    FileReplacement replacement(target);
    replacement.CopyFrom(source);
    replacement.Commit();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// ---- a set of files ----------------------------------------------------------

// The steps of FileReplacement::CommitAll, in their order.
struct SetCommit {
  using Set = std::vector<FileReplacement*>;
  // How the old file of a target was kept while the new one went in.
  enum class Moved { No, Linked, Renamed };

  // The next program puts back only a set whose files are all of a Kelvo
  // kind in the folder of its set files: a set of other files could not be
  // put back after a kill, and is not begun. The refusal gives the reason
  // found (a link at a member's name, a line break in its path).
  static void CheckOneFolder(const Set& set) {
    const std::string folder = CanonicalFolderOf(set.front()->key_);
    for (const FileReplacement* r : set) {
      const std::string why =
          r->key_.empty() || folder.empty()
              ? std::string()
              : WhyNotAMemberIn(folder, r->key_, "the set's member '" + r->key_ + "'");
      if (!r->key_.empty() && !folder.empty() && why.empty()) continue;
      throw ReplaceError("'" + r->target_ + "' cannot be replaced with the others: the files "
                         "of a set are replaced together only when all are KELVO files of one "
                         "folder" + (why.empty() ? "" : ", and " + why));
    }
  }

  // The set keeps the old file under ReplacedOldPathOf and writes its set
  // file beside the target: a file of either name that is there already
  // is not this set's, and is never overwritten.
  static void CheckNothingInTheWay(const FileReplacement& r) {
    const std::string setFile = SetFilePathOf(r.real_), kept = ReplacedOldPathOf(r.real_);
    if (Exists(setFile)) {
      ReplacementSet other;
      const SetFileState state = ReadSetFile(setFile, other);
      const std::string why = WhyLeftAlone(setFile, state, other);
      throw ReplaceError("'" + r.target_ + "' cannot be replaced: '" + setFile + "' is in the way" +
                         (why.empty() ? ": it is left by a replacement that did not finish, and "
                                        "a file of that replacement is in use"
                                      : ": " + why + ", and it is left as it stands (move or "
                                        "rename it)"));
    }
    if (Exists(kept))
      throw ReplaceError("'" + r.target_ + "' cannot be replaced: '" + kept +
                         "' is in the way: the replacement keeps the old file under that name, "
                         "and that file is left as it stands (move or rename it)");
  }

  // Checks every target and holds it: `olds` keep the targets locked until
  // the renames.
  static void PrepareAll(const Set& set, std::vector<RawDb>& olds) {
    for (std::size_t i = 0; i < set.size(); ++i) {
      FileReplacement& r = *set[i];
      if (r.committed_) throw ReplaceError("'" + r.target_ + "' was already replaced");
      PrepareReplacement(r.target_, r.real_, r.work_, r.key_, r.workFd_, olds[i]);
      CheckNothingInTheWay(r);
    }
  }

  // What the set files say: which files the set replaces, so that the next
  // program puts the set back whole if this one is killed before its end.
  static ReplacementSet RecordOf(const Set& set) {
    ReplacementSet record;
    for (const FileReplacement* r : set) {
      SetMember m;
      m.path = r->key_.empty() ? KeyOf(r->real_) : r->key_;
      const std::optional<files::FileId> old = files::IdOf(r->real_);
      m.hadOld = old.has_value();
      if (old) m.old = *old;
      m.next = files::IdOfFd(r->workFd_).value_or(files::FileId{});
      record.members.push_back(std::move(m));
    }
    return record;
  }

  // Puts each new file in place, the old file kept beside (ReplacedOldPathOf)
  // until every new one is in and the set is marked finished. On failure
  // every target is put back as it was and ReplaceError thrown.
  static void PutInPlace(const Set& set, const ReplacementSet& record) {
    std::vector<Moved> moved(set.size(), Moved::No);
    std::size_t done = 0;
    try {
      for (; done < set.size(); ++done) {
        FileReplacement& r = *set[done];
        if (record.members[done].hadOld) moved[done] = KeepOld(r);
        r.Rename();
        StepDone(done + 1);
      }
      MarkSetFinished(record);
    } catch (const ReplaceError& e) {
      const std::string unrestored = PutBack(set, record, done, moved);
      // A set that could not be put back whole keeps its set files: the next
      // program puts it back.
      if (unrestored.empty()) RemoveSetFiles(record);
      throw ReplaceError(std::string(e.what()) +
                             (unrestored.empty() ? ""
                                                 : ".  These files could not be put back:" +
                                                       unrestored + " (their old copies end in '" +
                                                       kOldCopySuffix + "')"),
                         e.InUse());
    }
  }

  // Keeps the old file beside: a second name of it, so the target never
  // goes missing; where the file system has no such names, the old file
  // moves aside.
  static Moved KeepOld(const FileReplacement& r) {
    const std::string kept = ReplacedOldPathOf(r.real_);
    if (::link(r.real_.c_str(), kept.c_str()) == 0) return Moved::Linked;
    if (::rename(r.real_.c_str(), kept.c_str()) == 0) return Moved::Renamed;
    throw ReplaceError("'" + r.target_ + "' cannot be kept while the set is replaced: " +
                       SystemErrorText(errno));
  }

  // Puts back what was replaced or moved, up to the `done`-th target: every
  // target as it was. The names of the targets that could not be, each
  // after a blank.
  static std::string PutBack(const Set& set, const ReplacementSet& record, std::size_t done,
                             const std::vector<Moved>& moved) {
    std::string unrestored;
    for (std::size_t i = 0; i < set.size() && i <= done; ++i) {
      FileReplacement& r = *set[i];
      const std::string kept = ReplacedOldPathOf(r.real_);
      bool ok = true;
      if (i < done || r.committed_)
        ok = record.members[i].hadOld ? PutBackOldCopy(kept, r.real_)
                                      : ::unlink(r.real_.c_str()) == 0;
      else if (moved[i] != Moved::No)
        ok = PutBackOldCopy(kept, r.real_);
      if (!ok) unrestored += " '" + r.target_ + "'";
    }
    return unrestored;
  }

  // The set is in place: the old copies and then the set files go. An old
  // copy that cannot be removed keeps the set files, marked finished, so
  // that the next program removes it instead of putting it back over the
  // new file as the old file of a set that did not finish.
  static void RemoveOldCopies(const Set& set, const ReplacementSet& record) {
    bool removed = true;
    for (std::size_t i = 0; i < set.size(); ++i) {
      if (record.members[i].hadOld && !RemoveOldCopy(ReplacedOldPathOf(set[i]->real_)))
        removed = false;
      StepDone(set.size() + 2 + i);
    }
    if (removed) RemoveSetFiles(record);
  }
};

void FileReplacement::CommitAll(const std::vector<FileReplacement*>& set) {
  if (set.empty()) return;
  SetCommit::CheckOneFolder(set);
  std::vector<RawDb> olds(set.size());
  SetCommit::PrepareAll(set, olds);
  // Every target is checked and held: the set files go beside them first.
  const ReplacementSet record = SetCommit::RecordOf(set);
  WriteSetFiles(record);
  StepDone(0);
  SetCommit::PutInPlace(set, record);
  StepDone(set.size() + 1);
  SetCommit::RemoveOldCopies(set, record);
}

void SetReplacementStepHook(std::function<void(std::size_t)> hook) {
  gSetStepHook = std::move(hook);
}

void SetWorkFileHook(std::function<void(const std::string&)> hook) {
  gWorkFileHook = std::move(hook);
}

}  // namespace kelvo::db
