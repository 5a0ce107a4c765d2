// The band levels that processing hands to the editor's band display after every call.
#pragma once

namespace plugin {

// Current envelopes of the four band meters, low, low-mid, high-mid, high: linear amplitude,
// 0 for silence, 1 for full scale.
struct BandLevels {
    float level[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Receives the levels on the audio thread, while processing holds the client's editor flag.
// The receiver copies what it needs and keeps no reference.
class IBandLevelSink {
public:
    virtual void setInputLevels(const BandLevels& levels) = 0;
    virtual void setOutputLevels(const BandLevels& levels) = 0;

protected:
    ~IBandLevelSink() = default;
};

}  // namespace plugin
