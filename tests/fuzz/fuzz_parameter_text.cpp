// Every parameter's parser on arbitrary text, handed over without a terminator: it must read
// only the given characters and leave NaN or a value in the output.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "client/discrete_parameters.h"
#include "fuzz_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static client::IntegerParameter integer(0, "I", "", -10, 10, 0);
    static client::EnumParameter choice(0, "E", "", {"Off", "Low", "High"}, 0);
    // An exactly sized copy so that any read past the text is an over-read.
    auto text = std::make_unique<char[]>(size == 0 ? 1 : size);
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(data[i]);
    const std::string_view view(text.get(), size);

    auto& client = fuzzing::sharedClient();
    const client::Parameter* extra[] = {&integer, &choice};
    auto check = [&](const client::Parameter& p) {
        double out = 0.0;
        const bool ok = p.parseNormalized(view, out);
        if (!ok && !std::isnan(out)) std::abort();
        char buffer[16];
        if (ok) p.textForNormalized(out, buffer, sizeof buffer);
    };
    for (const auto& p : client.parameters()) check(*p);
    for (const client::Parameter* p : extra) check(*p);
    return 0;
}
