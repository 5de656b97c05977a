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
// Without it, a journal put beside a database by someone else could name any
// file the user may delete, and the engine would delete that file after
// playing the journal back.
#pragma once

namespace kelvo::db {

// Puts the layer in front of the file layer that is the default now, once
// per program; later calls do nothing. The database layer calls it before it
// opens a file, and as the program starts.
void InstallJournalGuard();

}  // namespace kelvo::db
