// The cheaper decibel conversions against the plain double-precision expressions of this
// platform's math library, bit for bit, over sweeps of every range processing can reach (and
// beyond), with the floating-point environment of the host adapters and without it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/fp_guard.h"
#include "plugin/exact_math.h"

namespace {

// The plain expressions in double precision, then rounded to float as processing did.
double plainDecibelsDouble(double v) { return 20.0 * std::log10(v); }
double plainFactorDouble(float g) { return std::pow(10.0, static_cast<double>(g) / 20.0); }
double plainPowerDouble(float e) { return std::pow(10.0, static_cast<double>(e)); }
float plainDecibels(double v) { return static_cast<float>(plainDecibelsDouble(v)); }
float plainFactor(float g) { return static_cast<float>(plainFactorDouble(g)); }
float plainPower(float e) { return static_cast<float>(plainPowerDouble(e)); }

bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Floats between two bit patterns (inclusive, same sign), every stride-th one, ending on `last`.
template <typename Check>
void forFloats(uint32_t first, uint32_t last, uint32_t stride, Check check) {
    for (uint64_t bits = first; bits < last; bits += stride)
        check(std::bit_cast<float>(static_cast<uint32_t>(bits)));
    check(std::bit_cast<float>(last));
}

uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The inputs that are no sweep: zeros, infinities, not a number, the smallest and largest
// floats, exact powers of ten and their neighbours.
std::vector<float> specialFloats() {
    std::vector<float> v = {0.0f,
                            -0.0f,
                            kInf,
                            -kInf,
                            kNaN,
                            -kNaN,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max()};
    for (float p : {1.0f, 10.0f, 100.0f, 0.1f, 0.01f, 0.5f, 2.0f, 20.0f, -20.0f, -40.0f, -6.0f}) {
        for (float f : {p, std::nextafter(p, kInf), std::nextafter(p, -kInf)}) {
            v.push_back(f);
            v.push_back(-f);
        }
    }
    return v;
}

struct Environment {
    const char* name;
    bool hostGuard;  // flush to zero, denormals are zero, as processing runs
};

class ExactMath : public ::testing::TestWithParam<Environment> {
protected:
    void SetUp() override {
        if (GetParam().hostGuard) guard_.emplace();
    }
    void TearDown() override { guard_.reset(); }

    // Counts mismatches and keeps the first few for the message.
    template <typename Fast, typename Plain, typename In>
    void compare(Fast fast, Plain plain, In in, const char* what) {
        const float a = fast(in);
        const float b = plain(in);
        ++compared_;
        if (sameBits(a, b)) return;
        if (++mismatches_ <= 5)
            ADD_FAILURE() << what << "(" << std::hexfloat << static_cast<double>(in) << ") gives " << a
                          << ", the plain expression " << b;
    }

    std::optional<framework::FloatingPointGuard> guard_;
    uint64_t compared_ = 0;
    uint64_t mismatches_ = 0;
};

TEST_P(ExactMath, DecibelsOfEveryEnvelopeRange) {
    auto check = [&](float f) {
        // Unlinked: the envelope itself; linked: half the pair's sum.
        compare(plugin::exact::decibelsOf, plainDecibels, static_cast<double>(f), "decibelsOf");
        compare(plugin::exact::decibelsOf, plainDecibels, static_cast<double>(f) * 0.5, "decibelsOf");
    };
    // Zero and the denormals up to 16 (far above any envelope), then every float within 2^21
    // steps of 1 (levels near 0 dB, where results are smallest).
    forFloats(0, bitsOf(16.0f), 139, check);
    forFloats(bitsOf(1.0f) - (1u << 21), bitsOf(1.0f) + (1u << 21), 1, check);
    for (float f : specialFloats()) check(f);
    EXPECT_EQ(mismatches_, 0u) << "of " << compared_;
}

TEST_P(ExactMath, FactorOfEveryGainInDecibels) {
    auto check = [&](float g) {
        compare(plugin::exact::factorOfDecibels, plainFactor, g, "factorOfDecibels");
    };
    // Gains from -0 to -200 dB, a coarser sweep on to -2000 dB (results underflowing to 0) and
    // positive gains up to 800 dB (overflowing to infinity).
    forFloats(bitsOf(-0.0f), bitsOf(-200.0f), 131, check);
    forFloats(bitsOf(-200.0f), bitsOf(-2000.0f), 4099, check);
    forFloats(bitsOf(0.0f), bitsOf(800.0f), 521, check);
    // Every float near 0 dB, where the factors are 1 or just below.
    forFloats(bitsOf(-0.0f), bitsOf(-0.0f) + (1u << 20), 1, check);
    forFloats(bitsOf(-1e-3f) - (1u << 20), bitsOf(-1e-3f) + (1u << 20), 1, check);
    for (float f : specialFloats()) check(f);
    EXPECT_EQ(mismatches_, 0u) << "of " << compared_;
}

TEST_P(ExactMath, PowerOfTenOfEveryAutoGainExponent) {
    auto check = [&](float e) { compare(plugin::exact::powerOfTen, plainPower, e, "powerOfTen"); };
    // Exponents (a difference of detector envelopes over 20) of either sign up to 10, coarser
    // up to 100 (beyond the float range of the results).
    for (float sign : {1.0f, -1.0f}) {
        forFloats(bitsOf(0.0f * sign), bitsOf(10.0f * sign), 257, check);
        forFloats(bitsOf(10.0f * sign), bitsOf(100.0f * sign), 2053, check);
    }
    for (float f : specialFloats()) check(f);
    EXPECT_EQ(mismatches_, 0u) << "of " << compared_;
}

// The double estimates themselves lie within 2^-40 (relative) of the plain double expressions
// wherever the float result is finite and not zero: sixteen times closer than the guard band
// needs, so an error in a constant or the polynomial shows here long before it could change a
// float.
TEST(ExactMathEstimates, WithinTwoToTheMinusFortyOfThePlainDoubles) {
    struct Case {
        const char* what;
        double (*estimate)(float);
        double (*plain)(float);
        float first, last;
        uint32_t stride;
    };
    using plugin::exact::detail::decibelsEstimate;
    using plugin::exact::detail::factorEstimate;
    using plugin::exact::detail::powerOfTenEstimate;
    const float tiny = std::numeric_limits<float>::denorm_min();
    const Case cases[] = {
        {"decibels of envelopes", [](float v) { return decibelsEstimate(v); },
         [](float v) { return plainDecibelsDouble(v); }, tiny, 16.0f, 997},
        {"decibels of half sums", [](float v) { return decibelsEstimate(v * 0.5); },
         [](float v) { return plainDecibelsDouble(v * 0.5); }, tiny, 16.0f, 1009},
        {"factors of gains", factorEstimate, plainFactorDouble, -0.0f, -2000.0f, 499},
        {"factors of positive gains", factorEstimate, plainFactorDouble, 0.0f, 700.0f, 499},
        {"powers of ten", powerOfTenEstimate, plainPowerDouble, -0.0f, -100.0f, 503},
        {"positive powers of ten", powerOfTenEstimate, plainPowerDouble, 0.0f, 100.0f, 503},
    };
    const double smallestFloat = std::numeric_limits<float>::denorm_min();
    const double largestFloat = std::numeric_limits<float>::max();
    for (const Case& c : cases) {
        double worst = 0.0;
        float worstInput = 0.0f;
        forFloats(bitsOf(c.first), bitsOf(c.last), c.stride, [&](float in) {
            const double plain = c.plain(in);
            if (!(std::fabs(plain) >= smallestFloat / 2 && std::fabs(plain) <= largestFloat))
                return;  // a float result of zero or infinity: no relative bound is claimed
            const double error = std::fabs(c.estimate(in) - plain) / std::fabs(plain);
            if (!(error <= worst)) {
                worst = error;
                worstInput = in;
            }
        });
        EXPECT_LE(worst, 0x1p-40) << c.what << ", worst at " << std::hexfloat << worstInput;
    }
}

// The guard band itself: an estimate within 2^-36 of a rounding boundary between two floats
// must fall back to the plain expression (whose value may lie on the other side), one clearly
// farther away may not. Sweeps seldom come that close to a boundary, so these are built.
TEST(ExactMathGuardBand, EstimatesNearARoundingBoundaryFallBack) {
    struct Boundary {
        const char* what;
        float below;  // the float just below the boundary
    };
    const Boundary boundaries[] = {
        {"just above 1 (levels near 0 dB)", 1.0f},
        {"a level of -30 dB", -30.0f},
        {"a factor of -200 dB", 1e-10f},
        {"a denormal float", std::numeric_limits<float>::denorm_min() * 5},
        {"near the largest float", std::nextafter(std::numeric_limits<float>::max(), 0.0f)},
    };
    for (const Boundary& b : boundaries) {
        SCOPED_TRACE(b.what);
        const double lower = b.below;
        const double upper = std::nextafter(b.below, kInf);
        const double boundary = (lower + upper) / 2;  // exact in double
        const double scale = std::fabs(boundary);
        float out = 0.0f;
        for (double offset : {0.0, 0x1p-40, -0x1p-40, 0x1p-37, -0x1p-37})
            EXPECT_FALSE(plugin::exact::detail::roundsSafely(boundary + offset * scale, out))
                << std::hexfloat << offset;
        for (double offset : {0x1p-34, -0x1p-34}) {
            EXPECT_TRUE(plugin::exact::detail::roundsSafely(boundary + offset * scale, out))
                << std::hexfloat << offset;
            EXPECT_EQ(out, static_cast<float>(boundary + offset * scale));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Environments, ExactMath,
                         ::testing::Values(Environment{"Default", false}, Environment{"HostGuard", true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

// The lane-wise functions: four inputs at a time, each input passing through every lane in turn,
// against the plain expressions; lanes the caller skips are never compared.
namespace {

using plugin::exact::lanes::decibelsOfHalves;
using plugin::exact::lanes::factorsOfDecibels;
using plugin::exact::lanes::powersOfTen;

float plainDecibelsOfHalf(float s) { return plainDecibels(static_cast<double>(s) * 0.5); }

struct LaneFunction {
    const char* name;
    __m128 (*lanes)(__m128, __m128);
    float (*plain)(float);
};

const LaneFunction kDecibels{"decibelsOfHalves", decibelsOfHalves, plainDecibelsOfHalf};
const LaneFunction kFactors{"factorsOfDecibels", factorsOfDecibels, plainFactor};
const LaneFunction kPowers{"powersOfTen", powersOfTen, plainPower};

class ExactLanes : public ::testing::TestWithParam<Environment> {
protected:
    void SetUp() override {
        if (GetParam().hostGuard) guard_.emplace();
    }

    // Each value in each of the four lanes, its neighbours in the others; with `skipLane` set,
    // that lane is skipped (and its value ignored).
    void check(const LaneFunction& f, const std::vector<float>& values, int skipLane = -1) {
        for (size_t i = 0; i < values.size(); ++i) {
            for (int lane = 0; lane < 4; ++lane) {
                alignas(16) float in[4], out[4];
                alignas(16) int32_t skip[4] = {0, 0, 0, 0};
                for (int l = 0; l < 4; ++l)
                    in[l] = values[(i + values.size() + static_cast<size_t>(l - lane)) % values.size()];
                if (skipLane >= 0) skip[skipLane] = -1;
                _mm_store_ps(
                    out, f.lanes(_mm_load_ps(in),
                                 _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(skip)))));
                for (int l = 0; l < 4; ++l) {
                    if (l == skipLane) continue;
                    ++compared_;
                    const float want = f.plain(in[l]);
                    if (!sameBits(out[l], want) && ++mismatches_ <= 5)
                        ADD_FAILURE() << f.name << " lane " << l << " (" << std::hexfloat << in[l]
                                      << ") gives " << out[l] << ", the plain expression " << want;
                }
            }
        }
    }

    std::optional<framework::FloatingPointGuard> guard_;
    uint64_t compared_ = 0;
    uint64_t mismatches_ = 0;
};

std::vector<float> floatsBetween(float first, float last, uint32_t stride) {
    std::vector<float> v;
    forFloats(bitsOf(first), bitsOf(last), stride, [&](float f) { v.push_back(f); });
    return v;
}

std::vector<float> withSpecials(std::vector<float> v) {
    for (float f : specialFloats()) v.push_back(f);
    return v;
}

TEST_P(ExactLanes, DecibelsOfHalfSums) {
    check(kDecibels, withSpecials(floatsBetween(0.0f, 32.0f, 4111)));
    check(kDecibels, floatsBetween(1.5f, 2.5f, 97));  // halves near 1: levels near 0 dB
    check(kDecibels, floatsBetween(1e-3f, 2e-3f, 1013), 2);
    EXPECT_EQ(mismatches_, 0u) << "of " << compared_;
}

TEST_P(ExactLanes, FactorsOfGains) {
    check(kFactors, withSpecials(floatsBetween(-0.0f, -2000.0f, 4099)));
    check(kFactors, floatsBetween(0.0f, 800.0f, 8191));
    check(kFactors, floatsBetween(-1e-3f, -2e-3f, 211), 1);
    EXPECT_EQ(mismatches_, 0u) << "of " << compared_;
}

TEST_P(ExactLanes, PowersOfTen) {
    check(kPowers, withSpecials(floatsBetween(-0.0f, -100.0f, 4099)));
    check(kPowers, floatsBetween(0.0f, 100.0f, 4099), 3);
    EXPECT_EQ(mismatches_, 0u) << "of " << compared_;
}

// Inputs whose plain result lies within the guard band of a rounding boundary, found by sweeping:
// every lane must take them to the scalar function and give the plain expression's bits.
TEST_P(ExactLanes, ValuesAtRoundingBoundariesFallBackInEveryLane) {
    struct Sweep {
        const LaneFunction& f;
        double (*estimate)(float);
        float first;  // then the next 2^19 floats away from zero
    };
    using namespace plugin::exact::detail;
    auto decibels = [](float s) { return decibelsEstimate(static_cast<double>(s) * 0.5); };
    const Sweep sweeps[] = {
        {kDecibels, decibels, 2.0f},   // levels just above 0 dB
        {kDecibels, decibels, 1.9f},   // just below
        {kDecibels, decibels, 0.06f},  // near -30 dB
        {kFactors, factorEstimate, -0.5f},     {kFactors, factorEstimate, -6.0f},
        {kPowers, powerOfTenEstimate, -1e-3f}, {kPowers, powerOfTenEstimate, 1e-3f},
    };
    for (const Sweep& s : sweeps) {
        std::vector<float> nearBoundaries;
        forFloats(bitsOf(s.first), bitsOf(s.first) + (1u << 19), 1, [&](float in) {
            float out;
            if (!roundsSafely(s.estimate(in), out)) nearBoundaries.push_back(in);
        });
        ASSERT_GE(nearBoundaries.size(), 20u)
            << s.f.name << " from " << s.first << ": too few values near a boundary";
        check(s.f, nearBoundaries);
    }
    EXPECT_EQ(mismatches_, 0u) << "of " << compared_;
}

INSTANTIATE_TEST_SUITE_P(Environments, ExactLanes,
                         ::testing::Values(Environment{"Default", false}, Environment{"HostGuard", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// Each lane's estimate has the bits of the scalar estimate: the lanes perform the same
// operations, so a difference shows a lane computing something else.
TEST(ExactLanesEstimates, PairsHaveTheScalarBits) {
    namespace lanes = plugin::exact::lanes::detail;
    namespace scalar = plugin::exact::detail;
    uint64_t mismatches = 0;
    auto compare = [&](const char* what, double a, double b, double expectA, double expectB) {
        alignas(16) double got[2];
        if (what[0] == 'l')
            _mm_store_pd(got, lanes::logarithm(_mm_setr_pd(a, b)));
        else
            _mm_store_pd(got, lanes::exponential(_mm_setr_pd(a, b)));
        if ((std::bit_cast<uint64_t>(got[0]) != std::bit_cast<uint64_t>(expectA) ||
             std::bit_cast<uint64_t>(got[1]) != std::bit_cast<uint64_t>(expectB)) &&
            ++mismatches <= 5)
            ADD_FAILURE() << what << std::hexfloat << " of " << a << ", " << b << " gives " << got[0] << ", "
                          << got[1] << " instead of " << expectA << ", " << expectB;
    };
    // Logarithms of doubles from the smallest normal to the largest, densely near 1.
    std::vector<double> logs;
    for (double v = 0x1p-1022; v < 0x1p1023; v *= 1.0137) logs.push_back(v);
    for (int i = -100000; i <= 100000; ++i) logs.push_back(1.0 + i * 0x1p-24);
    logs.push_back(std::numeric_limits<double>::max());
    for (size_t i = 0; i + 1 < logs.size(); ++i)
        compare("logarithm", logs[i], logs[i + 1], scalar::logarithm(logs[i]),
                scalar::logarithm(logs[i + 1]));
    for (double x = -699.9; x < 700; x += 0.0137)
        compare("exponential", x, -x * 0.5, scalar::exponential(x), scalar::exponential(-x * 0.5));
    EXPECT_EQ(mismatches, 0u);
}

// The logarithm alone is far more accurate than the guard band needs: within 2^-46 of the
// library's log everywhere, near 1 included, where the result is small.
TEST(ExactLanesEstimates, LogarithmWithinTwoToTheMinusFortySix) {
    double worst = 0.0, worstInput = 0.0;
    auto check = [&](double v) {
        const double plain = std::log(v);
        if (plain == 0.0) {
            EXPECT_EQ(plugin::exact::detail::logarithm(v), 0.0);
            return;
        }
        const double error = std::fabs(plugin::exact::detail::logarithm(v) - plain) / std::fabs(plain);
        if (!(error <= worst)) {
            worst = error;
            worstInput = v;
        }
    };
    for (double v = 0x1p-1022; v < 0x1p1023; v *= 1.00091) check(v);
    for (int i = -2000000; i <= 2000000; ++i) check(1.0 + i * 0x1p-31);
    for (int i = -200000; i <= 200000; ++i) check(1.0 + i * 0x1p-13);
    EXPECT_LE(worst, 0x1p-46) << "worst at " << std::hexfloat << worstInput;
}

}  // namespace
