// Native reference for the Windows test host: runs the processing scenario through the plug-in
// client the way every host of ours does (the framework's block slicing), and writes the
// interleaved stereo float output to the file given as the only argument.
#include <cstdio>
#include <span>
#include <vector>

#include "plugin/vorlane.h"
#include "scenario.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vst3-reference OUT.f32\n");
        return 2;
    }
    using namespace vst3scenario;
    std::vector<float> left, right;
    makeSignal(left, right);
    plugin::Vorlane client;
    client.hostReset(kSampleRate, kMaxBlock, 2, 2);
    framework::TransportInfo transport;
    int32_t pos = 0;
    for (int32_t block = 0; pos < kFrames; ++block) {
        const int32_t n = std::min(kBlockSizes[block % std::size(kBlockSizes)], kFrames - pos);
        for (const Change& c : kChanges) {
            if (c.block == block) client.applyHostParameter(c.param, c.normalized);
        }
        const float* in[2] = {left.data() + pos, right.data() + pos};
        float* out[2] = {left.data() + pos, right.data() + pos};
        client.hostProcess(std::span<const float* const>(in, 2), std::span<float* const>(out, 2), n,
                           transport);
        transport.timeInSamples += n;
        pos += n;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    for (int32_t i = 0; i < kFrames; ++i) {
        const float frame[2] = {left[i], right[i]};
        std::fwrite(frame, sizeof(float), 2, f);
    }
    std::fclose(f);
    return 0;
}
