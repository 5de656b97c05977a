#pragma once

// Whether this test program is built with AddressSanitizer or
// ThreadSanitizer. gcc says so with __SANITIZE_ADDRESS__ and
// __SANITIZE_THREAD__; clang only through __has_feature. A sanitized program
// fills its address space with shadow memory, so no limit of it can be set,
// and its checks open descriptors of their own, so it cannot be run out of
// them without false reports: the tests of those limits skip there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELVO_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KELVO_TEST_SANITIZED 1
#endif
#endif

namespace kelvo::test {
#ifdef KELVO_TEST_SANITIZED
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
}  // namespace kelvo::test
