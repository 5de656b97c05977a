// Helpers shared by the soil biochemistry sources: warnings through the run
// log and the date text they quote.
#pragma once

#include <string>

#include "foundation/Calendar.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/soil/SoilInt.h"

namespace kelvo::soil::bio {

// A warning in the run log with no source and no line, its text cut to the
// 80-character message field of the soil procedures.
inline void Warn(const std::string& text) { SoilWarning(MessageField(text)); }

// The simulated day as the warnings quote it (dd-MON-yyyy).
inline const std::string& DateText() { return CurrentDate.DateText; }

}  // namespace kelvo::soil::bio
