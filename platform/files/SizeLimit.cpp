// A write past the file-size limit fails instead of ending the program (see
// SizeLimit.h).
#include "platform/files/SizeLimit.h"

#include <csignal>

namespace kelvo::files {

namespace {
// Does nothing: the write that raised the signal then fails with EFBIG.
void IgnoreSizeLimitSignal(int) {}
}  // namespace

// A handler, not SIG_IGN: an ignored signal stays ignored in the programs
// this one starts (an editor, a viewer), while a handler goes back to the
// default at their start.
void FailWritesPastTheSizeLimit() { std::signal(SIGXFSZ, IgnoreSizeLimitSignal); }

}  // namespace kelvo::files
