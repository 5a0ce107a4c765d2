// The files one render writes, all or nothing. Each output is written in full to a temporary
// file of its own, and only when every output is ready are they put in place; until then no
// file that existed is touched, and a run that fails (or is ended by a signal) leaves nothing
// new behind.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace render {

// One output of a render. A regular file (or a name not yet taken) is written to a temporary
// file created beside it under a fresh name, then renamed over it; through a symbolic link the
// link's target is written and the link stays. Anything else (a device, a FIFO, a terminal) is
// prepared in an unnamed temporary file and then written to directly, without a rename.
class OutputFile {
public:
    OutputFile(const std::string& option, const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& option() const { return option_; }
    const std::string& path() const { return path_; }
    // The temporary file, open for reading and writing (seekable): the whole output goes here.
    int descriptor() const { return descriptor_; }
    void write(const void* bytes, size_t size);
    // True when the output is the file standard output refers to.
    bool isStandardOutput() const;
    bool sameTarget(const OutputFile& other) const;

private:
    friend class OutputFiles;
    void flush();            // the temporary's bytes on disk, the descriptor closed
    void deliverDirectly();  // to a device or FIFO
    void moveIntoPlace();    // rename over the target
    void discard();

    std::string option_;
    std::string path_;       // as given, for messages
    std::string target_;     // what receives the bytes: a link's target, a device's path
    std::string temporary_;  // beside the target; empty when delivered directly
    int descriptor_ = -1;
    bool direct_ = false;
    dev_t directoryDevice_ = 0;
    ino_t directoryInode_ = 0;
    std::string targetName_;
};

// The outputs of a run: add each (which checks it can be written and opens its temporary
// file), write them, then commit. Destroyed without commit, every temporary file is removed.
class OutputFiles {
public:
    OutputFile& add(const std::string& option, const std::string& path);
    // Puts every output in place: first those written directly, then the renames, during
    // which termination signals wait.
    void commit();
    bool includesStandardOutput() const;

private:
    std::vector<std::unique_ptr<OutputFile>> files_;
};

// Holds SIGINT, SIGTERM, SIGHUP and SIGQUIT back on this thread while it lives (they arrive
// when it ends). Threads started meanwhile inherit the mask and never take these signals.
class TerminationSignalsHeld {
public:
    TerminationSignalsHeld();
    ~TerminationSignalsHeld();
    TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
    TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// Removes the temporary files still registered when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the
// process, and ignores SIGPIPE (a closed pipe shows as a write error). Call once, early.
void removeTemporariesOnSignals();

}  // namespace render
