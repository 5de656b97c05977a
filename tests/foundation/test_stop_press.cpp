// Whose a press of the stop button is, and what its release does, as the
// phases of operations and batches pass between the press and the release.
#include "foundation/StopPress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/Globals.h"
#include "foundation/RunLog.h"

namespace kelvo {
namespace {

void Offer(bool on) { StatusWindow().SetButtonEnabled(StatusButton::CmdCancelRun, on); }

// One press and its release, with what happens between them as steps: "o"
// the stop offered (a run, a validation, the checks begin), "w" withdrawn,
// "c" the batch shows its checks, "e" its checks end, "b" a batch begins
// (its checks not yet shown), "x" the batch ends, "P" the press, "R" the
// release. Then: whether the release acted, stopped the operation shown
// (CancelRequested), stopped the batch, and cancelled a run of it.
TEST(StopPress, APressBelongsToWhatWasShownWhenItWasMade) {
  const struct {
    const char* steps;
    bool acted, cancelled, batchStopped, runCancelled;
  } cases[] = {
      {"oPR", true, true, false, false},       // a run: pressed and released in it
      {"oPwoR", false, false, false, false},   // pressed in one run, released in the next
      {"oPwR", false, false, false, false},    // released between two runs
      {"wPoR", false, false, false, false},    // pressed while the stop was off
      {"bocPR", true, true, true, false},      // a batch's checks
      {"bocPewR", true, false, true, false},   // released between the checks and the first run
      {"bocPewoR", true, true, true, true},    // released in the first run
      {"bocPewowoR", true, true, true, true},  // released in a later run
      {"bocewoPwoR", false, false, false, false},  // pressed in a run, released in the next
      {"bocPxbocR", false, false, false, false},   // released in the next batch
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    CloseStatusWindow();
    Offer(false);
    CancelRequested = false;
    std::unique_ptr<BatchStop> batch;
    StopPress press;
    bool acted = false;
    for (const char* s = c.steps; *s; ++s) {
      switch (*s) {
        case 'o': Offer(true); break;
        case 'w': Offer(false); break;
        case 'b': batch = std::make_unique<BatchStop>(); break;
        case 'c': batch->ChecksShown(true); break;
        case 'e': batch->ChecksShown(false); break;
        case 'x': batch.reset(); break;
        case 'P': press = PressStop(); break;
        case 'R': acted = ReleaseStop(press); break;
      }
    }
    EXPECT_EQ(acted, c.acted);
    EXPECT_EQ(CancelRequested, c.cancelled);
    EXPECT_EQ(batch && batch->Pressed(), c.batchStopped);
    EXPECT_EQ(batch && batch->CancelledARun(), c.runCancelled);
  }
  CloseStatusWindow();
  CancelRequested = false;
  RunInProgress = false;
}

}  // namespace
}  // namespace kelvo
