// A file layer under SQLite, put in front of the system's own as the default
// for every connection this program opens (its own, the replacement's and
// any other), so a rollback journal beside a database is played back as that
// database's own journal and nothing more:
// - This program makes no transaction over several files, so no journal it
//   writes names a super-journal. The record naming one is hidden from the
//   engine when the journal is opened (its page records are still rolled
//   back: a killed writer's file is still put back), and the engine is never
//   let open a super-journal.
// - The engine deletes no file but the `-journal`, `-wal` or `-shm` of a
//   database this program has open.
// - A `-journal`, `-wal` or `-shm` beside a database is played back only
//   when it is a plain file with one name that belongs to the user running
//   the program or to the database file's owner. Any other (a file of
//   another user, a second name of another file, a symbolic link, a folder,
//   a pipe, a device) is left alone: the engine never opens it, reads it,
//   writes it or deletes it, and the database is not read. What stands at
//   such a name is looked at without being opened, and the file is opened
//   without following a link or waiting on a pipe, so a pipe there never
//   makes anything wait. A message names each by what it is: the file's
//   journal, its write-ahead log (`-wal`) or its shared-memory index
//   (`-shm`).
// - The main database a connection said it is to be (EngineOpen.h) is
//   opened as that file, in the folder its path was walked to, or not at
//   all; the files beside an open database are opened and removed in the
//   folder it was opened in, and no other.
// - A journal the engine played back but the user may not remove (the file
//   owner's, in a shared folder that lets only the owners remove their
//   files) keeps the database from being settled: the layer tells which and
//   why, as it tells a journal it refused.
// Without it, a journal put beside a database by someone else could name any
// file the user may delete, and the engine would delete that file after
// playing the journal back; a journal of another user would rewrite or cut
// the user's file.
#pragma once

#include <string>

namespace kelvo::db {

// Puts the layer in front of the file layer that is the default now, once
// per program; later calls do nothing. The database layer calls it before it
// opens a file, and as the program starts.
void InstallJournalGuard();

// Why a file beside the database `path` keeps it from being opened, in the
// words of a cause (lower case, no ending stop): "the file's journal
// '<path>-journal' is a folder, not a file; it was left alone". Empty when
// none does (nothing stands there, or each is a journal that may be played
// back). Nothing is opened to find out.
std::string JournalRefusal(const std::string& path);

// The same for a database that the engine opens by `name`, a whole name
// already (absolute, with no link on it, as the walk of its path resolves
// it: PathLinks.h), without making it whole again.
std::string JournalRefusalBeside(const std::string& name);

// The refusal the layer made last of a file beside the database the engine
// opened as `engineName` (sqlite3_db_filename), or of its removal, in the
// words of JournalRefusal, and forgets it; empty when it made none since it
// was last taken (a refusal nobody takes is forgotten when the database's
// last connection closes). `folderMoved` (when given) receives whether it
// refused a file beside a database whose folder was put in place of the one
// it was opened in: the database is then no longer the file at its name.
std::string TakeJournalRefusal(const char* engineName, bool* folderMoved = nullptr);

}  // namespace kelvo::db
