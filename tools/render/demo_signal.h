// The built-in demo: about ten seconds of stereo at 48 kHz that keeps all four bands busy
// (kick, bass line, mid-range chord, bright hats).
#pragma once

#include <vector>

namespace render {

struct Audio {
    double sampleRate = 48000;
    std::vector<std::vector<float>> channels;  // planar, equal lengths
    int frames() const { return channels.empty() ? 0 : static_cast<int>(channels[0].size()); }
};

Audio makeDemoSignal();

}  // namespace render
