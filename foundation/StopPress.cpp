// What a press of the stop button belongs to, and what its release does.
#include "foundation/StopPress.h"

#include "foundation/RunLog.h"

namespace kelvo {

namespace {

long g_offer = 0;        // the stop's offers so far
bool g_offered = false;  // the stop is offered now
long g_batches = 0;      // the batches so far
BatchStop* g_batch = nullptr;
long g_batchId = 0;

}  // namespace

void StopOffered(bool on) {
  if (on && !g_offered) ++g_offer;
  g_offered = on;
}

StopPress PressStop() {
  if (!g_offered) return {};
  StopPress press;
  press.offer = g_offer;
  if (g_batch && g_batch->checksShown_) press.batch = g_batchId;
  return press;
}

BatchStop::BatchStop() : id_(++g_batches) {
  g_batch = this;
  g_batchId = id_;
}

BatchStop::~BatchStop() {
  if (g_batch == this) {
    g_batch = nullptr;
    g_batchId = 0;
  }
}

bool ReleaseStop(const StopPress& press) {
  if (!press.Made()) return false;
  if (press.batch != 0) {
    // The batch's: it stops wherever the release falls, while it goes on.
    if (!g_batch || press.batch != g_batchId) return false;
    g_batch->pressed_ = true;
    if (g_offered) {
      // The checks, or a run, offer the stop now: they end as they end on
      // their own stop.
      if (!g_batch->checksShown_) g_batch->cancelledARun_ = true;
      StatusWindow().CancelRun();
    }
    return true;
  }
  if (press.offer != g_offer || !g_offered) return false;
  StatusWindow().CancelRun();
  return true;
}

}  // namespace kelvo
