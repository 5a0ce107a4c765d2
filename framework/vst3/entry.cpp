// The module's exported entry points. Nothing runs when the module is loaded: the factory is a
// constant object and the plug-in's description is built on the first factory query. The
// first call of a host keeps the module loaded until the process ends (module_pin.h).
#include "framework/core/module_pin.h"
#include "framework/vst3/effect.h"
#include "framework/vst3/factory.h"
#include "framework/vst3/fpu_scope.h"

#if defined(_WIN32)
#include <windows.h>
#define VST3_EXPORT
#else
#define VST3_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

VST3_EXPORT framework::vst3::abi::IPluginFactory* VST3_API GetPluginFactory() {
    framework::keepModuleLoaded();
    framework::vst3::FpuScope guard;
    try {
        (void)framework::vst3::describeEffect();
    } catch (...) {
        return nullptr;
    }
    return framework::vst3::moduleFactory();
}

#if defined(_WIN32)
// Unloading needs no work of ours: the module stays loaded once used.
bool InitDll() {
    framework::keepModuleLoaded();
    return true;
}
bool ExitDll() { return true; }
bool bundleEntry(void*) { return true; }
bool bundleExit() { return true; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#else
VST3_EXPORT bool ModuleEntry(void*) { return true; }
VST3_EXPORT bool ModuleExit() { return true; }
#endif

}  // extern "C"
