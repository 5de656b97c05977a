// How much more memory this process may map: the limit the system gives its
// address space (RLIMIT_AS, as `ulimit -v` sets it) less what it has mapped
// now. An operation that takes memory step after step (a run of several
// experiments, whose steps open windows that the toolkit paints) asks before
// each step, and stops with its message while the program can still show
// one: the toolkit does not report an allocation it cannot have, it fails
// somewhere in its painting and ends the program.
#pragma once

#include <functional>

namespace kelvo::files {

struct MemoryRoom {
  long long used = 0;    // bytes of address space the process has mapped now
  long long limit = -1;  // the most it may map; -1 when there is no limit or it is not known
  // The bytes it may still map (below 0 when a limit was set under what it
  // has mapped); a large number when no limit is known.
  long long Left() const;
  // Whether `need` more bytes may be mapped.
  bool Holds(long long need) const { return Left() >= need; }
};

// The process's address space now and its limit. Under a sanitizer that
// reserves shadow memory for the whole address space, what is mapped says
// nothing of what is used, and no limit lets such a program start: the
// limit is told unknown there.
MemoryRoom AddressSpaceRoom();

// The stack a new thread is given (bytes): it is mapped whole as the thread
// starts, so a thread started with less room than this fails to start.
long long ThreadStackSize();

// Where AddressSpaceRoom looks: the process itself unless a source is set
// (a test stands in a limit and a use of its own); an empty function puts
// the process's own back.
void SetMemoryRoomSource(std::function<MemoryRoom()> source);

}  // namespace kelvo::files
