/*
 * Runs one offline render through a plug-in client. Raw state chunks, presets chosen by name or
 * number, and NAME=VALUE parameter assignments are applied first; start() then resets the client,
 * and processFrames() feeds it host-sized blocks with a transport position that carries over from
 * call to call. OutputLevel gathers the output's peak and non-finite count with SSE. summary()
 * turns each band's compressor peak gain reduction and that level into decibels. start() must come
 * before processFrames(); process() does both for a whole signal.
 */
#include "render_session.h"

#include <emmintrin.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "client/float_parameter.h"
#include "client/state_chunk.h"
#include "framework/core/fp_guard.h"

namespace render {

namespace {

// Narrows the view instead of copying. The cast to unsigned char keeps std::isspace defined for
// bytes above 127.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The size test comes first, so std::equal never reads past the end of b.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Exact match first, then ignoring case; -1 when neither.
template <typename NameAt>
int findByName(int count, std::string_view wanted, NameAt nameAt) {
    // The exact pass runs first, so when two names differ only in case (say "Low" and "low"), the
    // exact one wins.
    for (int i = 0; i < count; ++i)
        if (nameAt(i) == wanted) return i;
    for (int i = 0; i < count; ++i)
        if (equalIgnoringCase(nameAt(i), wanted)) return i;
    return -1;
}

}  // namespace

RenderSession::RenderSession() : client_(std::make_unique<plugin::Vorlane>()) {}
RenderSession::~RenderSession() = default;

// Only StateChunkError is rewrapped as RenderError with a "bad state chunk: " prefix; any other
// exception passes through unchanged.
void RenderSession::loadState(std::string_view bytes) {
    try {
        client_->presetBank().restoreStateChunk(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (const client::StateChunkError& error) {
        throw RenderError(std::string("bad state chunk: ") + error.what());
    }
}

std::string RenderSession::saveState() const {
    const auto chunk = client_->presetBank().writeStateChunk();
    return std::string(reinterpret_cast<const char*>(chunk.data()), static_cast<size_t>(chunk.size()));
}

void RenderSession::choosePreset(std::string_view nameOrNumber) {
    client::PresetBank& bank = client_->presetBank();
    const std::string_view wanted = trim(nameOrNumber);
    int index = -1;
    // A number needs at least one character, all of them digits, after trimming. " 2 " counts as a
    // number, while "-1", "+2" and "3a" go to the name lookup.
    const bool isNumber = !wanted.empty() && std::all_of(wanted.begin(), wanted.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
    if (isNumber) {
        unsigned long long number = 0;
        // from_chars fails with result_out_of_range on a value too large for unsigned long long,
        // which leaves index at -1. The bound is checked before narrowing to int: with 4 presets,
        // "3" is accepted and "4" is refused.
        const auto read = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
        if (read.ec == std::errc() && number < static_cast<unsigned long long>(bank.presetCount()))
            index = static_cast<int>(number);
    } else {
        index = findByName(bank.presetCount(), wanted,
                           [&](int i) { return std::string_view(bank.presetAt(i).name); });
    }
    if (index < 0) {
        std::string known;
        for (int i = 0; i < bank.presetCount(); ++i)
            known += (i ? ", " : "") + std::to_string(i) + " \"" + bank.presetAt(i).name + "\"";
        throw RenderError((isNumber ? "no preset number " + std::string(wanted)
                                    : "unknown preset \"" + std::string(wanted) + "\"") +
                          " (presets: " + known + ")");
    }
    bank.switchToPreset(index);
}

void RenderSession::setParameter(std::string_view assignment) {
    // Only the first '=' splits, so the value may itself contain '='. "Gain = 3" gives name "Gain"
    // and value "3".
    const size_t equals = assignment.find('=');
    if (equals == std::string_view::npos)
        throw RenderError("--set needs NAME=VALUE, got \"" + std::string(assignment) + "\"");
    const std::string_view name = trim(assignment.substr(0, equals));
    const std::string_view value = trim(assignment.substr(equals + 1));
    const int index = findByName(client_->parameterCount(), name,
                                 [&](int i) { return client_->parameterAt(i)->paramName(); });
    if (index < 0) throw RenderError("unknown parameter \"" + std::string(name) + "\"");
    client::Parameter& parameter = *client_->parameterAt(index);
    double normalized = 0;
    // A parse that succeeds but yields NaN or infinity is refused as well.
    if (!parameter.parseNormalized(value, normalized) || !std::isfinite(normalized))
        throw RenderError("cannot read \"" + std::string(value) + "\" as a value of \"" +
                          std::string(parameter.paramName()) + "\"");
    // The parameter's own reading moves a number outside its range to the nearest end; a
    // number typed on the command line is refused instead.
    if (const auto* number = dynamic_cast<const client::FloatParameter*>(&parameter)) {
        const double plain = std::strtod(std::string(value).c_str(), nullptr);
        // The negated form also refuses a NaN read back from the text, because both comparisons
        // with NaN are false.
        if (!(plain >= number->minValue() && plain <= number->maxValue())) {
            char range[96];
            std::snprintf(range, sizeof range, "from %g to %g", number->minValue(), number->maxValue());
            throw RenderError("\"" + std::string(parameter.paramName()) + "\" takes values " + range +
                              (parameter.unitText().empty() ? "" : " " + std::string(parameter.unitText())) +
                              ", got \"" + std::string(value) + "\"");
        }
    }
    // Applied only after every check passes, so a refused assignment leaves the parameter as it
    // was.
    parameter.applyFromHost(normalized);
}

// Records the channel count and block size that processFrames uses, and puts the transport back at
// sample 0. Inputs and outputs get the same channel count.
void RenderSession::start(double sampleRate, int channels, int block) {
    channels_ = channels;
    block_ = block;
    position_ = 0;
    client_->hostReset(sampleRate, block, channels, channels);
}

void RenderSession::processFrames(const float* const* in, float* const* out, int frames) {
    const auto channels = static_cast<size_t>(channels_);
    std::array<const float*, 2> inBlock{};
    std::array<float*, 2> outBlock{};
    framework::TransportInfo transport;
    transport.hostIsPlaying = true;
    // Blocks are cut from the start of this call. For 1000 frames in blocks of 512, the client
    // sees 512 and then 488.
    for (int done = 0; done < frames; done += block_) {
        const int count = std::min(block_, frames - done);
        for (size_t c = 0; c < channels; ++c) {
            inBlock[c] = in[c] + done;
            outBlock[c] = out[c] + done;
        }
        // position_ continues across calls, so the transport time keeps rising when a stream is
        // fed in pieces.
        transport.timeInSamples = position_;
        {
            // The guard's scope covers exactly one processing call.
            const framework::FloatingPointGuard guard;  // as the host adapters run processing
            client_->hostProcess({inBlock.data(), channels}, {outBlock.data(), channels}, count, transport);
        }
        // Advances by the frames actually processed, so a short last block is counted correctly.
        position_ += count;
    }
}

// The output has the input's rate, channel count and length, and starts zero-filled; start()
// resets position_ to 0.
Audio RenderSession::process(const Audio& input, int block) {
    Audio output;
    output.sampleRate = input.sampleRate;
    output.channels.assign(input.channels.size(), std::vector<float>(static_cast<size_t>(input.frames())));
    start(input.sampleRate, static_cast<int>(input.channels.size()), block);
    std::array<const float*, 2> in{};
    std::array<float*, 2> out{};
    for (size_t c = 0; c < input.channels.size(); ++c) {
        in[c] = input.channels[c].data();
        out[c] = output.channels[c].data();
    }
    processFrames(in.data(), out.data(), input.frames());
    return output;
}

void OutputLevel::add(const float* samples, size_t count) {
    // Four at a time: the magnitudes of the finite samples (a non-finite one counts as 0,
    // which never raises the peak) and, per lane, the number of the others. The largest value
    // does not depend on the order of the comparisons.
    const __m128 largestFinite = _mm_set1_ps(std::numeric_limits<float>::max());
    const __m128 sign = _mm_set1_ps(-0.0f);
    // An all-ones mask. XOR with the finite mask gives -1 in each non-finite lane, and subtracting
    // -1 adds one to that lane's count.
    const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
    // Starting from the stored peak lets add() be called repeatedly, once per channel or chunk,
    // and keep the running maximum.
    __m128 largest = _mm_set1_ps(peak);
    int64_t bad = 0;
    size_t i = 0;
    while (i + 4 <= count) {
        // In stretches short enough for the lanes' 32-bit counts.
        const size_t end = i + std::min<size_t>((count - i) / 4 * 4, size_t{1} << 30);
        __m128i nonFinite = _mm_setzero_si128();
        for (; i < end; i += 4) {
            const __m128 magnitude = _mm_andnot_ps(sign, _mm_loadu_ps(samples + i));
            // Infinities are greater than the largest finite float, so they fail this test too.
            const __m128 finite = _mm_cmple_ps(magnitude, largestFinite);  // false for NaN
            largest = _mm_max_ps(largest, _mm_and_ps(finite, magnitude));
            nonFinite = _mm_sub_epi32(nonFinite, _mm_castps_si128(_mm_xor_ps(finite, all)));
        }
        alignas(16) int32_t counts[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(counts), nonFinite);
        // Each stretch's lane counts go into the 64-bit total before the next stretch starts from
        // zero.
        for (const int32_t n : counts) bad += n;
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, largest);
    float top = peak;
    for (const float v : lanes) top = std::max(top, v);
    // Up to three leftover samples are handled one at a time. For count 10, eight go through the
    // vector loop and two through this one.
    for (; i < count; ++i) {
        if (std::isfinite(samples[i]))
            top = std::max(top, std::fabs(samples[i]));
        else
            ++bad;
    }
    peak = top;
    nonFiniteSamples += bad;
}

std::string summaryText(const RenderSummary& s) {
    static const char* const bands[] = {"low", "low-mid", "high-mid", "high"};
    std::string text;
    char line[96];
    for (size_t b = 0; b < 4; ++b) {
        std::snprintf(line, sizeof line, "  peak gain reduction %-8s %6.2f dB\n", bands[b],
                      s.peakGainReductionDb[b]);
        text += line;
    }
    std::snprintf(line, sizeof line, "  output peak              %6.2f dBFS\n", s.outputPeakDb);
    text += line;
    if (s.nonFiniteSamples > 0) {
        std::snprintf(line, sizeof line,
                      "  non-finite samples       %lld (NaN or infinite, not in the peak)\n",
                      static_cast<long long>(s.nonFiniteSamples));
        text += line;
    }
    return text;
}

RenderSummary RenderSession::summary(const OutputLevel& output) const {
    RenderSummary s;
    for (int band = 0; band < 4; ++band) {
        float reduction = 0;
        // Takes the largest reduction over the first two channels at most.
        for (int channel = 0; channel < channels_ && channel < 2; ++channel)
            reduction = std::max(reduction, client_->compressor(band, channel).peakGainReduction());
        s.peakGainReductionDb[static_cast<size_t>(band)] =
            reduction > 0 ? -20.0 * std::log10(1.0 - static_cast<double>(reduction)) : 0.0;
    }
    // A peak of 0 gives log10(0) = -inf, and a peak of 1.0 gives 0 dBFS.
    s.outputPeakDb = 20.0 * std::log10(static_cast<double>(output.peak));
    s.nonFiniteSamples = output.nonFiniteSamples;
    return s;
}

RenderSummary RenderSession::summary(const Audio& output) const {
    OutputLevel level;
    // Every channel feeds one level, so the peak and the count cover all channels together.
    for (const auto& channel : output.channels) level.add(channel.data(), channel.size());
    return summary(level);
}

}  // namespace render
