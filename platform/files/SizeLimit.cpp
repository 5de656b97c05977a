// A write past the file-size limit fails instead of ending the program (see
// SizeLimit.h).
#include "platform/files/SizeLimit.h"

#include <csignal>

namespace kelvo::files {

void FailWritesPastTheSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace kelvo::files
