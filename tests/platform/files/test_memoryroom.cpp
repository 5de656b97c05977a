// The memory room a process has: its limit of address space against what it
// has mapped, as a batch asks before each step.
#include <gtest/gtest.h>

#include "support/Sanitized.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <climits>

#include "platform/files/MemoryRoom.h"

namespace kelvo::files {
namespace {

constexpr long long kMb = 1024 * 1024;

// Whether a step that needs `need` more bytes may be taken, by the limit
// and the use.
TEST(MemoryRoom, AStepIsTakenOnlyWhereTheLimitLeavesWhatItNeeds) {
  struct Case {
    long long used, limit, need;
    long long left;
    bool holds;
  } cases[] = {
      {900 * kMb, -1, 4096 * kMb, LLONG_MAX, true},        // no limit: any step
      {100 * kMb, 200 * kMb, 100 * kMb, 100 * kMb, true},  // exactly what it needs
      {100 * kMb, 200 * kMb, 100 * kMb + 1, 100 * kMb, false},
      {199 * kMb, 200 * kMb, 12 * kMb, 1 * kMb, false},    // the limit near
      {300 * kMb, 200 * kMb, 0, -100 * kMb, false},        // a limit set below the use
      {0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.used << " used, limit " << c.limit << ", need "
                                      << c.need);
    const MemoryRoom room{c.used, c.limit};
    EXPECT_EQ(room.Left(), c.left);
    EXPECT_EQ(room.Holds(c.need), c.holds);
  }
}

// The process's own room: its limit as set, and what it maps counted as it
// maps it (reserved pages too: the system counts them against the limit).
TEST(MemoryRoom, TheProcessLimitAndWhatItMaps) {
#ifdef KELVO_TEST_SANITIZED
  // The shadow memory of a sanitized program fills its address space: no
  // limit is told there.
  EXPECT_EQ(AddressSpaceRoom().limit, -1);
  GTEST_SKIP() << "sanitized";
#endif
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &saved), 0);
  if (saved.rlim_cur == RLIM_INFINITY) {
    EXPECT_EQ(AddressSpaceRoom().limit, -1);
  }
  const MemoryRoom before = AddressSpaceRoom();
  rlimit lowered = saved;
  // Far above the use, so that nothing of the test's own runs short.
  lowered.rlim_cur = static_cast<rlim_t>(before.used + 4096 * kMb);
  if (saved.rlim_max != RLIM_INFINITY && lowered.rlim_cur > saved.rlim_max) {
    GTEST_SKIP() << "the hard limit is below the use and 4 GB";
  }
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &lowered), 0);
  const MemoryRoom limited = AddressSpaceRoom();
  void* block = ::mmap(nullptr, 64 * kMb, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  const MemoryRoom mapped = AddressSpaceRoom();
  if (block != MAP_FAILED) ::munmap(block, 64 * kMb);
  const MemoryRoom unmapped = AddressSpaceRoom();
  ::setrlimit(RLIMIT_AS, &saved);
  ASSERT_NE(block, MAP_FAILED);
  EXPECT_EQ(limited.limit, static_cast<long long>(lowered.rlim_cur));
  EXPECT_NEAR(static_cast<double>(limited.used), static_cast<double>(before.used), 4.0 * kMb);
  EXPECT_NEAR(static_cast<double>(mapped.used - limited.used), 64.0 * kMb, 1.0 * kMb);
  EXPECT_NEAR(static_cast<double>(limited.Left() - mapped.Left()), 64.0 * kMb, 1.0 * kMb);
  EXPECT_NEAR(static_cast<double>(unmapped.used), static_cast<double>(limited.used), 1.0 * kMb);
}

// A source set in its place is what the room is read from, until it is
// taken away.
TEST(MemoryRoom, ASourceSetStandsInForTheProcess) {
  SetMemoryRoomSource([] { return MemoryRoom{5 * kMb, 6 * kMb}; });
  const MemoryRoom stood = AddressSpaceRoom();
  SetMemoryRoomSource(nullptr);
  EXPECT_EQ(stood.used, 5 * kMb);
  EXPECT_EQ(stood.limit, 6 * kMb);
  EXPECT_NE(AddressSpaceRoom().used, 5 * kMb);
}

}  // namespace
}  // namespace kelvo::files
