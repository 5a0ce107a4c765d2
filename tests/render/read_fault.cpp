// Loaded into the render tool with LD_PRELOAD by its tests: read() of the file whose path ends
// with VORLANE_FAIL_READS_OF fails with EIO once the file position has reached
// VORLANE_FAIL_READS_AT bytes, as a failing disk would.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" ssize_t read(int descriptor, void* buffer, size_t size) {
    using Read = ssize_t (*)(int, void*, size_t);
    static const Read realRead = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    const char* name = std::getenv("VORLANE_FAIL_READS_OF");
    const char* at = std::getenv("VORLANE_FAIL_READS_AT");
    if (name != nullptr && at != nullptr) {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
        char path[4096];
        const ssize_t length = readlink(link, path, sizeof path - 1);
        const size_t nameLength = std::strlen(name);
        if (length >= static_cast<ssize_t>(nameLength)) {
            path[length] = '\0';
            if (std::strcmp(path + length - nameLength, name) == 0 &&
                lseek(descriptor, 0, SEEK_CUR) >= std::atoll(at)) {
                errno = EIO;
                return -1;
            }
        }
    }
    return realRead(descriptor, buffer, size);
}
