// One offline render through the Vorlane client, driven the way a host drives it: state and
// parameter changes first, then a deferred reset at the file's rate and host blocks of a chosen
// size through the client base, each under the floating-point guard the host adapters use.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "audio_file.h"
#include "demo_signal.h"
#include "plugin/vorlane.h"

namespace render {

struct RenderSummary {
    std::array<double, 4> peakGainReductionDb{};  // per band, low to high; 0 when never reduced
    double outputPeakDb = 0;                       // -inf for silence
};

class RenderSession {
public:
    RenderSession();
    ~RenderSession();

    plugin::Vorlane& client() { return *client_; }

    // Restores a raw state chunk; a bad chunk throws RenderError with the chunk's own message.
    void loadState(std::string_view bytes);
    std::string saveState() const;
    // A factory preset by exact name (or, failing that, by name ignoring case) or by number.
    void choosePreset(std::string_view nameOrNumber);
    // "NAME=VALUE": the parameter by name, the value by the parameter's own text parsing.
    void setParameter(std::string_view assignment);

    // Processes the whole signal in host blocks of `block` frames (1 or more); mono stays
    // mono, stereo stays stereo. progress(done, total) is called after every block.
    Audio process(const Audio& input, int block,
                  const std::function<void(int, int)>& progress = {});
    RenderSummary summary(const Audio& output) const;

private:
    std::unique_ptr<plugin::Vorlane> client_;
};

} // namespace render
