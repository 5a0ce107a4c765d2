#pragma once
// Keeping a plug-in module in memory once a host has started to use it.
//
// The modules link the C++ runtime in, and every load of that runtime sets up memory that no
// unload gives back (its reserve for throwing exceptions when memory runs out, about 73 KB).
// A host that scans, loads and unloads plug-ins again and again would lose that much each
// time. So a module, once used, stays loaded until the process ends, and every later load
// finds it in place and sets up nothing. The Linux modules are linked with -z nodelete, which
// does this from the first load; a Windows DLL has no such flag, and its entry points call
// keepModuleLoaded() (DllMain does nothing, so that nothing of ours runs inside the loader).

namespace framework {

// Windows: pins the module this function is linked into, so that FreeLibrary no longer
// unloads it. Any thread, any number of times. Elsewhere it does nothing.
void keepModuleLoaded() noexcept;

}  // namespace framework
