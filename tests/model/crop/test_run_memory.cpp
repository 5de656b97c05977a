// The memory a run holds grows with its management rows plus its days, not
// with their product: a component the rotation starts again every year
// carries many dated rows, which each of its seasons misses, and the heap a
// run of many seasons holds at its peak lies above that of one season by
// what the seasons cost without the rows, not by the rows again for every
// season. The heap is counted by this program's own operator new (the
// allocations are the same on every machine; nothing is timed).
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "foundation/RunLog.h"
#include "harness/crop/RunFixture.h"

namespace {

std::atomic<long long> liveBytes{0};  // bytes allocated through operator new, not yet freed
std::atomic<long long> peakBytes{0};  // the most live since the last reset

// A block of `size` bytes (aligned to `align` when above malloc's own),
// counted; nullptr when there is no memory.
void* Counted(std::size_t size, std::size_t align = 0) noexcept {
  if (size == 0) size = 1;
  void* p = nullptr;
  if (align > alignof(std::max_align_t)) {
    if (posix_memalign(&p, align, size) != 0) p = nullptr;
  } else {
    p = std::malloc(size);
  }
  if (!p) return nullptr;
  const long long live = liveBytes += static_cast<long long>(malloc_usable_size(p));
  long long peak = peakBytes.load();
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
  }
  return p;
}

void* CountedOrThrow(std::size_t size, std::size_t align = 0) {
  void* p = Counted(size, align);
  if (!p) throw std::bad_alloc();
  return p;
}

void Uncounted(void* p) noexcept {
  if (!p) return;
  liveBytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

// Every form of the global operator new and delete, so that each block is
// counted in and out alike.
void* operator new(std::size_t size) { return CountedOrThrow(size); }
void* operator new[](std::size_t size) { return CountedOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  return CountedOrThrow(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return CountedOrThrow(size, static_cast<std::size_t>(align));
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return Counted(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return Counted(size, static_cast<std::size_t>(align));
}
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Uncounted(p); }
void operator delete(void* p, std::align_val_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Uncounted(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Uncounted(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  Uncounted(p);
}

namespace kelvo::crop::test {
namespace {

// The most heap a call holds at once, above what was held before it [bytes].
long long PeakHeldBy(const std::function<void()>& call) {
  const long long before = liveBytes.load();
  peakBytes = before;
  call();
  return peakBytes.load() - before;
}

// A maize component planted on day 120 of 2001 and harvested on day 290,
// run for `years` years (the rotation starts it again each year, its dates
// moved on a year each time), with `rows` irrigation rows dated one a day
// from 2100, after the run, which every season misses.
long long PeakOfRun(int rows, int years) {
  RunFiles f("memory_" + std::to_string(rows) + "_" + std::to_string(years));
  f.AddWeather(2001, 2000 + years);
  f.AddExperiment(2001, 1, years, 1);
  f.AddMaize(f.ExpID, 20260101120001.0, true);
  f.AddDailyIrrigation(20260101120001.0, rows, 2100);
  const long long peak = PeakHeldBy([&] { f.Run(); });
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  return peak;
}

TEST(RunMemory, GrowsWithTheRowsPlusTheSeasonsNotTheirProduct) {
  constexpr int kRows = 4000, kYears = 12;
  const long long bare = PeakOfRun(0, 1), seasons = PeakOfRun(0, kYears);
  const long long rows = PeakOfRun(kRows, 1), both = PeakOfRun(kRows, kYears);
  const long long rowsCost = rows - bare, seasonsCost = seasons - bare;
  ASSERT_GT(rowsCost, 0);
  // What many seasons add to the rows' cost stays a small part of the rows'
  // cost in one season (kept for every season, it would be many times it).
  EXPECT_LT(both - bare - seasonsCost - rowsCost, rowsCost / 5)
      << "one season: " << bare << " bytes, " << rows << " with the rows; " << kYears
      << " seasons: " << seasons << ", " << both << " with the rows";
}

}  // namespace
}  // namespace kelvo::crop::test
