#pragma once
// Re-entrant lock: a critical section with a spin count of 40 on Windows, a
// std::recursive_mutex elsewhere. Satisfies BasicLockable (std::lock_guard, std::scoped_lock).

#if !defined(_WIN32)
#include <mutex>
#endif

namespace framework {

class ReentrantLock {
public:
    ReentrantLock();
    ~ReentrantLock();
    ReentrantLock(const ReentrantLock&) = delete;
    ReentrantLock& operator=(const ReentrantLock&) = delete;

    void lock();
    void unlock();
    bool try_lock();

    static constexpr unsigned kSpinCount = 40;

private:
#if defined(_WIN32)
    // Storage of a CRITICAL_SECTION (checked against the real size where <windows.h> is seen),
    // so that this header does not pull in the Windows headers.
    alignas(void*) unsigned char section_[sizeof(void*) == 8 ? 40 : 24];
#else
    std::recursive_mutex mutex_;
#endif
};

}  // namespace framework
