// A guard for tests of what must never wait (a pipe where a file is read):
// while it lives, a test that waits longer than a minute ends the test
// program, so the test fails instead of hanging.
#pragma once

#include <unistd.h>

namespace kelvo::test {

struct NoWaiting {
  NoWaiting() { ::alarm(60); }
  ~NoWaiting() { ::alarm(0); }
  NoWaiting(const NoWaiting&) = delete;
  NoWaiting& operator=(const NoWaiting&) = delete;
};

}  // namespace kelvo::test
