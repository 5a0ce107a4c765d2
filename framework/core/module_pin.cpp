#include "framework/core/module_pin.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace framework {

#if defined(_WIN32)
namespace {
// An address inside this module; its value is never read.
constexpr char kAnchor = 0;
}  // namespace
#endif

void keepModuleLoaded() noexcept {
#if defined(_WIN32)
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&kAnchor), &self);
#endif
}

}  // namespace framework
