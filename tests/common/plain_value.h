#pragma once
// Setting a parameter by its plain value, as a host does after converting it; for the tests and
// the benchmarks.

#include <cstdint>

#include "client/float_parameter.h"
#include "framework/core/client.h"

namespace testing_support {

// Continuous parameters take their plain value (dB, ms, Hz...); switches and whole numbers the
// normalised one (switches: 0 or 1).
inline void setPlain(framework::Client& client, int32_t index, double plain) {
    client::Parameter& p = *client.parameterAt(index);
    if (auto* f = dynamic_cast<client::FloatParameter*>(&p))
        p.applyFromHost(f->valueToNormalized(plain));
    else
        p.applyFromHost(plain);
}

}  // namespace testing_support
