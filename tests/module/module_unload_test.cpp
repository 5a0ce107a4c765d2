// Loads and unloads a plug-in module a few hundred times, as a host's scanner does, and fails
// when the memory in use grows with the count: each cycle opens the module, asks for its
// entry point and one instance, closes the instance and unloads the module.
//
//   module-unload-test vst3|vst2 MODULE [CYCLES]
//
// The memory in use is the C heap's (Linux) or the sum of the busy blocks of every heap of
// the process (Windows, the C runtime's included), read after a few warm-up cycles and again
// at the end.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/vst2/aeffect.h"
#include "framework/vst3/abi.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <malloc.h>
#endif

namespace {

namespace vst2 = framework::vst2;
namespace vst3 = framework::vst3::abi;

constexpr int kWarmUpCycles = 10;
constexpr int kDefaultCycles = 300;
// Far below what one cycle lost before (about 73 KB each), and above the few blocks the
// loader or the runtime may keep once.
constexpr long long kAllowedGrowth = 64 * 1024;

[[noreturn]] void fail(const char* what, const char* path) {
    std::fprintf(stderr, "module-unload-test: %s: %s\n", path, what);
    std::exit(1);
}

#if defined(_WIN32)
using Module = HMODULE;

std::wstring windowsPath(const char* path) {
    std::wstring w(std::strlen(path) + 1, L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, path, -1, w.data(), static_cast<int>(w.size()));
    w.resize(n > 0 ? n - 1 : 0);
    for (wchar_t& c : w)
        if (c == L'/') c = L'\\';
    return w;
}

Module openModule(const std::wstring& path) { return LoadLibraryW(path.c_str()); }
void* symbol(Module m, const char* name) { return reinterpret_cast<void*>(GetProcAddress(m, name)); }
bool closeModule(Module m) { return FreeLibrary(m) != 0; }

long long memoryInUse() {
    HANDLE heaps[256];
    const DWORD count = GetProcessHeaps(256, heaps);
    if (count == 0 || count > 256) fail("cannot list the process heaps", "GetProcessHeaps");
    long long total = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += static_cast<long long>(entry.cbData);
        HeapUnlock(heaps[i]);
    }
    return total;
}
#else
using Module = void*;

Module openModule(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* symbol(Module m, const char* name) { return dlsym(m, name); }
bool closeModule(Module m) { return dlclose(m) == 0; }

long long memoryInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
}
#endif

template <typename Function>
Function entry(Module m, const char* name, const char* path) {
    void* f = symbol(m, name);
    if (!f) fail(name, path);
    return reinterpret_cast<Function>(f);
}

// The VST 3 module: its load and unload calls around the factory, one component made,
// initialised, terminated and released.
void vst3Cycle(Module m, const char* path) {
#if defined(_WIN32)
    auto init = reinterpret_cast<bool (*)()>(symbol(m, "InitDll"));
    auto moduleExit = reinterpret_cast<bool (*)()>(symbol(m, "ExitDll"));
    if (init && !init()) fail("InitDll failed", path);
#else
    auto moduleEntry = entry<bool (*)(void*)>(m, "ModuleEntry", path);
    auto moduleExit = entry<bool (*)()>(m, "ModuleExit", path);
    if (!moduleEntry(m)) fail("ModuleEntry failed", path);
#endif
    auto getFactory = entry<vst3::IPluginFactory*(VST3_API*)()>(m, "GetPluginFactory", path);
    vst3::IPluginFactory* factory = getFactory();
    if (!factory) fail("no factory", path);
    vst3::PClassInfo info{};
    if (factory->getClassInfo(0, &info) != vst3::kResultOk) fail("no class", path);
    void* object = nullptr;
    const char* iid = reinterpret_cast<const char*>(vst3::iid::IComponent.bytes);
    if (factory->createInstance(info.cid, iid, &object) != vst3::kResultOk || !object)
        fail("no component", path);
    auto* component = static_cast<vst3::IComponent*>(object);
    component->initialize(nullptr);
    component->terminate();
    component->release();
    factory->release();
    if (moduleExit && !moduleExit()) fail("module exit failed", path);
}

intptr_t VORLANE_VST2_CALL hostCallback(vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

// The VST 2.4 module: one effect made, opened and closed.
void vst2Cycle(Module m, const char* path) {
    auto main = entry<vst2::AEffect*(VORLANE_VST2_CALL*)(vst2::HostCallback)>(m, "VSTPluginMain", path);
    vst2::AEffect* effect = main(&hostCallback);
    if (!effect || effect->magic != vst2::kEffectMagic) fail("no effect", path);
    effect->dispatcher(effect, vst2::effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "vst3") != 0 && std::strcmp(argv[1], "vst2") != 0)) {
        std::fprintf(stderr, "usage: module-unload-test vst3|vst2 MODULE [CYCLES]\n");
        return 2;
    }
    const bool isVst3 = std::strcmp(argv[1], "vst3") == 0;
    const char* path = argv[2];
    const int cycles = argc > 3 ? std::atoi(argv[3]) : kDefaultCycles;
#if defined(_WIN32)
    const std::wstring name = windowsPath(path);
#else
    const std::string name = path;
#endif

    long long before = 0;
    for (int i = 0; i < kWarmUpCycles + cycles; ++i) {
        if (i == kWarmUpCycles) before = memoryInUse();
        Module m = openModule(name);
        if (!m) fail("cannot load", path);
        if (isVst3)
            vst3Cycle(m, path);
        else
            vst2Cycle(m, path);
        if (!closeModule(m)) fail("cannot unload", path);
    }
    const long long growth = memoryInUse() - before;
    std::printf("module-unload-test: %s: memory in use changed by %lld bytes over %d load/unload cycles\n",
                path, growth, cycles);
    if (growth > kAllowedGrowth) {
        std::printf("FAILED: more than %lld bytes (%lld bytes a cycle)\n", kAllowedGrowth, growth / cycles);
        return 1;
    }
    return 0;
}
