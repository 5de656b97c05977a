// The few globals shared across windows and the run: the system database's
// path, the run's state flags, the model switches and the data-control guards.
// CurrentDate, the simulated day, is declared with the calendar.
#pragma once

#include <string>

#include "foundation/Calendar.h"

namespace kelvo {

extern std::string SystemDbPath;  // path of Kelvo.Gdb in the program folder

extern bool RunInProgress;       // a run or validation is working
extern bool CancelRequested;     // the status window's cancel button was pressed
extern bool FatalErrorOccurred;  // a fatal report was made; the day loop stops

// Model switches, set by the experiment editor from ISwWat, ISwNit, ISwPho:
// phosphorus implies nitrogen and water, nitrogen implies water.
extern bool WaterBalanceOn;
extern bool NitrogenOn;
extern bool PhosphorusOn;

extern bool SuppressDataEvents;  // code moves or fills data controls: change handlers return
extern bool AddingRecord;        // code adds or copies a row

}  // namespace kelvo
