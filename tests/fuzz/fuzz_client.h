#pragma once
// One client described as the plug-in describes itself, shared by every input of a fuzz run,
// and the checks every state parser's target makes on it.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "../client/support.h"

namespace fuzzing {

inline testing_support::DescribedClient& sharedClient() {
    static testing_support::DescribedClient client;
    return client;
}

// What a refused state must leave alone: every parameter's normalised value and the preset
// index (the VST 3 target adds the bypass switch).
struct Snapshot {
    explicit Snapshot(const framework::Client& client)
        : values(testing_support::normalizedValues(client)), index(client.presetBank().currentIndex()) {}
    bool operator==(const Snapshot&) const = default;
    std::vector<double> values;
    int32_t index;
};

// After an accepted state: every value is a normalised value, every continuous parameter holds
// a plain value within its bounds, and saving and loading again changes nothing.
inline void requireSaneAndStable(testing_support::DescribedClient& client) {
    for (const auto& p : client.parameters()) {
        const double n = p->normalizedValue();
        if (!(n >= 0.0 && n <= 1.0)) std::abort();
        if (const auto* f = dynamic_cast<const client::FloatParameter*>(p.get())) {
            const double v = f->value();
            const double slack = 1e-9 * std::max(std::abs(f->minValue()), std::abs(f->maxValue()));
            if (!(v >= f->minValue() - slack && v <= f->maxValue() + slack)) std::abort();
        }
    }
    const std::vector<uint8_t> saved = client.chunk();
    client.presetBank().restoreStateChunk(saved.data(), saved.size());
    if (client.chunk() != saved) std::abort();
}

}  // namespace fuzzing
