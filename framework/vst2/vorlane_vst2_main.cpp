// The entry point of the VST 2.4 builds: every call makes one new Vorlane instance.
// Windows exports it through vorlane_vst2_*.def (the 32-bit build also as `main`) and opens
// the editor in a Win32 child window of the host's window; the Linux test build exports it
// alone through vorlane_vst2_linux.map and has no editor window. The first call keeps the
// module loaded until the process ends (module_pin.h).

#include <memory>

#include "framework/core/module_pin.h"
#include "framework/vst2/vst2_adapter.h"
#include "plugin/vorlane.h"

#if defined(_WIN32)
#include "framework/ui/window_backend.h"
#include "framework/win32/child_window.h"
#endif

namespace {
std::unique_ptr<framework::Client> makeVorlane() { return std::make_unique<plugin::Vorlane>(); }
}  // namespace

extern "C" __attribute__((visibility("default"))) VORLANE_VST2_ENTRY framework::vst2::AEffect* VORLANE_VST2_CALL
VSTPluginMain(framework::vst2::HostCallback host) {
    framework::keepModuleLoaded();
#if defined(_WIN32)
    framework::setWindowBackendFactory(&framework::win32::createChildWindow);
#endif
    return framework::vst2::createEffect(host, &makeVorlane);
}
