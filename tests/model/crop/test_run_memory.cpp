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

// Where a run's irrigation rows lie.
enum class Rows {
  AfterTheRun,  // one a day from 2100, after the run: every season misses them
  // One a day from 2001 over the years of the longest run, stored in no
  // order of their dates: each season reaches the rows its year shift moves
  // into it and misses the rest, each among rows of other years.
  SpreadOverTheRun,
};

constexpr int kYears = 12;

// A maize component planted on day 120 of 2001 and harvested on day 290,
// run for `years` years (the rotation starts it again each year, its dates
// moved on a year each time), with `rows` irrigation rows lying as `where`
// says.
long long PeakOfRun(int rows, int years, Rows where = Rows::AfterTheRun) {
  RunFiles f("memory_" + std::to_string(rows) + "_" + std::to_string(years) + "_" +
             std::to_string(static_cast<int>(where)));
  f.AddWeather(2001, 2000 + years);
  f.AddExperiment(2001, 1, years, 1);
  f.AddMaize(f.ExpID, 20260101120001.0, true);
  if (where == Rows::AfterTheRun) {
    f.AddDailyIrrigation(20260101120001.0, rows, 2100);
  } else if (rows > 0) {
    // Day i of the years from 2001, stored in the order of i x 7919 modulo
    // the count (a permutation: 7919 is a prime that divides no count here).
    f.Exec(f.Xdb,
           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1)"
           " INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
           " SELECT ?2, ?3, 2001 + i * ?4 / ?1 / 365, 1 + i * ?4 / ?1 % 365, 'IR001', 1 FROM n"
           " ORDER BY (i * 7919) % ?1",
           {db::Value(rows), db::Value(f.ExpID), db::Value(20260101120001.0),
            db::Value(365 * kYears)});
  }
  const long long peak = PeakHeldBy([&] { f.Run(); });
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  return peak;
}

TEST(RunMemory, GrowsWithTheRowsPlusTheSeasonsNotTheirProduct) {
  constexpr int kRows = 4000;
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

// The same with rows spread over the run's years in no order of their
// dates, where each season misses most rows, each with a year shift of its
// own: what is kept of a row's seasons is kept once per thing told, not once
// per row and season.
TEST(RunMemory, RowsSpreadOverTheYearsGrowWithTheRowsPlusTheSeasons) {
  constexpr int kRows = 4000;
  const long long bare = PeakOfRun(0, 1), seasons = PeakOfRun(0, kYears);
  const long long rows = PeakOfRun(kRows, 1, Rows::SpreadOverTheRun);
  const long long both = PeakOfRun(kRows, kYears, Rows::SpreadOverTheRun);
  const long long rowsCost = rows - bare, seasonsCost = seasons - bare;
  ASSERT_GT(rowsCost, 0);
  EXPECT_LT(both - bare - seasonsCost - rowsCost, rowsCost / 5)
      << "one season: " << bare << " bytes, " << rows << " with the rows; " << kYears
      << " seasons: " << seasons << ", " << both << " with the rows";
}

}  // namespace
}  // namespace kelvo::crop::test
