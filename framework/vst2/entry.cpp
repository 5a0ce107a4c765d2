// The entry point of a VST 2.4 module: every call makes one new instance of the module's client
// (module_client.h). Windows exports it through the module's .def file (the 32-bit build also
// as `main`) and opens the editor in a Win32 child window of the host's window; the Linux test
// build exports it alone through a version script and has no editor window. The first call
// keeps the module loaded until the process ends (module_pin.h).

#include "framework/core/module_client.h"
#include "framework/core/module_pin.h"
#include "framework/vst2/vst2_adapter.h"

#if defined(_WIN32)
#include "framework/ui/window_backend.h"
#include "framework/win32/child_window.h"
#endif

extern "C" __attribute__((visibility("default")))
VORLANE_VST2_ENTRY framework::vst2::AEffect* VORLANE_VST2_CALL
VSTPluginMain(framework::vst2::HostCallback host) {
    framework::keepModuleLoaded();
#if defined(_WIN32)
    framework::setWindowBackendFactory(&framework::win32::createChildWindow);
#endif
    return framework::vst2::createEffect(host, &framework::createModuleClient);
}
