/*
 * Records every call in file-level state, then passes the address to an installed handler or, on
 * Windows only, to the shell.
 */
#include "framework/ui/open_url.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

namespace framework {
namespace {

constinit OpenUrlHandler gHandler = nullptr;
constinit int32_t gCount = 0;
constinit char gLastUrl[512] = {};

}  // namespace

void openUrl(const char* url) {
    if (url == nullptr) url = "";
    ++gCount;
    // strncpy leaves no terminator for addresses of 511 or more characters, hence the explicit
    // last byte.
    std::strncpy(gLastUrl, url, sizeof gLastUrl - 1);
    gLastUrl[sizeof gLastUrl - 1] = '\0';
    if (gHandler != nullptr) {
        gHandler(url);
        return;
    }
#if defined(_WIN32)
    ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL);
#endif
}

void setOpenUrlHandler(OpenUrlHandler handler) { gHandler = handler; }

int32_t openUrlCount() { return gCount; }

const char* lastOpenedUrl() { return gLastUrl; }

}  // namespace framework
