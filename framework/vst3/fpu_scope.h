// The floating-point scope the adapter puts around the factory call, instance creation, the
// latency query, the processing set-up and the process call.
#pragma once

#include "framework/core/fp_guard.h"

namespace framework::vst3 {
using FpuScope = framework::FloatingPointGuard;
}
