// How many more files this process may open: the limit the system gives it
// (RLIMIT_NOFILE, as `ulimit -n` sets it) less the descriptors it holds. An
// operation that opens files step after step (a run of several experiments)
// asks before each step, and stops with its message while the program can
// still show one: a window of the window system needs descriptors too, and
// at the limit the first box shown would wait for ever.
#pragma once

namespace kelvo::files {

struct FileRoom {
  long open = 0;    // descriptors the process holds now
  long limit = -1;  // the most it may hold; -1 when there is no limit or it is not known
  // The descriptors it may still open; a large number when no limit is known.
  long Left() const;
};

// The process's descriptors now and its limit.
FileRoom OpenFileRoom();

}  // namespace kelvo::files
