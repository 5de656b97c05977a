// Helpers shared by the soil biochemistry sources: warnings through the run
// log and the number and date texts they quote.
#pragma once

#include <string>

#include "foundation/Calendar.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"

namespace kelvo::soil::bio {

// A warning in the run log with no source and no line.
inline void Warn(const std::string& text) { ReportError(false, text, "", 0); }

// The simulated day as the warnings quote it (dd-MON-yyyy).
inline const std::string& DateText() { return CurrentDate.DateText; }

}  // namespace kelvo::soil::bio
