// What a run of one experiment needs to know of the batch it runs in (the
// run driver's side of RunExperiments).
#pragma once

#include <string>

#include "foundation/StopPress.h"

namespace kelvo::crop {

// The batch that runs now, as the run of one of its experiments sees it.
struct BatchInRun {
  bool logStarted = false;  // an earlier run of the batch started the run log
  bool stopped = false;     // the program ends: no further check or run begins
  bool runBegan = false;    // the run of the step at work began (its stop was offered)
  BatchStop stop;           // the stop button pressed during the checks stops the batch
  // No further run of the batch begins: the program ends, or the stop
  // pressed during the checks was released.
  bool Ends() const { return stopped || stop.Pressed(); }
};

// The batch whose experiment runs now when RdbFile is its results file and
// ExpID the experiment it runs now; nullptr otherwise (a run on its own).
BatchInRun* BatchOfRun(const std::string& RdbFile, double ExpID);

}  // namespace kelvo::crop
