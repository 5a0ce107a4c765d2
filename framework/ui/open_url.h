#pragma once
// Opens a web address in the default browser.

#include <cstdint>

namespace framework {

// Hands the zero-terminated address to the system's "open" action (Windows: ShellExecuteA
// with the verb "open", no parameters, no working directory, shown normally). On other
// systems nothing is started. Every call is recorded first (openUrlCount, lastOpenedUrl);
// when a handler is set, the handler is called instead of the system action. Failures are
// not reported.
void openUrl(const char* url);

// Replaces the system action (nullptr restores it). Tests install a recorder; the render
// tool prints the address. Call from the user-interface thread only.
using OpenUrlHandler = void (*)(const char* url);
void setOpenUrlHandler(OpenUrlHandler handler);

// Number of openUrl calls so far and the last address (cut to 511 characters).
int32_t openUrlCount();
const char* lastOpenedUrl();

}  // namespace framework
