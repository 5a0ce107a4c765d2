#pragma once
// The client base: the one object per plug-in instance that the host adapters drive.
//
// A plug-in derives from Client and answers the construction questions (identity, channel
// layouts, parameter list, preset list, maximum frames per call). C++ cannot dispatch virtual
// calls from a base constructor, so the derived constructor's FIRST statement must be
//
//     initializeClient();
//
// which asks the questions in this fixed order: makePluginIdentity, makeChannelLayouts,
// makeParameterList (every parameter is then adopted: its owner becomes this client, in list
// order), makePresetList (handed to a new PresetBank that reads the stored parameter list),
// maxFramesPerCall; then it records the largest input and output counts of the layouts. The
// answers must not read the derived class's own fields (they may not be set up yet); after
// initializeClient() the derived constructor builds its own fields.
//
// Destruction runs in C++ order: the derived class's own fields first, then this base takes the
// editor flag (waiting while the audio thread holds it), destroys the editor, the preset bank
// and the parameters in list order.
//
// Threads: hostReset may come from any host thread; the reset itself runs on the audio thread
// at the start of the next hostProcess (or runPendingReset). hostProcess takes no lock and
// allocates nothing. The editor is created on the user-interface thread by editor().

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "client/parameter.h"
#include "client/preset_bank.h"
#include "framework/core/graphics.h"
#include "framework/core/host_command.h"
#include "framework/core/sample_rate.h"

namespace framework {

// What the VST 3 adapter turns into its sub-category text.
enum class PluginCategory : int32_t {
    Analyzer = 0,
    Delay = 1,
    Distortion = 2,
    Dynamics = 3,
    Equalizer = 4,
    Spatial = 5,
    Modulation = 6,
    PitchShift = 7,
    Reverb = 8,
    OtherEffect = 9,
    DrumInstrument = 10,
    Sampler = 11,
    Synthesizer = 12,
    Synthesizer2 = 13,
};

// Four characters as an int32 with the first character in the lowest byte.
constexpr int32_t fourCharLowFirst(const char (&c)[5]) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned char>(c[0])) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 8) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c[3])) << 24));
}

struct PluginIdentity {
    std::string_view vendorName;
    int32_t vendorId = 0;  // first character in the lowest byte
    std::string_view supportEmail;
    std::string_view pluginName;
    std::string_view homepage;
    int32_t pluginId = 0;  // first character in the lowest byte
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    int32_t versionPatch = 0;
    bool hasEditor = false;
    bool isSynth = false;
    bool receivesMidi = false;
    PluginCategory category = PluginCategory::OtherEffect;
    std::string_view vst2BundleId;
    std::string_view auBundleId;
    std::string_view aaxBundleId;
};

struct ChannelLayout {
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
};

// The host's transport position for one slice.
struct TransportInfo {
    double tempo = 120.0;       // beats per minute; 120 when the host reports none above 0
    int64_t timeInSamples = 0;  // sample position of the slice's first frame
    bool hostIsPlaying = false;
};

using ParameterList = std::vector<std::unique_ptr<client::Parameter>>;
using ChannelLayoutList = std::vector<ChannelLayout>;

class Client {
public:
    // hostProcess handles at most this many channels per direction; more are ignored.
    static constexpr int32_t kMaxHostChannels = 32;
    static constexpr int32_t kMaxResetBlockSize = 256;
    static constexpr double kDefaultTailSeconds = 0.8;
    // The rate a reset uses until a usable one has been asked for.
    static constexpr double kDefaultSampleRate = framework::kDefaultSampleRate;

    Client();
    virtual ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // --- Operations a plug-in overrides --------------------------------------------------
    virtual PluginIdentity makePluginIdentity() = 0;
    virtual ChannelLayoutList makeChannelLayouts() = 0;
    virtual ParameterList makeParameterList() = 0;
    virtual client::PresetList makePresetList() = 0;
    virtual int32_t maxFramesPerCall() = 0;
    // Audio thread, between processing calls. maxFrames is already clamped into [1, 256].
    virtual void resetProcessing(double sampleRate, int32_t maxFrames, int32_t numInputs,
                                 int32_t numOutputs) = 0;
    // One slice of 1 to maxFramesPerCall() frames. Output buffers may alias input buffers.
    virtual void processBlock(std::span<const float* const> inputs, std::span<float* const> outputs,
                              int32_t frames, const TransportInfo& transport) = 0;
    // Called at most once, on the user-interface thread; the base owns the result.
    virtual IGraphics* createEditor() { return nullptr; }
    virtual int32_t reportedLatency(double sampleRate) { return 0; }
    virtual double tailLength() { return kDefaultTailSeconds; }
    // A host change of parameter `index` (0 to count - 1; others are ignored): applyFromHost.
    virtual void applyHostParameter(int32_t index, double normalizedValue);

    // --- For the host adapters -------------------------------------------------------------
    // Requests a reset; it runs at the start of the next hostProcess, on the audio thread. A
    // rate that is not usable (isUsableSampleRate) is refused: the reset keeps the last usable
    // rate asked for (kDefaultSampleRate before any) and the answer is false.
    bool hostReset(double sampleRate, int32_t maxFrames, int32_t numInputs, int32_t numOutputs);
    // Runs a pending reset now (audio thread). Returns whether one ran.
    bool runPendingReset();
    // Runs a pending reset, then cuts the block into slices of at most maxFramesPerCall()
    // frames, calling processBlock once per slice with the channel buffers advanced and
    // timeInSamples advanced by the frames before the slice. frames <= 0 processes nothing.
    // A null channel pointer is never passed on: a missing input reads as silence, a missing
    // output is written into a buffer of the client's own that nobody reads.
    //
    // Program changes (the preset bank's switches) arriving on the audio thread go through
    // PresetBank::switchToPresetOrDefer, its parameter changes through
    // PresetBank::applyHostParameterOrKeep, and the adapters run
    // PresetBank::applyDeferredSwitch at the start of each processing call, so that the audio
    // thread never waits for a switch or a state restore on another thread.
    void hostProcess(std::span<const float* const> inputs, std::span<float* const> outputs, int32_t frames,
                     const TransportInfo& transport);

    void setHostCommand(IHostCommand* command) noexcept { hostCommand_ = command; }
    IHostCommand* hostCommand() const noexcept { return hostCommand_; }

    // --- What the construction questions answered ----------------------------------------
    const PluginIdentity& identity() const noexcept { return identity_; }
    const ChannelLayoutList& channelLayouts() const noexcept { return layouts_; }
    const ParameterList& parameters() const noexcept { return parameters_; }
    int32_t parameterCount() const noexcept { return static_cast<int32_t>(parameters_.size()); }
    client::Parameter* parameterAt(int32_t index) const noexcept;  // null outside the list
    client::PresetBank& presetBank() noexcept { return *presetBank_; }
    const client::PresetBank& presetBank() const noexcept { return *presetBank_; }
    int32_t cachedMaxFramesPerCall() const noexcept { return maxFrames_; }
    int32_t largestInputCount() const noexcept { return largestInputs_; }
    int32_t largestOutputCount() const noexcept { return largestOutputs_; }
    bool isLayoutSupported(int32_t numInputs, int32_t numOutputs) const noexcept;

    // --- The editor and its one-byte flag ---------------------------------------------------
    // User-interface thread: the editor, created on the first call when the identity says the
    // plug-in has one (createEditor, stored, then the flag set to 1). Null when there is none.
    IGraphics* editor();
    // The stored editor without creating it (safe to read while holding the flag).
    IGraphics* existingEditor() const noexcept { return editor_.get(); }
    // Takes the flag by a sequentially consistent compare-and-swap from 1 to 0; never waits.
    bool tryTakeEditorFlag() noexcept;
    // Gives the flag back by an atomic exchange to 1.
    void giveBackEditorFlag() noexcept;
    uint8_t editorFlagForTesting() const noexcept { return editorFlag_.load(); }

protected:
    // The derived constructor's first statement (see the top of this file).
    void initializeClient();

private:
    void slice(std::span<const float* const> inputs, std::span<float* const> outputs, int32_t frames,
               const TransportInfo& transport);

    PluginIdentity identity_{};
    ChannelLayoutList layouts_;
    ParameterList parameters_;
    std::unique_ptr<client::PresetBank> presetBank_;
    int32_t maxFrames_ = 0;
    // maxFrames_ frames each: zeros read in place of a missing input channel, and where a
    // missing output channel is written.
    std::vector<float> silentInput_;
    std::vector<float> discardedOutput_;
    int32_t largestInputs_ = 0;
    int32_t largestOutputs_ = 0;
    IHostCommand* hostCommand_ = nullptr;

    std::unique_ptr<IGraphics> editor_;
    std::atomic<uint8_t> editorFlag_{0};

    // Pending reset, written by hostReset, consumed on the audio thread.
    std::atomic<bool> resetPending_{false};
    std::atomic<double> pendingSampleRate_{kDefaultSampleRate};
    std::atomic<int32_t> pendingMaxFrames_{0};
    std::atomic<int32_t> pendingInputs_{0};
    std::atomic<int32_t> pendingOutputs_{0};
};

// Holds the editor flag for a scope when it could be taken: the audio thread's meter
// hand-off, the AAX adapter's size query.
class EditorFlagHold {
public:
    explicit EditorFlagHold(Client& client) noexcept : client_(client), held_(client.tryTakeEditorFlag()) {}
    ~EditorFlagHold() {
        if (held_) client_.giveBackEditorFlag();
    }
    EditorFlagHold(const EditorFlagHold&) = delete;
    EditorFlagHold& operator=(const EditorFlagHold&) = delete;
    explicit operator bool() const noexcept { return held_; }
    IGraphics* editor() const noexcept { return held_ ? client_.existingEditor() : nullptr; }

private:
    Client& client_;
    bool held_;
};

}  // namespace framework
