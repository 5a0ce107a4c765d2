/*
 * Implements the client base. initializeClient stores the derived plug-in's answers and sizes two
 * scratch buffers. hostReset and runPendingReset carry a reset from any host thread to the audio
 * thread through atomics. hostProcess cuts each host block into slices for processBlock. The
 * editor is created on first request and guarded by a one-byte flag that the audio thread takes by
 * compare-and-swap, so the destructor must win that flag before it destroys the editor.
 */
#include "framework/core/client.h"

#include <algorithm>
#include <thread>

namespace framework {

Client::Client() = default;

Client::~Client() {
    // The derived client's own fields are gone already. The editor goes first (its widgets
    // leave their parameters' listener lists), then the preset bank, then the parameters.
    if (editor_) {
        while (!tryTakeEditorFlag()) std::this_thread::yield();
        editor_.reset();  // the flag stays 0
    }
    presetBank_.reset();
    // Resetting each pointer first fixes the destruction order to list order, whatever order
    // clear() would use.
    for (auto& parameter : parameters_) parameter.reset();
    parameters_.clear();
}

void Client::initializeClient() {
    identity_ = makePluginIdentity();
    layouts_ = makeChannelLayouts();
    parameters_ = makeParameterList();
    for (auto& parameter : parameters_) parameter->adoptBy(*this);
    presetBank_ = std::make_unique<client::PresetBank>(*this, makePresetList());
    // An answer of 0 or below becomes 1, so each slice advances by at least one frame and neither
    // scratch buffer is empty.
    maxFrames_ = std::max(1, maxFramesPerCall());
    // Each buffer holds maxFrames_ frames, enough for any slice, because no slice is longer than
    // maxFrames_.
    silentInput_.assign(static_cast<size_t>(maxFrames_), 0.0f);
    discardedOutput_.assign(static_cast<size_t>(maxFrames_), 0.0f);
    largestInputs_ = 0;
    largestOutputs_ = 0;
    // The two maxima are taken independently. Layouts {1,2} and {2,1} give 2 inputs and 2 outputs,
    // a pair no single layout has.
    for (const ChannelLayout& layout : layouts_) {
        largestInputs_ = std::max(largestInputs_, layout.numInputs);
        largestOutputs_ = std::max(largestOutputs_, layout.numOutputs);
    }
}

client::Parameter* Client::parameterAt(int32_t index) const noexcept {
    if (index < 0 || index >= parameterCount()) return nullptr;
    return parameters_[static_cast<size_t>(index)].get();
}

bool Client::isLayoutSupported(int32_t numInputs, int32_t numOutputs) const noexcept {
    return std::any_of(layouts_.begin(), layouts_.end(), [&](const ChannelLayout& layout) {
        return layout.numInputs == numInputs && layout.numOutputs == numOutputs;
    });
}

void Client::applyHostParameter(int32_t index, double normalizedValue) {
    if (client::Parameter* parameter = parameterAt(index)) parameter->applyFromHost(normalizedValue);
}

bool Client::hostReset(double sampleRate, int32_t maxFrames, int32_t numInputs, int32_t numOutputs) {
    const bool usable = isUsableSampleRate(sampleRate);
    // A refused rate leaves the previous pending rate in place, while the other three values are
    // still stored. So hostReset(0, ...) before any usable rate returns false, and the reset runs
    // at 44100.
    if (usable) pendingSampleRate_.store(sampleRate, std::memory_order_relaxed);
    pendingMaxFrames_.store(maxFrames, std::memory_order_relaxed);
    pendingInputs_.store(numInputs, std::memory_order_relaxed);
    pendingOutputs_.store(numOutputs, std::memory_order_relaxed);
    // This release store pairs with the acquire exchange in runPendingReset, so the audio thread
    // sees the relaxed stores above once it sees the flag. Requests made before the next process
    // call merge into one reset.
    resetPending_.store(true, std::memory_order_release);
    return usable;
}

bool Client::runPendingReset() {
    // Clearing the flag claims the request. A hostReset that lands after this point sets the flag
    // again and runs at the following call.
    if (!resetPending_.exchange(false, std::memory_order_acq_rel)) return false;
    const int32_t maxFrames =
        std::clamp(pendingMaxFrames_.load(std::memory_order_relaxed), 1, kMaxResetBlockSize);
    resetProcessing(pendingSampleRate_.load(std::memory_order_relaxed), maxFrames,
                    pendingInputs_.load(std::memory_order_relaxed),
                    pendingOutputs_.load(std::memory_order_relaxed));
    return true;
}

void Client::hostProcess(std::span<const float* const> inputs, std::span<float* const> outputs,
                         int32_t frames, const TransportInfo& transport) {
    runPendingReset();
    if (frames <= 0) return;
    slice(inputs, outputs, frames, transport);
}

void Client::slice(std::span<const float* const> inputs, std::span<float* const> outputs, int32_t frames,
                   const TransportInfo& transport) {
    // Stack arrays of fixed size keep slicing free of allocation; channels past the limit are
    // dropped.
    const size_t numIn = std::min(inputs.size(), static_cast<size_t>(kMaxHostChannels));
    const size_t numOut = std::min(outputs.size(), static_cast<size_t>(kMaxHostChannels));
    std::array<const float*, kMaxHostChannels> in{};
    std::array<float*, kMaxHostChannels> out{};
    TransportInfo sliceTransport = transport;

    for (int32_t done = 0; done < frames;) {
        // With 600 frames and maxFrames_ 256, the slices are 256, 256 and 88 frames, at
        // timeInSamples t, t+256 and t+512.
        const int32_t count = std::min(maxFrames_, frames - done);
        // Every missing input shares one silent buffer, and every missing output shares one
        // discard buffer.
        for (size_t c = 0; c < numIn; ++c) in[c] = inputs[c] ? inputs[c] + done : silentInput_.data();
        for (size_t c = 0; c < numOut; ++c) out[c] = outputs[c] ? outputs[c] + done : discardedOutput_.data();
        sliceTransport.timeInSamples = transport.timeInSamples + done;
        processBlock(std::span<const float* const>(in.data(), numIn),
                     std::span<float* const>(out.data(), numOut), count, sliceTransport);
        done += count;
    }
}

IGraphics* Client::editor() {
    if (editor_) return editor_.get();
    if (!identity_.hasEditor) return nullptr;
    IGraphics* created = createEditor();
    if (created == nullptr) return nullptr;
    editor_.reset(created);
    // Until this exchange the flag is 0, so every take on the audio thread fails and never sees a
    // half-stored editor.
    editorFlag_.exchange(1);  // only now may the audio thread reach the editor
    return created;
}

bool Client::tryTakeEditorFlag() noexcept {
    uint8_t expected = 1;
    // Fails at once when the flag is 0, whether another holder has it or no editor exists yet.
    return editorFlag_.compare_exchange_strong(expected, 0, std::memory_order_seq_cst);
}

void Client::giveBackEditorFlag() noexcept { editorFlag_.exchange(1); }

}  // namespace framework
