#include "output_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "audio_file.h"

namespace render {

namespace {

// ---- Temporary files removed by a termination signal ------------------------------------------
// Fixed storage, so that the handler only reads memory and calls unlink.

constexpr int kTemporarySlots = 8;
char gTemporaryNames[kTemporarySlots][PATH_MAX];
volatile sig_atomic_t gTemporaryInUse[kTemporarySlots];
constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void removeTemporariesAndEnd(int signal) {
    for (int i = 0; i < kTemporarySlots; ++i)
        if (gTemporaryInUse[i]) unlink(gTemporaryNames[i]);
    // The handler was installed with SA_RESETHAND: once it returns, the raised signal takes its
    // default action and ends the process as the first one would have.
    raise(signal);
}

// Called with the termination signals held.
void watchTemporary(const std::string& name) {
    for (int i = 0; i < kTemporarySlots; ++i)
        if (!gTemporaryInUse[i]) {
            std::memcpy(gTemporaryNames[i], name.c_str(), name.size() + 1);
            gTemporaryInUse[i] = 1;
            return;
        }
    throw std::logic_error("too many temporary files");
}

void forgetTemporary(const std::string& name) {
    for (int i = 0; i < kTemporarySlots; ++i)
        if (gTemporaryInUse[i] && name == gTemporaryNames[i]) gTemporaryInUse[i] = 0;
}

sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kTerminationSignals) sigaddset(&set, s);
    return set;
}

// ---- Paths ------------------------------------------------------------------------------------

RenderError cannotWrite(const std::string& path, int error) {
    return RenderError("cannot write " + path + ": " + std::strerror(error));
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name a chain of symbolic links ends at, for a path that names nothing yet (or a link
// that points to nothing yet): the file to create.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char link[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), link, sizeof link - 1);
        if (length < 0) throw cannotWrite(path, errno);
        link[length] = '\0';
        current = link[0] == '/' ? std::string(link) : directoryOf(current) + "/" + link;
    }
    throw cannotWrite(path, ELOOP);
}

mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

void writeAll(int descriptor, const void* bytes, size_t size, const std::string& path) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(descriptor, next, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw cannotWrite(path, errno);
        }
        next += written;
        size -= static_cast<size_t>(written);
    }
}

}  // namespace

// ---- OutputFile -------------------------------------------------------------------------------

OutputFile::OutputFile(const std::string& option, const std::string& path) : option_(option), path_(path) {
    struct stat existing;
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) throw cannotWrite(path, errno);
    if (exists && S_ISDIR(existing.st_mode)) throw cannotWrite(path, EISDIR);

    if (exists && !S_ISREG(existing.st_mode)) {
        // A device, FIFO or terminal: the output is prepared in an unnamed file and written to
        // it directly once everything is ready.
        direct_ = true;
        target_ = path;
        FILE* unnamed = std::tmpfile();
        if (unnamed == nullptr)
            throw RenderError("cannot make a temporary file for " + path + ": " + std::strerror(errno));
        descriptor_ = fcntl(fileno(unnamed), F_DUPFD_CLOEXEC, 0);
        const int error = errno;
        std::fclose(unnamed);
        if (descriptor_ < 0)
            throw RenderError("cannot make a temporary file for " + path + ": " + std::strerror(error));
        return;
    }

    if (exists) {
        char* real = realpath(path.c_str(), nullptr);
        if (real == nullptr) throw cannotWrite(path, errno);
        target_ = real;
        std::free(real);
    } else {
        target_ = followLinks(path);
    }
    targetName_ = nameOf(target_);
    const std::string directory = directoryOf(target_);
    if (targetName_.empty() || targetName_ == "." || targetName_ == "..") throw cannotWrite(path, EISDIR);

    // A fresh name beside the target, created exclusively: never an existing file (an input
    // included), never another run's temporary.
    std::string pattern = directory + "/." + targetName_.substr(0, 200) + ".XXXXXX";
    if (pattern.size() >= PATH_MAX) throw cannotWrite(path, ENAMETOOLONG);
    {
        const TerminationSignalsHeld held;
        descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
        if (descriptor_ < 0) throw cannotWrite(path, errno);
        temporary_ = pattern;
        try {
            watchTemporary(temporary_);
        } catch (...) {
            discard();
            throw;
        }
    }

    // The new file gets the owner and permissions of the file it replaces (the owner only
    // where the user may give files away; otherwise it becomes the user's), or what a newly
    // created file gets.
    if (exists) {
        [[maybe_unused]] const int given = fchown(descriptor_, existing.st_uid, existing.st_gid);
        fchmod(descriptor_, existing.st_mode & 07777);
    } else {
        static const mode_t mask = currentUmask();
        fchmod(descriptor_, 0666 & ~mask);
    }
    struct stat directoryInfo;
    if (::stat(directory.c_str(), &directoryInfo) == 0) {
        directoryDevice_ = directoryInfo.st_dev;
        directoryInode_ = directoryInfo.st_ino;
    }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::write(const void* bytes, size_t size) { writeAll(descriptor_, bytes, size, path_); }

bool OutputFile::isStandardOutput() const {
    struct stat out, target;
    return fstat(STDOUT_FILENO, &out) == 0 && ::stat(target_.c_str(), &target) == 0 &&
           out.st_dev == target.st_dev && out.st_ino == target.st_ino;
}

bool OutputFile::sameTarget(const OutputFile& other) const {
    return !direct_ && !other.direct_ && directoryDevice_ == other.directoryDevice_ &&
           directoryInode_ == other.directoryInode_ && targetName_ == other.targetName_;
}

void OutputFile::flush() {
    if (direct_) return;
    if (fsync(descriptor_) != 0) throw cannotWrite(path_, errno);
    const int closed = close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) throw cannotWrite(path_, errno);
}

void OutputFile::deliverDirectly() {
    const int out = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (out < 0) throw cannotWrite(path_, errno);
    try {
        if (lseek(descriptor_, 0, SEEK_SET) != 0) throw cannotWrite(path_, errno);
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(descriptor_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw cannotWrite(path_, errno);
            if (got == 0) break;
            writeAll(out, buffer, static_cast<size_t>(got), path_);
        }
    } catch (...) {
        close(out);
        throw;
    }
    if (close(out) != 0) throw cannotWrite(path_, errno);
}

void OutputFile::moveIntoPlace() {
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) throw cannotWrite(path_, errno);
    forgetTemporary(temporary_);
    temporary_.clear();
}

void OutputFile::discard() {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        forgetTemporary(temporary_);
        temporary_.clear();
    }
}

// ---- OutputFiles ------------------------------------------------------------------------------

OutputFile& OutputFiles::add(const std::string& option, const std::string& path) {
    auto file = std::make_unique<OutputFile>(option, path);
    for (const auto& other : files_)
        if (file->sameTarget(*other))
            throw RenderError(other->option() + " " + other->path() + " and " + option + " " + path +
                              " name the same file");
    files_.push_back(std::move(file));
    return *files_.back();
}

void OutputFiles::commit() {
    for (const auto& file : files_) file->flush();
    // Writing to a device or FIFO can still fail (or wait for a reader, and be interrupted); a
    // rename in a folder where a file was just created hardly can. So the direct outputs go
    // first, while no file has changed yet, and the renames go together.
    for (const auto& file : files_)
        if (file->direct_) file->deliverDirectly();
    const TerminationSignalsHeld held;
    for (const auto& file : files_)
        if (!file->direct_) file->moveIntoPlace();
}

bool OutputFiles::includesStandardOutput() const {
    for (const auto& file : files_)
        if (file->isStandardOutput()) return true;
    return false;
}

// ---- Signals ----------------------------------------------------------------------------------

TerminationSignalsHeld::TerminationSignalsHeld() {
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

TerminationSignalsHeld::~TerminationSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void removeTemporariesOnSignals() {
    for (int s : kTerminationSignals) {
        struct sigaction previous;
        sigaction(s, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) continue;  // ignored by whoever started us (nohup): stays ignored
        struct sigaction action {};
        action.sa_handler = &removeTemporariesAndEnd;
        action.sa_mask = terminationSignals();
        action.sa_flags = SA_RESETHAND;
        sigaction(s, &action, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace render
