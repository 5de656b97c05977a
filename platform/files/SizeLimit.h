// What a write past the largest file this program may write (a file-size
// limit, as `ulimit -f` sets one) does: it fails, as a write to a full disk
// fails, and the program goes on to tell it. Each program (Kelvo, Tabrix,
// kelvo-bench) asks for this as it starts.
#pragma once

namespace kelvo::files {

// From now on a write that would make a file larger than the process's
// file-size limit fails with EFBIG instead of the system ending the
// program with SIGXFSZ: the database layer then tells it as a full disk
// ("the disk is full, or the file ... has reached its size limit") and
// rolls the write back, as on a full disk.
void FailWritesPastTheSizeLimit();

}  // namespace kelvo::files
