// Memory that runs out under the database engine: beyond a set amount, the
// engine's allocations fail and it reports out of memory, as on a machine
// whose memory is used up (the program's own allocations are left as they
// are).
#pragma once

#include <sqlite3.h>

namespace kelvo::test {

// While it lives, the engine may take `bytes` more memory than it holds
// now; the engine's limit comes back as it was at the end.
class EngineMemoryAfter {
 public:
  explicit EngineMemoryAfter(sqlite3_int64 bytes)
      : saved_(sqlite3_hard_heap_limit64(sqlite3_memory_used() + bytes)) {}
  ~EngineMemoryAfter() { sqlite3_hard_heap_limit64(saved_); }
  EngineMemoryAfter(const EngineMemoryAfter&) = delete;
  EngineMemoryAfter& operator=(const EngineMemoryAfter&) = delete;

 private:
  sqlite3_int64 saved_ = 0;  // the limit before [bytes]; 0: none
};

}  // namespace kelvo::test
