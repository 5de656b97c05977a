// How long the database layer waits for another connection that holds a
// file: the one wait of the layer, which tests of a file held elsewhere
// shorten.
#pragma once

#include <chrono>

namespace kelvo::db {

// The wait of a connection for another one that holds its file locked, and
// of an open mark for a replacement under way, before it gives up.
inline constexpr std::chrono::milliseconds kBusyTimeout{5000};

// The wait in force: kBusyTimeout unless a test set another.
std::chrono::milliseconds BusyTimeout();

// For tests: waits `wait` from now on; returns the wait before.
std::chrono::milliseconds SetBusyTimeout(std::chrono::milliseconds wait);

}  // namespace kelvo::db
