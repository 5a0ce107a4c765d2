/*
 * Maps the lock onto a Windows critical section built in the header's raw byte storage, or onto
 * std::recursive_mutex elsewhere. Each operation forwards one-to-one.
 */
#include "framework/core/reentrant_lock.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace framework {

#if defined(_WIN32)

// These asserts stop the build if the header's byte array is the wrong size or alignment for the
// CRITICAL_SECTION that section() reinterprets it as.
static_assert(sizeof(CRITICAL_SECTION) == (sizeof(void*) == 8 ? 40 : 24),
              "the lock's storage must match a critical section");
static_assert(alignof(CRITICAL_SECTION) <= alignof(void*));

namespace {
CRITICAL_SECTION* section(unsigned char* storage) { return reinterpret_cast<CRITICAL_SECTION*>(storage); }
}  // namespace

ReentrantLock::ReentrantLock() { InitializeCriticalSectionAndSpinCount(section(section_), kSpinCount); }
ReentrantLock::~ReentrantLock() { DeleteCriticalSection(section(section_)); }
void ReentrantLock::lock() { EnterCriticalSection(section(section_)); }
void ReentrantLock::unlock() { LeaveCriticalSection(section(section_)); }
// TryEnterCriticalSection also succeeds when the calling thread already owns the section, which
// keeps try_lock re-entrant as on the other platforms.
bool ReentrantLock::try_lock() { return TryEnterCriticalSection(section(section_)) != 0; }

#else

ReentrantLock::ReentrantLock() = default;
ReentrantLock::~ReentrantLock() = default;
void ReentrantLock::lock() { mutex_.lock(); }
void ReentrantLock::unlock() { mutex_.unlock(); }
bool ReentrantLock::try_lock() { return mutex_.try_lock(); }

#endif

}  // namespace framework
