#pragma once
// Counts the allocations and the mutex locks that one thread makes inside a CountingScope, for
// the tests that hold the audio thread to its rules. It replaces the program's global
// allocation functions and (on Linux, where a program can interpose them) the mutex functions:
// include it in exactly one source file of a test program.
#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__linux__) && !defined(__i386__)
#define VORLANE_COUNT_LOCKS 1
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace realtime_probe {

inline thread_local bool tCounting = false;
inline std::atomic<int> gAllocations{0};
// Every lock and try-lock of a mutex; and the locks of mutexes that are not re-entrant (the
// parameters' locks are the program's only re-entrant ones).
inline std::atomic<int> gLocks{0};
inline std::atomic<int> gPlainLocks{0};

inline void* countedAllocate(std::size_t size) {
    if (tCounting) gAllocations.fetch_add(1);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

// Counts what happens on this thread inside its scope.
struct CountingScope {
    CountingScope() {
        gAllocations = 0;
        gLocks = 0;
        gPlainLocks = 0;
        tCounting = true;
    }
    ~CountingScope() { tCounting = false; }
};

}  // namespace realtime_probe

void* operator new(std::size_t size) { return realtime_probe::countedAllocate(size); }
void* operator new[](std::size_t size) { return realtime_probe::countedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return realtime_probe::countedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#if VORLANE_COUNT_LOCKS
extern "C" {
int pthread_mutex_lock(pthread_mutex_t* m) {
    using Fn = int (*)(pthread_mutex_t*);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (realtime_probe::tCounting) {
        realtime_probe::gLocks.fetch_add(1);
        if ((m->__data.__kind & 3) != PTHREAD_MUTEX_RECURSIVE_NP) realtime_probe::gPlainLocks.fetch_add(1);
    }
    return real(m);
}
int pthread_mutex_trylock(pthread_mutex_t* m) {
    using Fn = int (*)(pthread_mutex_t*);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "pthread_mutex_trylock"));
    if (realtime_probe::tCounting) realtime_probe::gLocks.fetch_add(1);
    return real(m);
}
}
#endif
