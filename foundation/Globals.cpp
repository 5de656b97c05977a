// Definitions of the shared globals.
#include "foundation/Globals.h"

namespace kelvo {

std::string SystemDbPath;
bool RunInProgress = false;
bool CancelRequested = false;
bool FatalErrorOccurred = false;
bool WaterBalanceOn = false;
bool NitrogenOn = false;
bool PhosphorusOn = false;
bool SuppressDataEvents = false;
bool AddingRecord = false;

}  // namespace kelvo
