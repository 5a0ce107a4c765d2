// The render tool as a user runs it: which files exist afterwards and what they hold, for runs
// that succeed and runs that fail. Every case runs the tool in a folder of its own and compares
// everything in it before and after.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/ui/image.h"

// The process environment, passed on to each run of the tool together with the extra variables.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readFile(const fs::path& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // Replaces the file's whole content, creating the file if needed.
    std::ofstream(path, std::ios::binary) << bytes;
}

constexpr int kFrames = 4800;     // the input: 0.1 s
constexpr int kCutFrames = 1200;  // what a cut-short copy of it holds

// A 16-bit stereo WAV of `frames` frames of a loud low tone (left) and high tone (right) at
// 48 kHz; its header gives the sample rate `rate` and a data chunk of `framesInHeader` frames
// (the same when 0).
std::string wavFile(int frames, int framesInHeader = 0, uint32_t rate = 48000) {
    // A framesInHeader of 0 means the header tells the truth. A larger value describes a data
    // chunk longer than the bytes that follow, as in a cut-short file.
    if (framesInHeader == 0) framesInHeader = frames;
    std::string b;
    // Little-endian, least significant byte first, as WAV requires.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i) & 0xff);
    };
    auto u16 = [&](uint32_t v) {
        b += static_cast<char>(v & 0xff);
        b += static_cast<char>(v >> 8 & 0xff);
    };
    // Four bytes per frame: two channels of 16 bits. For 4800 frames that is 19200 bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(framesInHeader) * 4;
    b += "RIFF";
    // The RIFF size counts everything after this field: 36 bytes of header ("WAVE", the 24-byte
    // fmt chunk and the 8-byte data chunk header) plus the data. For 4800 frames that is 19236.
    u32(36 + dataBytes);
    b += "WAVEfmt ";
    u32(16);
    u16(1);  // integer samples
    // Two channels.
    u16(2);
    u32(rate);
    // Bytes per second: rate × 4. The following field is the 4-byte frame size.
    u32(rate * 4);
    u16(4);
    u16(16);
    b += "data";
    u32(dataBytes);
    for (int i = 0; i < frames; ++i) {
        // Time is always measured at 48 kHz; a different header rate changes only the header, not
        // the samples.
        const double t = i / 48000.0;
        // A 60 Hz tone at 26000 of the 32767 full scale on the left channel, and a 3 kHz tone at
        // 20000 on the right.
        u16(static_cast<uint16_t>(static_cast<int16_t>(26000 * std::sin(2 * M_PI * 60 * t))));
        u16(static_cast<uint16_t>(static_cast<int16_t>(20000 * std::sin(2 * M_PI * 3000 * t))));
    }
    return b;
}

// ---- The folder before and after ----------------------------------------------------------------

struct Entry {
    char kind = 'f';      // 'f' regular file, 'l' symbolic link, 'p' FIFO, 'd' folder
    std::string content;  // a file's bytes, a link's target
    mode_t mode = 0644;
    bool operator==(const Entry&) const = default;
};
using Tree = std::map<std::string, Entry>;

// Failure messages print the kind, the octal mode and the size, not the content.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << e.kind << " mode " << std::oct << e.mode << std::dec << ", " << e.content.size()
               << " bytes";
}

Tree snapshot(const fs::path& folder) {
    Tree tree;
    // The walk does not enter symbolically linked folders, so a link is recorded as a link.
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        struct stat info;
        // lstat does not follow links. An entry that vanishes between the listing and the lstat
        // call is skipped.
        if (lstat(item.path().c_str(), &info) != 0) continue;
        Entry e;
        // Permission bits together with the setuid, setgid and sticky bits; the file type is kept
        // in kind.
        e.mode = info.st_mode & 07777;
        if (S_ISLNK(info.st_mode)) {
            e.kind = 'l';
            e.content = fs::read_symlink(item.path()).string();
        } else if (S_ISFIFO(info.st_mode)) {
            e.kind = 'p';
        } else if (S_ISDIR(info.st_mode)) {
            e.kind = 'd';
        } else {
            e.content = readFile(item.path());
        }
        // Keys are paths relative to the folder, such as "dir/x", so two snapshots of the same
        // folder compare entry by entry.
        tree[item.path().lexically_relative(folder).string()] = e;
    }
    return tree;
}

void make(const fs::path& folder, const std::string& name, const Entry& e) {
    const fs::path path = folder / name;
    switch (e.kind) {
        case 'l':
            // Returns before chmod, which would follow the link and change its target instead of
            // the link.
            fs::create_symlink(e.content, path);
            return;
        case 'p':
            ASSERT_EQ(mkfifo(path.c_str(), e.mode), 0);
            break;
        case 'd':
            fs::create_directory(path);
            break;
        default:
            writeFile(path, e.content);
    }
    // Sets the exact mode whatever the umask did to the file, FIFO or folder when it was created.
    chmod(path.c_str(), e.mode);
}

// ---- Running the tool ---------------------------------------------------------------------------

struct Outcome {
    int exitCode = -1;
    int signal = 0;
    std::string out;
    std::string err;
};

// Runs the tool in `folder` (umask 022, 4 GiB of address space at most, so that a tool that
// reads without end fails soon) with `args` and the extra `environment`; `whileRunning` gets
// the process id once it has started. Standard output and error are kept outside the folder.
Outcome runRender(const fs::path& folder, const std::vector<std::string>& args,
                  const std::vector<std::string>& environment = {},
                  const std::function<void(pid_t)>& whileRunning = {}) {
    static std::atomic<int> runs{0};
    // Each run gets its own capture names beside the folder, not in it, so the captured output
    // never appears in a snapshot of the folder.
    const std::string capture = folder.string() + ".run" + std::to_string(runs++);
    std::vector<std::string> argStrings{VORLANE_RENDER};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings;
    // The child inherits this process's environment, with the case's variables appended after it.
    for (char** e = environ; *e != nullptr; ++e) envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), environment.begin(), environment.end());
    // The argument and environment arrays are built before fork. After fork the child only makes
    // system calls until execve, and the strings stay alive in the parent's frame.
    std::vector<char*> argv, envp;
    for (auto& s : argStrings) argv.push_back(s.data());
    for (auto& s : envStrings) envp.push_back(s.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const std::string outPath = capture + ".out", errPath = capture + ".err";

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Exit code 127 is used both when this setup fails and when execve fails.
        if (out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        umask(022);
        // 4 GiB of address space (4 << 30 bytes). Reading /dev/zero without end then fails on
        // allocation instead of filling memory.
        const rlimit memory{rlim_t{4} << 30, rlim_t{4} << 30};
        setrlimit(RLIMIT_AS, &memory);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The callback runs before the wait loop begins, so the timeout below counts from its return.
    if (whileRunning) whileRunning(pid);
    int status = 0;
    // Polls every 2 ms without blocking, for at most 300 s. On timeout the child is killed and
    // reaped, so no zombie is left, and the outcome is still returned.
    const auto deadline = std::chrono::steady_clock::now() + 300s;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the render did not end";
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    Outcome run;
    // exitCode stays -1 for a run ended by a signal, and signal stays 0 for a run that exited.
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return run;
}

// Reads a FIFO while a run goes on, without ever blocking: what arrives, and nothing when no
// one writes.
class FifoReader {
public:
    // Opening a FIFO read-only and non-blocking succeeds at once even with no writer. Because a
    // reader then exists, the tool's open for writing does not wait either.
    explicit FifoReader(const fs::path& fifo) : descriptor_(open(fifo.c_str(), O_RDONLY | O_NONBLOCK)) {
        thread_ = std::thread([this] {
            char buffer[65536];
            for (;;) {
                // ended_ is read before the draining pass. After bytes() sets it, the thread
                // therefore drains once more and only then returns, so nothing written before the
                // writer ended is lost.
                const bool last = ended_;
                ssize_t got;
                // read returns 0 when no writer has the FIFO open, and -1 (EAGAIN) when a writer
                // has it open but nothing is waiting. Both end this pass.
                while ((got = read(descriptor_, buffer, sizeof buffer)) > 0)
                    bytes_.append(buffer, static_cast<size_t>(got));
                if (last) return;
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    // Once the writer has ended.
    std::string bytes() {
        // bytes() must be called exactly once, after the run has ended and before the reader is
        // destroyed: it joins the thread, and a thread still joinable at destruction ends the
        // program. Only the thread touches bytes_ until the join.
        ended_ = true;
        thread_.join();
        close(descriptor_);
        return bytes_;
    }

private:
    int descriptor_;
    std::atomic<bool> ended_{false};
    std::string bytes_;
    std::thread thread_;
};

// Decodes WAV bytes through libsndfile by way of a scratch file, and returns the samples
// interleaved as floats. It returns nothing if libsndfile cannot open the bytes.
std::vector<float> samplesOfWav(const std::string& bytes, const fs::path& scratch) {
    writeFile(scratch, bytes);
    SF_INFO info{};
    SNDFILE* file = sf_open(scratch.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    fs::remove(scratch);
    return samples;
}

// ---- The cases ----------------------------------------------------------------------------------

// What an output must hold.
enum class Holds {
    Render,         // the input through the defaults
    RenderPreset2,  // the input through preset 2
    CutRender,      // the first kCutFrames frames of Render, and no more
    State,          // the defaults' state chunk
    Picture,        // an 800 x 450 PNG picture
};

class RenderFiles : public ::testing::Test {
protected:
    // Renders the reference outputs once for the whole suite with the same tool: the defaults
    // together with their state chunk, and preset 2. Each case compares its outputs with these.
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/vorlane-render-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        input_ = wavFile(kFrames);
        const fs::path folder = base_ / "reference";
        fs::create_directory(folder);
        writeFile(folder / "in.wav", input_);
        ASSERT_EQ(runRender(folder, {"in.wav", "-o", "out.wav", "--state-out", "s.bin"}).exitCode, 0);
        ASSERT_EQ(runRender(folder, {"in.wav", "-o", "out2.wav", "--preset", "2"}).exitCode, 0);
        rendered_ = readFile(folder / "out.wav");
        renderedPreset2_ = readFile(folder / "out2.wav");
        state_ = readFile(folder / "s.bin");
        // The presets must render differently, or Render and RenderPreset2 could not be told
        // apart.
        ASSERT_NE(rendered_, renderedPreset2_);
    }
    static void TearDownTestSuite() { fs::remove_all(base_); }

    // A counter prefix keeps every folder name unique across all tests and cases.
    static fs::path newFolder(const std::string& name) {
        static int count = 0;
        const fs::path folder = base_ / (std::to_string(++count) + "-" + name);
        fs::create_directory(folder);
        return folder;
    }

    static void expectHolds(const std::string& bytes, Holds holds, const std::string& name) {
        switch (holds) {
            case Holds::Render:
                EXPECT_TRUE(bytes == rendered_) << name << " is not the input's render";
                break;
            case Holds::RenderPreset2:
                EXPECT_TRUE(bytes == renderedPreset2_) << name << " is not the input's render with preset 2";
                break;
            case Holds::CutRender: {
                // The cut render must hold exactly 1200 stereo frames (2400 samples), each equal
                // to the start of the whole render. std::equal reads only as far as the shorter
                // one.
                const std::vector<float> whole = samplesOfWav(rendered_, base_ / "whole.wav");
                const std::vector<float> got = samplesOfWav(bytes, base_ / "got.wav");
                ASSERT_EQ(got.size(), 2u * kCutFrames) << name;
                EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin())) << name;
                break;
            }
            case Holds::State:
                EXPECT_EQ(bytes, state_) << name;
                break;
            case Holds::Picture: {
                // Only the picture's size is checked, not its pixels.
                const framework::OwnedImage picture = framework::decodeImageRgba(bytes.data(), bytes.size());
                EXPECT_EQ(picture.width(), 800) << name;
                EXPECT_EQ(picture.height(), 450) << name;
                break;
            }
        }
    }

    static fs::path base_;
    static std::string input_;
    static std::string rendered_;
    static std::string renderedPreset2_;
    static std::string state_;
};

fs::path RenderFiles::base_;
std::string RenderFiles::input_;
std::string RenderFiles::rendered_;
std::string RenderFiles::renderedPreset2_;
std::string RenderFiles::state_;

// Links get mode 0777 because that is what lstat reports for a symbolic link on Linux, so
// snapshots compare equal.
Entry file(const std::string& bytes, mode_t mode = 0644) { return Entry{'f', bytes, mode}; }
Entry link(const std::string& target) { return Entry{'l', target, 0777}; }
const Entry kFifo{'p', "", 0644};
const Entry kFolder{'d', "", 0755};

struct Case {
    const char* what = "";
    std::vector<std::pair<std::string, Entry>> before;
    std::vector<std::string> args;
    // Cases expect failure (1) unless they say otherwise; usage errors expect 2.
    int exitCode = 1;
    // The regular files that are new or replaced afterwards; every other entry stays as it
    // was and nothing else appears.
    std::vector<std::pair<std::string, Holds>> outputs;
    std::vector<std::string> errorSays;
    std::optional<Holds> stdoutHolds;  // when standard output is the audio output
    std::string fifo;                  // read while the tool runs: receives the audio output, or nothing
    std::optional<Holds> fifoHolds;
    std::vector<std::string> environment;
};

void runCase(const Case& c, const fs::path& folder,
             void (*expectHolds)(const std::string&, Holds, const std::string&)) {
    SCOPED_TRACE(c.what);
    // Entries are made in the listed order, so a folder must come before the files inside it.
    for (const auto& [name, entry] : c.before) make(folder, name, entry);
    const Tree before = snapshot(folder);
    std::optional<FifoReader> reader;
    // The reader opens before the tool starts, so the tool finds a reader when it opens the FIFO.
    if (!c.fifo.empty()) reader.emplace(folder / c.fifo);

    const Outcome run = runRender(folder, c.args, c.environment);

    // Called only once the run has ended, as bytes() requires.
    const std::string fromFifo = reader ? reader->bytes() : "";
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    for (const std::string& piece : c.errorSays)
        EXPECT_NE(run.err.find(piece), std::string::npos) << "standard error: " << run.err;
    if (c.exitCode != 0) {
        // rfind with position 0 only matches at the start: every failure message begins with the
        // tool's name.
        EXPECT_EQ(run.err.rfind("vorlane-render: ", 0), 0u) << run.err;
    }
    // When the audio goes to standard output, the summary line is expected on standard error
    // instead.
    const std::string& summary = c.stdoutHolds ? run.err : run.out;
    if (c.exitCode == 0) {
        EXPECT_NE(summary.find("frames, 2 channels"), std::string::npos) << summary;
    }
    if (c.stdoutHolds) expectHolds(run.out, *c.stdoutHolds, "standard output");
    if (!c.fifo.empty()) {
        if (c.fifoHolds)
            expectHolds(fromFifo, *c.fifoHolds, c.fifo);
        else
            EXPECT_EQ(fromFifo.size(), 0u) << "written to the FIFO by a failed run";
    }

    const Tree after = snapshot(folder);
    auto isOutput = [&](const std::string& name) {
        return std::any_of(c.outputs.begin(), c.outputs.end(),
                           [&](const auto& o) { return o.first == name; });
    };
    // Outputs are exempt here; every other entry must still exist with the same kind, mode and
    // content.
    for (const auto& [name, entry] : before) {
        if (isOutput(name)) continue;
        const auto now = after.find(name);
        if (now == after.end())
            ADD_FAILURE() << name << " is gone";
        else
            EXPECT_EQ(now->second, entry) << name << " has changed";
    }
    // Anything new that is not a declared output, such as a temporary file, fails the case.
    for (const auto& [name, entry] : after)
        EXPECT_TRUE(before.count(name) != 0 || isOutput(name)) << name << " is left behind";
    for (const auto& [name, holds] : c.outputs) {
        const auto now = after.find(name);
        if (now == after.end()) {
            ADD_FAILURE() << name << " is missing";
            continue;
        }
        // For links, the output listed is the target's name, so the link itself was checked
        // unchanged above.
        EXPECT_EQ(now->second.kind, 'f') << name;
        expectHolds(now->second.content, holds, name);
        // A replaced file keeps its permissions; a new one gets what the umask leaves.
        const auto old = before.find(name);
        // A new file is expected to have 0644, which is 0666 with the umask of 022 removed.
        EXPECT_EQ(now->second.mode, old != before.end() ? old->second.mode : 0644u) << name;
    }
}

TEST_F(RenderFiles, AFailedRunLeavesEveryFileAsItWasAndNothingNew) {
    const std::string old = "the previous output";
    // None of these cases declares an output, so runCase requires the folder to be unchanged and
    // nothing added. The read fault fails reads of big.wav from byte 40000, part of the way into
    // its 192000 bytes of samples. The 10000001 Hz input is one above the rate range the message
    // gives.
    const std::vector<Case> cases = {
        {.what = "a state output that cannot be written keeps the input -o names",
         .before = {{"in.wav", file(input_)}},
         .args = {"in.wav", "-o", "in.wav", "--state-out", "missing/state.bin"},
         .errorSays = {"cannot write missing/state.bin"}},
        {.what = "a picture that cannot be written keeps the existing audio and state",
         .before = {{"in.wav", file(input_)}, {"out.wav", file(old, 0640)}, {"s.bin", file(old)}},
         .args = {"in.wav", "-o", "out.wav", "--state-out", "s.bin", "--editor-png", "missing/e.png"}},
        {.what = "audio that cannot be written keeps the state file",
         .before = {{"in.wav", file(input_)}, {"s.bin", file(old)}},
         .args = {"in.wav", "-o", "missing/out.wav", "--state-out", "s.bin"}},
        {.what = "an input that does not exist",
         .before = {{"out.wav", file(old)}},
         .args = {"nothing.wav", "-o", "out.wav"},
         .errorSays = {"nothing.wav"}},
        {.what = "-o names a folder",
         .before = {{"in.wav", file(input_)}, {"dir", kFolder}, {"dir/x", file(old)}},
         .args = {"in.wav", "-o", "dir"},
         .errorSays = {"cannot write dir"}},
        {.what = "two outputs name the same file",
         .before = {{"in.wav", file(input_)}, {"out.wav", file(old)}},
         .args = {"in.wav", "-o", "out.wav", "--state-out", "./out.wav"},
         .errorSays = {"name the same file"}},
        {.what = "a FIFO is not written by a run that fails",
         .before = {{"in.wav", file(input_)}, {"fifo", kFifo}},
         .args = {"in.wav", "-o", "fifo", "--state-out", "missing/s.bin"},
         .fifo = "fifo"},
        {.what = "a preset number out of range",
         .before = {{"in.wav", file(input_)}, {"out.wav", file(old)}},
         .args = {"in.wav", "-o", "out.wav", "--preset", "99999999999999999999"},
         .errorSays = {"no preset number 99999999999999999999", "3 \"Low-End Control\""}},
        {.what = "a parameter value out of range",
         .before = {{"in.wav", file(input_)}, {"out.wav", file(old)}},
         .args = {"in.wav", "-o", "out.wav", "--set", "Threshold L=-200"},
         .errorSays = {"\"Threshold L\" takes values from"}},
        {.what = "--state-in that never ends",
         .before = {{"out.wav", file(old)}},
         .args = {"-o", "out.wav", "--state-in", "/dev/zero"},
         .errorSays = {"/dev/zero is larger than any state chunk"}},
        {.what = "--state-in larger than a chunk",
         .before = {{"big.bin", file(state_ + std::string(70000, 'x'))}},
         .args = {"-o", "out.wav", "--state-in", "big.bin"},
         .errorSays = {"big.bin is larger than any state chunk"}},
        {.what = "--state-in that is not a chunk",
         .before = {{"in.wav", file(input_)}},
         .args = {"in.wav", "-o", "out.wav", "--state-in", "in.wav"},
         .errorSays = {"magic number"}},
        {.what = "an input at a sample rate the plug-in cannot run at",
         .before = {{"fast.wav", file(wavFile(64, 0, 10'000'001))}, {"out.wav", file(old)}},
         .args = {"fast.wav", "-o", "out.wav", "--state-out", "s.bin", "--editor-png", "e.png"},
         .errorSays = {"fast.wav: sample rate 10000001 Hz; the plug-in runs at 1 Hz to 10000000 Hz"}},
        {.what = "a read error in the input",
         .before = {{"big.wav", file(wavFile(48000))}, {"out.wav", file(old)}},
         .args = {"big.wav", "-o", "out.wav"},
         .errorSays = {"cannot read big.wav after ", " of 48000 frames: "},
         .environment = {std::string("LD_PRELOAD=") + READ_FAULT_LIBRARY, "VORLANE_FAIL_READS_OF=/big.wav",
                         "VORLANE_FAIL_READS_AT=40000"}},
    };
    // Each case gets a fresh folder.
    for (const Case& c : cases) runCase(c, newFolder("failed"), &expectHolds);
}

TEST_F(RenderFiles, OptionsWithNumbersOutOfRangeAreUsageErrors) {
    // An overflowing number, zero, a negative number, one above 1048576 (2^20), trailing
    // characters, and an empty string.
    for (const char* block : {"99999999999999999999", "0", "-5", "1048577", "12x", ""}) {
        const Case c{
            .what = "--block",
            .before = {{"in.wav", file(input_)}},
            .args = {"in.wav", "-o", "out.wav", "--block", block},
            .exitCode = 2,
            .errorSays = {std::string("--block takes a whole number of frames from 1 to 1048576, got \"") +
                          block + "\""}};
        runCase(c, newFolder("block"), &expectHolds);
    }
}

TEST_F(RenderFiles, ASuccessfulRunPutsEachOutputInPlace) {
    const std::string old = "the previous output";
    // The FIFO and standard-output cases declare no outputs: the FIFO must stay a FIFO with its
    // old mode, and standard output goes to the capture file outside the folder.
    const std::vector<Case> cases = {
        {.what = "every output, two of them replacing files",
         .before = {{"in.wav", file(input_)}, {"out.wav", file(old, 0640)}, {"s.bin", file(old, 0600)}},
         .args = {"in.wav", "-o", "out.wav", "--state-out", "s.bin", "--editor-png", "e.png"},
         .exitCode = 0,
         .outputs = {{"out.wav", Holds::Render}, {"s.bin", Holds::State}, {"e.png", Holds::Picture}}},
        {.what = "-o names the input",
         .before = {{"in.wav", file(input_)}},
         .args = {"in.wav", "-o", "in.wav", "--preset", "2"},
         .exitCode = 0,
         .outputs = {{"in.wav", Holds::RenderPreset2}}},
        {.what = "an input named like the output with a suffix",
         .before = {{"take.wav.partial", file(input_)}, {"take.wav.tmp", file(old)}},
         .args = {"take.wav.partial", "-o", "take.wav"},
         .exitCode = 0,
         .outputs = {{"take.wav", Holds::Render}}},
        {.what = "-o through a symbolic link writes the link's target",
         .before = {{"in.wav", file(input_)}, {"real.wav", file(old, 0600)}, {"link.wav", link("real.wav")}},
         .args = {"in.wav", "-o", "link.wav"},
         .exitCode = 0,
         .outputs = {{"real.wav", Holds::Render}}},
        {.what = "-o through a link to the input",
         .before = {{"in.wav", file(input_)}, {"link.wav", link("in.wav")}},
         .args = {"link.wav", "-o", "link.wav"},
         .exitCode = 0,
         .outputs = {{"in.wav", Holds::Render}}},
        {.what = "-o through a link to a file not there yet",
         .before = {{"in.wav", file(input_)}, {"sub", kFolder}, {"link.wav", link("sub/new.wav")}},
         .args = {"in.wav", "-o", "link.wav"},
         .exitCode = 0,
         .outputs = {{"sub/new.wav", Holds::Render}}},
        {.what = "-o names a FIFO",
         .before = {{"in.wav", file(input_)}, {"fifo", kFifo}},
         .args = {"in.wav", "-o", "fifo"},
         .exitCode = 0,
         .fifo = "fifo",
         .fifoHolds = Holds::Render},
        // Through a link of its own rather than /dev/stdout: a tool that replaced the link would
        // replace this one, not the system's.
        {.what = "-o names standard output",
         .before = {{"in.wav", file(input_)}, {"stdout.wav", link("/proc/self/fd/1")}},
         .args = {"in.wav", "-o", "stdout.wav"},
         .exitCode = 0,
         .stdoutHolds = Holds::Render},
        {.what = "a data chunk cut short is rendered as far as it goes",
         .before = {{"cut.wav", file(wavFile(kCutFrames, kFrames))}},
         .args = {"cut.wav", "-o", "out.wav"},
         .exitCode = 0,
         .outputs = {{"out.wav", Holds::CutRender}},
         .errorSays = {"cut.wav is cut short: 1200 frames read of the 4800 its header gives"}},
    };
    for (const Case& c : cases) runCase(c, newFolder("succeeded"), &expectHolds);
}

TEST_F(RenderFiles, RendersToOneNameAtOnceEachLeaveAWholeFile) {
    const fs::path folder = newFolder("together");
    // 96000 frames with seven-frame blocks make each run long enough for the two runs to overlap.
    writeFile(folder / "in.wav", wavFile(96000));
    const std::vector<std::string> a{"in.wav", "-o", "out.wav", "--block", "7"};
    const std::vector<std::string> b{"in.wav", "-o", "out.wav", "--block", "7", "--preset", "2"};
    // The whole renders here use the default block size; comparing them with the block-7 runs
    // relies on the output not depending on the block size.
    ASSERT_EQ(runRender(folder, {"in.wav", "-o", "a.wav"}).exitCode, 0);
    ASSERT_EQ(runRender(folder, {"in.wav", "-o", "b.wav", "--preset", "2"}).exitCode, 0);
    const std::string wholeA = readFile(folder / "a.wav"), wholeB = readFile(folder / "b.wav");
    for (int round = 0; round < 3; ++round) {
        Outcome first, second;
        std::thread other([&] { second = runRender(folder, b); });
        first = runRender(folder, a);
        other.join();
        EXPECT_EQ(first.exitCode, 0) << first.err;
        EXPECT_EQ(second.exitCode, 0) << second.err;
        const std::string out = readFile(folder / "out.wav");
        // The survivor must be one complete render, whichever run finished last, not a mix of the
        // two.
        EXPECT_TRUE(out == wholeA || out == wholeB) << "a mixed file";
        // in.wav, a.wav, b.wav and out.wav, and nothing else.
        EXPECT_EQ(snapshot(folder).size(), 4u) << "temporary files left behind";
    }
}

TEST_F(RenderFiles, ARunEndedBySignalLeavesNoTemporaryFile) {
    struct Row {
        const char* what;
        std::vector<std::string> args;
        std::chrono::milliseconds after;  // from the first temporary file to the signal
    };
    const std::vector<Row> rows = {
        {"while rendering", {"-o", "out.wav", "--state-out", "s.bin", "--block", "1"}, 0ms},
        // By then the demo is rendered and the tool waits for a reader that never comes.
        {"while waiting to write to a FIFO", {"-o", "fifo", "--state-out", "s.bin"}, 1500ms},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path folder = newFolder("signal");
        writeFile(folder / "out.wav", "the previous output");
        // Created in both rows, so the folder starts with two entries.
        ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
        const Tree before = snapshot(folder);
        bool sawTemporary = false;
        const Outcome run = runRender(folder, row.args, {}, [&](pid_t pid) {
            for (int wait = 0; wait < 5000 && !sawTemporary; ++wait) {
                // More than the two starting entries means the tool has created a file of its own.
                // The wait gives up after about five seconds.
                sawTemporary = std::distance(fs::directory_iterator(folder), fs::directory_iterator()) > 2;
                std::this_thread::sleep_for(1ms);
            }
            std::this_thread::sleep_for(row.after);
            kill(pid, SIGTERM);
        });
        EXPECT_TRUE(sawTemporary);
        // The run must end by the signal itself, not with an exit code.
        EXPECT_EQ(run.signal, SIGTERM) << run.err;
        // The old out.wav is untouched and every temporary file is gone.
        EXPECT_EQ(snapshot(folder), before);
    }
}

}  // namespace
