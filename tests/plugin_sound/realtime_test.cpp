// Processing allocates nothing and takes no lock: the ordinary allocation functions of the
// program are replaced by ones that count calls made while the current thread is inside processing, and
// (on Linux, where the program can interpose them) so are the mutex functions.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#include "harness.h"

#if defined(__linux__) && !defined(__i386__)
#define VORLANE_COUNT_LOCKS 1
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace {

thread_local bool tCounting = false;
std::atomic<int> gAllocations{0};
std::atomic<int> gLocks{0};

void* countedAllocate(std::size_t size)
{
    if (tCounting)
        gAllocations.fetch_add(1);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Counts what happens on this thread inside its scope.
struct CountingScope {
    CountingScope()
    {
        gAllocations = 0;
        gLocks = 0;
        tCounting = true;
    }
    ~CountingScope() { tCounting = false; }
};

} // namespace

void* operator new(std::size_t size) { return countedAllocate(size); }
void* operator new[](std::size_t size) { return countedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return countedAllocate(size);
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
int pthread_mutex_lock(pthread_mutex_t* m)
{
    using Fn = int (*)(pthread_mutex_t*);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (tCounting)
        gLocks.fetch_add(1);
    return real(m);
}
int pthread_mutex_trylock(pthread_mutex_t* m)
{
    using Fn = int (*)(pthread_mutex_t*);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "pthread_mutex_trylock"));
    if (tCounting)
        gLocks.fetch_add(1);
    return real(m);
}
}
#endif

namespace {

using namespace sound_test;

TEST(RealtimeProbe, SeesAllocationsAndLocks)
{
    std::recursive_mutex m;
    {
        CountingScope scope;
        delete new int(3);
        std::lock_guard<std::recursive_mutex> lock(m);
        EXPECT_EQ(gAllocations.load(), 1);
#if VORLANE_COUNT_LOCKS
        EXPECT_EQ(gLocks.load(), 1);
#endif
    }
}

struct RealtimeCase {
    const char* name;
    bool autoGain;
    bool solo;
    int inputs;
    int outputs;
};

class Realtime : public ::testing::TestWithParam<RealtimeCase> {};

TEST_P(Realtime, ResetAndProcessingAllocateNothingAndTakeNoLock)
{
    const RealtimeCase& k = GetParam();
    VorlaneWithLevelEditor client;
    compressHard(client);
    setPlain(client, plugin::kAutoGain, k.autoGain ? 1 : 0);
    setPlain(client, plugin::kSoloHighMid, k.solo ? 1 : 0);
    ASSERT_NE(client.editor(), nullptr);  // the hand-off runs too

    const Channels in = bandSignal(k.inputs, 1000);
    Channels out(static_cast<size_t>(k.outputs), std::vector<float>(1000));
    const float* inPtr[2] = {in[0].data(), in.back().data()};
    float* outPtr[2] = {out[0].data(), out.back().data()};
    const framework::TransportInfo transport;

    client.hostReset(44100, 1000, k.inputs, k.outputs);
    {
        CountingScope scope;
        for (int call = 0; call < 3; ++call)
            client.hostProcess({inPtr, static_cast<size_t>(k.inputs)},
                               {outPtr, static_cast<size_t>(k.outputs)}, 1000, transport);
        EXPECT_EQ(gAllocations.load(), 0);
        EXPECT_EQ(gLocks.load(), 0);
    }
    EXPECT_GT(client.levelEditor()->inputCalls.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Realtime,
                         ::testing::Values(RealtimeCase{"Stereo", false, false, 2, 2},
                                           RealtimeCase{"StereoAutoGainSolo", true, true, 2, 2},
                                           RealtimeCase{"MonoToStereo", false, false, 1, 2},
                                           RealtimeCase{"StereoToMono", true, false, 2, 1}),
                         [](const ::testing::TestParamInfo<RealtimeCase>& row) { return std::string(row.param.name); });

} // namespace
