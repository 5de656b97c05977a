// Internals of the replacement layer: the set files that let a set of
// replaced files be put back whole after a kill, and the rules on which set
// files this program acts on.
//
// A set of files is put in place one rename at a time. So that a program
// killed (or a power cut) among the renames leaves a set the next program can
// put back whole, every target of the set gets a set file beside it before
// the first rename ("X.Xdb.set~" beside "X.Xdb"), naming every target of the
// set, whether a file stood there before, and which file (device and inode)
// is the old one and which the new one. The set file of the first target
// also says whether the set is finished: it is marked so once every new
// file is in, and only then are the old copies removed, the set files last.
// The next program that finds a set file of an unfinished set puts every
// old copy back and removes what the set made where nothing stood; of a
// finished set it removes the old copies. A set file that is not whole
// was being written when its program was killed, before any file moved.
// The files of a set are in one folder, with their set files: a set file
// that names a file elsewhere was not written by a replacement, and the
// next program does not act on it.
#pragma once

#include "platform/files/FileIdentity.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::db::detail {

struct SetMember {
  std::string path;         // the target, as its canonical path
  bool hadOld = false;      // a file stood there: it is kept beside until the set is finished
  files::FileId next, old;  // the new file and the old one
};

struct ReplacementSet {
  bool finished = false;
  std::vector<SetMember> members;  // in the order of the renames
};

// Offset of the state letter ("P" or "F") in a set file.
extern const std::size_t kSetStateAt;

// Whole: a set file as this program writes it. NotWhole: the start of one,
// cut short (its writer was killed). NotASetFile: anything else.
enum class SetFileState { Whole, NotWhole, NotASetFile };

// Reads a set file (ParseSetText). Kelvo writes its set files as plain
// files: a link, a pipe or a folder of that name is none of its, and is
// never followed or waited on.
SetFileState ReadSetFile(const std::string& path, ReplacementSet& set);

// Why `path` cannot be a member of a set whose set files are in `folder` (a
// canonical path); "" when it can: it names a file of a Kelvo kind in that
// folder itself (no ".." or link in the way), with no line break in its path
// (a set file holds one path a line), and what stands there, if anything,
// is a plain file, not a link to elsewhere. The reason names the member as
// `member` ("its member '<path>'" when empty): "its member '/a/B.Sdb' is a
// symbolic link".
std::string WhyNotAMemberIn(const std::string& folder, const std::string& path,
                            const std::string& member = {});

// The canonical path of the folder of a file; "" when it cannot be found.
std::string CanonicalFolderOf(const std::string& path);

// Why the set file at `setPath`, read as `state` and `set`, is not one this
// program acts on; "" when it is. A set file is acted on only when it is a
// set file of Kelvo, whole or cut short, of this user's and with one name,
// beside a file of a Kelvo kind whose name it bears, and every member it
// names is a file of a Kelvo kind in its own folder whose old copy, if any,
// is a plain file of this user's with no name but its own (and its
// member's, before the member is replaced): a set file planted there can
// then reach no file elsewhere.
std::string WhyLeftAlone(const std::string& setPath, SetFileState state,
                         const ReplacementSet& set);

// Removes the old copy of a file of a finished set; false when it is still
// there.
bool RemoveOldCopy(const std::string& kept);

// Removes the set files of a set, the first target's (which says whether
// the set is finished) last.
void RemoveSetFiles(const ReplacementSet& set);

// Writes the set file beside every target, each whole on the disk before
// the first rename; on failure removes those written and throws ReplaceError.
void WriteSetFiles(const ReplacementSet& set);

// Marks the set finished in the first target's set file. Throws ReplaceError.
void MarkSetFinished(const ReplacementSet& set);

// Settles the set whose set file is `setPath`, when none of its files is
// held by a living program: an unfinished set is put back whole, a finished
// one loses its old copies; then its set files go. A set file cut short is
// removed. A set file this program does not act on (WhyLeftAlone) is left
// as it stands, and named in the log.
void SettleSet(const std::string& setPath);

// What a killed replacement left beside a file of a Kelvo kind that is about
// to be opened or replaced (in a program that swept its folder before the
// kill): an unfinished set is put back whole, so the file is whole before
// anybody writes it. A kept old file without its set file is no leftover of
// this program (a user's copy, or one of an older version): it stays.
void SettleLeftoversOf(const std::string& key);

}  // namespace kelvo::db::detail
