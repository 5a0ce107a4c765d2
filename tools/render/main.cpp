// vorlane-render: runs a WAV file (or the built-in demo) through the Vorlane client as a host
// would and writes the result as a 32-bit float WAV.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "editor_png.h"
#include "framework/core/sample_rate.h"
#include "output_files.h"
#include "render_session.h"

namespace {

// Printed whole to standard output by -h or --help, and after the message of any usage error to
// standard error.
constexpr const char* kUsage =
    "usage: vorlane-render [INPUT.wav] -o OUTPUT.wav [--preset NAME|NUMBER] [--set \"NAME=VALUE\"]...\n"
    "                      [--block N] [--state-in FILE] [--state-out FILE] [--editor-png FILE]\n"
    "\n"
    "  INPUT.wav          mono or stereo WAV (16/24-bit integer or 32-bit float); without it a\n"
    "                     ten-second demo signal that exercises all four bands is used\n"
    "  -o OUTPUT.wav      the result, 32-bit float WAV, same rate and channels as the input\n"
    "  --preset P         factory preset by name (\"Soft Master\") or number (0 to 3)\n"
    "  --set \"NAME=VALUE\" a parameter by name, the value as its own text (\"Threshold L=-20\",\n"
    "                     \"Solo Low=yes\"); repeatable, applied in order after --preset\n"
    "  --block N          host block size in frames (default 512)\n"
    "  --state-in FILE    raw state chunk loaded before --preset and --set\n"
    "  --state-out FILE   raw state chunk saved after processing\n"
    "  --editor-png FILE  the editor after processing, with the levels of the end of the signal,\n"
    "                     as an 800 x 450 PNG picture\n";

// The upper bound for --block (1048576 frames). It keeps the block, and so the piece size derived
// from it in main, within an int.
constexpr unsigned long kLargestBlock = 1 << 20;

// Filled by parse. An option that was not given stays empty (nullopt), except output, which parse
// requires, and block, which defaults to 512.
struct Options {
    std::optional<std::string> input;
    std::string output;
    std::optional<std::string> preset;
    std::vector<std::string> sets;
    int block = 512;
    std::optional<std::string> stateIn;
    std::optional<std::string> stateOut;
    std::optional<std::string> editorPng;
};

// Exit status 2 marks a command-line mistake, apart from 1 for a failed render and 0 for success.
[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "vorlane-render: %s\n\n%s", message.c_str(), kUsage);
    std::exit(2);
}

// One pass over argv. Options and the single input may come in any order, and --set may repeat. A
// later -o, --preset or --block replaces an earlier one.
Options parse(int argc, char** argv) {
    Options o;
    // Takes the argument after option i and advances i past it, so the loop does not read it
    // again. A trailing "-o" exits with "-o needs a value".
    auto value = [&](int& i) -> std::string {
        if (i + 1 >= argc) usageError(std::string(argv[i]) + " needs a value");
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "-o" || a == "--output") {
            o.output = value(i);
        } else if (a == "--preset") {
            o.preset = value(i);
        } else if (a == "--set") {
            o.sets.push_back(value(i));
        } else if (a == "--block") {
            const std::string v = value(i);
            unsigned long n = 0;
            // The whole text must be digits that fit: "512k" stops the parse early, and "-5" or ""
            // fail it. The value must then lie between 1 and kLargestBlock.
            const auto read = std::from_chars(v.data(), v.data() + v.size(), n);
            if (v.empty() || read.ptr != v.data() + v.size() || read.ec != std::errc() || n < 1 ||
                n > kLargestBlock)
                usageError("--block takes a whole number of frames from 1 to " +
                           std::to_string(kLargestBlock) + ", got \"" + v + "\"");
            o.block = static_cast<int>(n);
        } else if (a == "--state-in") {
            o.stateIn = value(i);
        } else if (a == "--state-out") {
            o.stateOut = value(i);
        } else if (a == "--editor-png") {
            o.editorPng = value(i);
        } else if (!a.empty() && a[0] == '-') {
            usageError("unknown option " + a);
        } else if (!o.input) {
            o.input = a;
        } else {
            usageError("more than one input file");
        }
    }
    // Checked after the loop because -o may come anywhere, even last.
    if (o.output.empty()) usageError("no output file (-o OUTPUT.wav)");
    return o;
}

// The frames of a file (the channels' samples in turn) to one buffer per channel and back;
// stereo, the common case, in a loop of its own that the compiler turns into vector moves.
void deinterleave(const float* frames, std::vector<std::vector<float>>& channels, size_t count) {
    // Each channel buffer must hold at least count samples, and frames must hold count times the
    // channel count. For example, L0 R0 L1 R1 becomes left L0 L1 and right R0 R1.
    const size_t n = channels.size();
    if (n == 2) {
        float* const left = channels[0].data();
        float* const right = channels[1].data();
        for (size_t i = 0; i < count; ++i) {
            left[i] = frames[2 * i];
            right[i] = frames[2 * i + 1];
        }
        return;
    }
    // Every other channel count, mono in practice, takes this general loop.
    for (size_t i = 0; i < count; ++i)
        for (size_t c = 0; c < n; ++c) channels[c][i] = frames[i * n + c];
}

// The inverse of deinterleave, with the same size requirements.
void interleave(const std::vector<std::vector<float>>& channels, float* frames, size_t count) {
    const size_t n = channels.size();
    if (n == 2) {
        const float* const left = channels[0].data();
        const float* const right = channels[1].data();
        for (size_t i = 0; i < count; ++i) {
            frames[2 * i] = left[i];
            frames[2 * i + 1] = right[i];
        }
        return;
    }
    for (size_t i = 0; i < count; ++i)
        for (size_t c = 0; c < n; ++c) frames[i * n + c] = channels[c][i];
}

}  // namespace

int main(int argc, char** argv) {
    // Parsed before the signal handlers and outputs exist, so a usage error exits with nothing to
    // clean up.
    const Options options = parse(argc, argv);
    render::removeTemporariesOnSignals();
    try {
        render::RenderSession session;
        // This order matches the usage text: the state chunk first, then the preset, then each
        // --set, each overriding what came before.
        if (options.stateIn) session.loadState(render::readStateFile(*options.stateIn));
        if (options.preset) session.choosePreset(*options.preset);
        for (const std::string& assignment : options.sets) session.setParameter(assignment);

        // The input, streamed in pieces of whole host blocks: a file, or the demo from memory.
        std::unique_ptr<render::AudioFileReader> reader;
        // Filled only when no input file is given; otherwise it stays empty and reader supplies
        // everything.
        render::Audio demo;
        if (options.input)
            reader = std::make_unique<render::AudioFileReader>(*options.input);
        else
            demo = render::makeDemoSignal();
        const int channels = reader ? reader->channels() : static_cast<int>(demo.channels.size());
        const double rate = reader ? reader->sampleRate() : demo.sampleRate;
        const int64_t total = reader ? reader->frames() : demo.frames();
        // Refused before any output file is created, so an empty input leaves nothing behind.
        if (total == 0) throw render::RenderError("the input has no audio frames");
        // A host adapter refuses such a rate and the plug-in would go on at its default rate.
        // (The demo's rate is always usable.)
        if (reader && !framework::isUsableSampleRate(rate)) {
            char message[160];
            std::snprintf(message, sizeof message,
                          "sample rate %.0f Hz; the plug-in runs at %.0f Hz to %.0f Hz", rate,
                          framework::kMinUsableSampleRate, framework::kMaxUsableSampleRate);
            throw render::RenderError(*options.input + ": " + message);
        }

        // Every output gets its temporary file now, so that a name that cannot be written
        // stops the run before the work; nothing is put in place before the end.
        render::OutputFiles outputs;
        // add refuses two options that name the same target, for example -o x.wav --state-out
        // x.wav.
        render::OutputFile& audioOut = outputs.add("-o", options.output);
        render::OutputFile* stateOut =
            options.stateOut ? &outputs.add("--state-out", *options.stateOut) : nullptr;
        render::OutputFile* pictureOut =
            options.editorPng ? &outputs.add("--editor-png", *options.editorPng) : nullptr;

        // The largest multiple of the block not above 65536 frames, and at least one block. A
        // block of 512 gives 65536, 1000 gives 65000, and 100000 gives 100000.
        const int piece = options.block * std::max(1, 65536 / options.block);
        std::vector<float> interleaved(static_cast<size_t>(piece) * static_cast<size_t>(channels));
        std::vector<std::vector<float>> in(static_cast<size_t>(channels),
                                           std::vector<float>(static_cast<size_t>(piece)));
        std::vector<std::vector<float>> out = in;
        // processFrames always gets two channel pointers. For mono, in[0] and in.back() are the
        // same buffer, so both pointers name it.
        const float* inPtr[2] = {in[0].data(), in.back().data()};
        float* outPtr[2] = {out[0].data(), out.back().data()};

        // Opened before processing so that the band display follows the levels. Signals are held
        // only until the closing brace, long enough for the editor's threads to inherit the mask.
        if (pictureOut) {
            // The editor's drawing threads start here; they leave termination signals to
            // this thread, which removes the temporary files.
            const render::TerminationSignalsHeld held;
            render::openEditorForPicture(session.client());
        }
        // Writes into the temporary file behind -o, not into the named file.
        render::FloatWavWriter writer(audioOut.descriptor(), options.output, rate, channels);
        session.start(rate, channels, options.block);
        // A progress line is shown only on a terminal and for inputs longer than 30 seconds, that
        // is more than 1440000 frames at 48000 Hz.
        const bool showProgress = isatty(STDERR_FILENO) && total > 30 * rate;
        int64_t done = 0;
        int shown = -1;
        render::OutputLevel level;
        const auto n = static_cast<size_t>(channels);
        while (done < total) {
            int count;
            if (reader) {
                count = reader->read(interleaved.data(), piece);
                // A file that ends before frames() leaves the loop early. done is then below
                // total, and the check after the loop reports it.
                if (count == 0) break;
                deinterleave(interleaved.data(), in, static_cast<size_t>(count));
            } else {
                // The final piece is shorter. With 480000 demo frames and pieces of 65536, seven
                // full pieces cover 458752 frames and the last piece holds 21248.
                count = static_cast<int>(std::min<int64_t>(piece, total - done));
                for (size_t c = 0; c < n; ++c)
                    std::copy_n(demo.channels[c].begin() + done, count, in[c].begin());
            }
            session.processFrames(inPtr, outPtr, count);
            interleave(out, interleaved.data(), static_cast<size_t>(count));
            // Measured on the output samples, count times the channel count of them, for the
            // summary at the end.
            level.add(interleaved.data(), static_cast<size_t>(count) * n);
            writer.write(interleaved.data(), count);
            done += count;
            const int percent =
                static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total));
            // Redrawn with a carriage return only when the whole percentage changes.
            if (showProgress && percent != shown) {
                shown = percent;
                std::fprintf(stderr, "\rprocessing %3d%%", percent);
            }
        }
        if (showProgress) std::fputc('\n', stderr);
        // The frames that were read are still processed and written; a cut-short file only earns a
        // warning.
        if (reader && done < reader->framesInHeader())
            std::fprintf(stderr,
                         "vorlane-render: %s is cut short: %lld frames read of the %lld its header gives\n",
                         options.input->c_str(), static_cast<long long>(done),
                         static_cast<long long>(reader->framesInHeader()));
        // Completes the WAV header before the remaining outputs are produced and all of them are
        // committed.
        writer.finish();
        if (stateOut) {
            const std::string chunk = session.saveState();
            stateOut->write(chunk.data(), chunk.size());
        }
        if (pictureOut) {
            const std::vector<uint8_t> picture = render::editorPicture(session.client());
            pictureOut->write(picture.data(), picture.size());
        }
        // With standard output among the outputs, the summary goes to standard error.
        FILE* const report = outputs.includesStandardOutput() ? stderr : stdout;
        // Only here do the named files change; every earlier throw leaves them as they were.
        outputs.commit();

        std::fprintf(
            report, "%s: %lld frames, %d channel%s, %.0f Hz, preset \"%s\"\n%s", options.output.c_str(),
            static_cast<long long>(done), channels, channels == 1 ? "" : "s", rate,
            session.client().presetBank().presetAt(session.client().presetBank().currentIndex()).name.c_str(),
            render::summaryText(session.summary(level)).c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorlane-render: %s\n", error.what());
        return 1;
    }
}
