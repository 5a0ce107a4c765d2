// Single-precision results of double-precision decibel formulas, bit-identical to the plain
// expressions evaluated with this platform's own math library, but usually cheaper.
//
// Each function first evaluates the same double value by a cheaper route (natural logarithm or
// exponential with a constant factor, both without a library call) whose relative error is below
// 2^-40 over every input whose result is a finite non-zero float. The float
// rounding of that estimate is returned only when the whole interval estimate * (1 -/+ 2^-36)
// rounds to one float: then the plain
// expression, which any libm computes to within a few units in the last place of a double
// (far below 2^-37 relative), lies in the same interval and rounds to that same float. In every
// other case (a value close to a rounding boundary, not a number, an overflow to infinity) the
// plain expression itself is evaluated, so the result never depends on the estimate.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace plugin::exact {

namespace detail {

constexpr double kLowerFactor = 1.0 - 0x1p-36;
constexpr double kUpperFactor = 1.0 + 0x1p-36;
// 20 / ln(10) and ln(10) / 20, ln(10), each rounded to double.
constexpr double kDecibelsPerNeper = 8.6858896380650365530225783783321;
constexpr double kNepersPerDecibel = 0.11512925464970228420089957273422;
constexpr double kLn10 = 2.3025850929940456840179914546844;

// 2^(j/64) for j = 0..63, each rounded to the nearest double.
inline constexpr double kTwoToSixtyFourths[64] = {
    0x1.0000000000000p+0, 0x1.02c9a3e778061p+0, 0x1.059b0d3158574p+0, 0x1.0874518759bc8p+0,
    0x1.0b5586cf9890fp+0, 0x1.0e3ec32d3d1a2p+0, 0x1.11301d0125b51p+0, 0x1.1429aaea92de0p+0,
    0x1.172b83c7d517bp+0, 0x1.1a35beb6fcb75p+0, 0x1.1d4873168b9aap+0, 0x1.2063b88628cd6p+0,
    0x1.2387a6e756238p+0, 0x1.26b4565e27cddp+0, 0x1.29e9df51fdee1p+0, 0x1.2d285a6e4030bp+0,
    0x1.306fe0a31b715p+0, 0x1.33c08b26416ffp+0, 0x1.371a7373aa9cbp+0, 0x1.3a7db34e59ff7p+0,
    0x1.3dea64c123422p+0, 0x1.4160a21f72e2ap+0, 0x1.44e086061892dp+0, 0x1.486a2b5c13cd0p+0,
    0x1.4bfdad5362a27p+0, 0x1.4f9b2769d2ca7p+0, 0x1.5342b569d4f82p+0, 0x1.56f4736b527dap+0,
    0x1.5ab07dd485429p+0, 0x1.5e76f15ad2148p+0, 0x1.6247eb03a5585p+0, 0x1.6623882552225p+0,
    0x1.6a09e667f3bcdp+0, 0x1.6dfb23c651a2fp+0, 0x1.71f75e8ec5f74p+0, 0x1.75feb564267c9p+0,
    0x1.7a11473eb0187p+0, 0x1.7e2f336cf4e62p+0, 0x1.82589994cce13p+0, 0x1.868d99b4492edp+0,
    0x1.8ace5422aa0dbp+0, 0x1.8f1ae99157736p+0, 0x1.93737b0cdc5e5p+0, 0x1.97d829fde4e50p+0,
    0x1.9c49182a3f090p+0, 0x1.a0c667b5de565p+0, 0x1.a5503b23e255dp+0, 0x1.a9e6b5579fdbfp+0,
    0x1.ae89f995ad3adp+0, 0x1.b33a2b84f15fbp+0, 0x1.b7f76f2fb5e47p+0, 0x1.bcc1e904bc1d2p+0,
    0x1.c199bdd85529cp+0, 0x1.c67f12e57d14bp+0, 0x1.cb720dcef9069p+0, 0x1.d072d4a07897cp+0,
    0x1.d5818dcfba487p+0, 0x1.da9e603db3285p+0, 0x1.dfc97337b9b5fp+0, 0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0, 0x1.efa1bee615a27p+0, 0x1.f50765b6e4540p+0, 0x1.fa7c1819e90d8p+0,
};

// The natural logarithm's table: z from 0.6875 to 1.375 falls into 128 intervals of equal width
// in the bit pattern (2^-8 below 1, 2^-7 above); each has a point c near its middle, 1/c and
// ln(c), each rounded to double. The two intervals that touch 1 both use c = 1, so that values
// near 1 need no table value at all and keep their small logarithm's relative accuracy.
struct LogEntry {
    double c, inverse, log;
};
inline constexpr uint64_t kLogOffset = 0x3fe6000000000000;  // the bits of 0.6875
inline constexpr LogEntry kLogTable[128] = {
    {0x1.61p-1, 0x1.734f0c541fe8dp+0, -0x1.7cc7f7db46a0ep-2},
    {0x1.63p-1, 0x1.713786d9c7c09p+0, -0x1.76feecb947175p-2},
    {0x1.65p-1, 0x1.6f26016f26017p+0, -0x1.713e33a46a17cp-2},
    {0x1.67p-1, 0x1.6d1a62681c861p+0, -0x1.6b85b4cffa3fdp-2},
    {0x1.69p-1, 0x1.6b1490aa31a3dp+0, -0x1.65d558d4ce00bp-2},
    {0x1.6bp-1, 0x1.691473a88d0cp+0, -0x1.602d08af091ecp-2},
    {0x1.6dp-1, 0x1.6719f3601671ap+0, -0x1.5a8cadbbedfa1p-2},
    {0x1.6fp-1, 0x1.6524f853b4aa3p+0, -0x1.54f431b7be1a9p-2},
    {0x1.71p-1, 0x1.63356b88ac0dep+0, -0x1.4f637ebba981p-2},
    {0x1.73p-1, 0x1.614b36831ae94p+0, -0x1.49da7f3bcc41fp-2},
    {0x1.75p-1, 0x1.5f66434292dfcp+0, -0x1.44591e0539f49p-2},
    {0x1.77p-1, 0x1.5d867c3ece2a5p+0, -0x1.3edf463c1683ep-2},
    {0x1.79p-1, 0x1.5babcc647fa91p+0, -0x1.396ce359bbf54p-2},
    {0x1.7bp-1, 0x1.59d61f123ccaap+0, -0x1.3401e12aecba1p-2},
    {0x1.7dp-1, 0x1.580560158056p+0, -0x1.2e9e2bce12286p-2},
    {0x1.7fp-1, 0x1.56397ba7c52e2p+0, -0x1.2941afb186b7cp-2},
    {0x1.81p-1, 0x1.54725e6bb82fep+0, -0x1.23ec5991eba49p-2},
    {0x1.83p-1, 0x1.52aff56a8054bp+0, -0x1.1e9e1678899f4p-2},
    {0x1.85p-1, 0x1.50f22e111c4c5p+0, -0x1.1956d3b9bc2fap-2},
    {0x1.87p-1, 0x1.4f38f62dd4c9bp+0, -0x1.14167ef367783p-2},
    {0x1.89p-1, 0x1.4d843bedc2c4cp+0, -0x1.0edd060b78081p-2},
    {0x1.8bp-1, 0x1.4bd3edda68fe1p+0, -0x1.09aa572e6c6d4p-2},
    {0x1.8dp-1, 0x1.4a27fad76014ap+0, -0x1.047e60cde83b8p-2},
    {0x1.8fp-1, 0x1.488052201488p+0, -0x1.feb2233ea07cdp-3},
    {0x1.91p-1, 0x1.46dce34596066p+0, -0x1.f474b134df229p-3},
    {0x1.93p-1, 0x1.453d9e2c776cap+0, -0x1.ea4449f04aaf5p-3},
    {0x1.95p-1, 0x1.43a2730abee4dp+0, -0x1.e020cc6235ab5p-3},
    {0x1.97p-1, 0x1.420b5265e5951p+0, -0x1.d60a17f903515p-3},
    {0x1.99p-1, 0x1.40782d10e6566p+0, -0x1.cc000c9db3c52p-3},
    {0x1.9bp-1, 0x1.3ee8f42a5af07p+0, -0x1.c2028ab17f9b4p-3},
    {0x1.9dp-1, 0x1.3d5d991aa75c6p+0, -0x1.b811730b823d2p-3},
    {0x1.9fp-1, 0x1.3bd60d9232955p+0, -0x1.ae2ca6f672bd4p-3},
    {0x1.a1p-1, 0x1.3a524387ac822p+0, -0x1.a454082e6ab05p-3},
    {0x1.a3p-1, 0x1.38d22d366088ep+0, -0x1.9a8778debaa38p-3},
    {0x1.a5p-1, 0x1.3755bd1c945eep+0, -0x1.90c6db9fcbcd9p-3},
    {0x1.a7p-1, 0x1.35dce5f9f2af8p+0, -0x1.871213750e994p-3},
    {0x1.a9p-1, 0x1.34679ace01346p+0, -0x1.7d6903caf5adp-3},
    {0x1.abp-1, 0x1.32f5ced6a1dfap+0, -0x1.73cb9074fd14dp-3},
    {0x1.adp-1, 0x1.3187758e9ebb6p+0, -0x1.6a399dabbd383p-3},
    {0x1.afp-1, 0x1.301c82ac4026p+0, -0x1.60b3100b09476p-3},
    {0x1.b1p-1, 0x1.2eb4ea1fed14bp+0, -0x1.5737cc9018cddp-3},
    {0x1.b3p-1, 0x1.2d50a012d50ap+0, -0x1.4dc7b897bc1c8p-3},
    {0x1.b5p-1, 0x1.2bef98e5a3711p+0, -0x1.4462b9dc9b3dcp-3},
    {0x1.b7p-1, 0x1.2a91c92f3c105p+0, -0x1.3b08b6757f2a9p-3},
    {0x1.b9p-1, 0x1.293725bb804a5p+0, -0x1.31b994d3a4f85p-3},
    {0x1.bbp-1, 0x1.27dfa38a1ce4dp+0, -0x1.28753bc11aba5p-3},
    {0x1.bdp-1, 0x1.268b37cd60127p+0, -0x1.1f3b925f25d41p-3},
    {0x1.bfp-1, 0x1.2539d7e9177b2p+0, -0x1.160c8024b27b1p-3},
    {0x1.c1p-1, 0x1.23eb79717605bp+0, -0x1.0ce7ecdccc28dp-3},
    {0x1.c3p-1, 0x1.22a0122a0122ap+0, -0x1.03cdc0a51ec0dp-3},
    {0x1.c5p-1, 0x1.21579804855e6p+0, -0x1.f57bc7d9005dbp-4},
    {0x1.c7p-1, 0x1.2012012012012p+0, -0x1.e3707ee30487bp-4},
    {0x1.c9p-1, 0x1.1ecf43c7fb84cp+0, -0x1.d179788219364p-4},
    {0x1.cbp-1, 0x1.1d8f5672e4abdp+0, -0x1.bf968769fca11p-4},
    {0x1.cdp-1, 0x1.1c522fc1ce059p+0, -0x1.adc77ee5aea8cp-4},
    {0x1.cfp-1, 0x1.1b17c67f2bae3p+0, -0x1.9c0c32d4d2548p-4},
    {0x1.d1p-1, 0x1.19e0119e0119ep+0, -0x1.8a6477a91dc29p-4},
    {0x1.d3p-1, 0x1.18ab083902bdbp+0, -0x1.78d02263d82d3p-4},
    {0x1.d5p-1, 0x1.1778a191bd684p+0, -0x1.674f089365a7ap-4},
    {0x1.d7p-1, 0x1.1648d50fc3201p+0, -0x1.55e10050e0384p-4},
    {0x1.d9p-1, 0x1.151b9a3fdd5c9p+0, -0x1.4485e03dbdfadp-4},
    {0x1.dbp-1, 0x1.13f0e8d344724p+0, -0x1.333d7f8183f4bp-4},
    {0x1.ddp-1, 0x1.12c8b89edc0acp+0, -0x1.2207b5c78549ep-4},
    {0x1.dfp-1, 0x1.11a3019a74826p+0, -0x1.10e45b3cae831p-4},
    {0x1.e1p-1, 0x1.107fbbe01108p+0, -0x1.ffa6911ab9301p-5},
    {0x1.e3p-1, 0x1.0f5edfab325a2p+0, -0x1.dda8adc67ee4ep-5},
    {0x1.e5p-1, 0x1.0e40655826011p+0, -0x1.bbcebfc68f42p-5},
    {0x1.e7p-1, 0x1.0d24456359e3ap+0, -0x1.9a187b573de7cp-5},
    {0x1.e9p-1, 0x1.0c0a7868b4171p+0, -0x1.788595a3577bap-5},
    {0x1.ebp-1, 0x1.0af2f722eecb5p+0, -0x1.5715c4c03ceefp-5},
    {0x1.edp-1, 0x1.09ddba6af836p+0, -0x1.35c8bfaa1306bp-5},
    {0x1.efp-1, 0x1.08cabb37565e2p+0, -0x1.149e3e4005a8dp-5},
    {0x1.f1p-1, 0x1.07b9f29b8eae2p+0, -0x1.e72bf2813ce51p-6},
    {0x1.f3p-1, 0x1.06ab59c7912fbp+0, -0x1.a55f548c5c43fp-6},
    {0x1.f5p-1, 0x1.059eea0727586p+0, -0x1.63d6178690bd6p-6},
    {0x1.f7p-1, 0x1.04949cc1664c5p+0, -0x1.228fb1fea2e28p-6},
    {0x1.f9p-1, 0x1.038c6b78247fcp+0, -0x1.c317384c75f06p-7},
    {0x1.fbp-1, 0x1.02864fc7729e9p+0, -0x1.41929f96832fp-7},
    {0x1.fdp-1, 0x1.0182436517a37p+0, -0x1.8121214586b54p-8},
    {0x1p+0, 0x1p+0, 0x0p+0},
    {0x1p+0, 0x1p+0, 0x0p+0},
    {0x1.03p+0, 0x1.fa11caa01fa12p-1, 0x1.7dc475f810a77p-7},
    {0x1.05p+0, 0x1.f6310aca0dbb5p-1, 0x1.3cea44346a575p-6},
    {0x1.07p+0, 0x1.f25f644230ab5p-1, 0x1.b9fc027af9198p-6},
    {0x1.09p+0, 0x1.ee9c7f8458e02p-1, 0x1.1b0d98923d98p-5},
    {0x1.0bp+0, 0x1.eae807aba01ebp-1, 0x1.58a5bafc8e4d5p-5},
    {0x1.0dp+0, 0x1.e741aa59750e4p-1, 0x1.95c830ec8e3ebp-5},
    {0x1.0fp+0, 0x1.e3a9179dc1a73p-1, 0x1.d276b8adb0b52p-5},
    {0x1.11p+0, 0x1.e01e01e01e01ep-1, 0x1.075983598e471p-4},
    {0x1.13p+0, 0x1.dca01dca01dcap-1, 0x1.253f62f0a1417p-4},
    {0x1.15p+0, 0x1.d92f2231e7f8ap-1, 0x1.42edcbea646fp-4},
    {0x1.17p+0, 0x1.d5cac807572b2p-1, 0x1.60658a93750c4p-4},
    {0x1.19p+0, 0x1.d272ca3fc5b1ap-1, 0x1.7da766d7b12cdp-4},
    {0x1.1bp+0, 0x1.cf26e5c44bfc6p-1, 0x1.9ab42462033adp-4},
    {0x1.1dp+0, 0x1.cbe6d9601cbe7p-1, 0x1.b78c82bb0eda1p-4},
    {0x1.1fp+0, 0x1.c8b265afb8a42p-1, 0x1.d4313d66cb35dp-4},
    {0x1.21p+0, 0x1.c5894d10d4986p-1, 0x1.f0a30c01162a6p-4},
    {0x1.23p+0, 0x1.c26b5392ea01cp-1, 0x1.0671512ca596ep-3},
    {0x1.25p+0, 0x1.bf583ee868d8bp-1, 0x1.14785846742acp-3},
    {0x1.27p+0, 0x1.bc4fd65883e7bp-1, 0x1.2266f190a5acbp-3},
    {0x1.29p+0, 0x1.b951e2b18ff23p-1, 0x1.303d718e47fd3p-3},
    {0x1.2bp+0, 0x1.b65e2e3beee05p-1, 0x1.3dfc2b0ecc62ap-3},
    {0x1.2dp+0, 0x1.b37484ad806cep-1, 0x1.4ba36f39a55e5p-3},
    {0x1.2fp+0, 0x1.b094b31d922a4p-1, 0x1.59338d9982086p-3},
    {0x1.31p+0, 0x1.adbe87f94905ep-1, 0x1.66acd4272ad51p-3},
    {0x1.33p+0, 0x1.aaf1d2f87ebfdp-1, 0x1.740f8f54037a5p-3},
    {0x1.35p+0, 0x1.a82e65130e159p-1, 0x1.815c0a14357ebp-3},
    {0x1.37p+0, 0x1.a574107688a4ap-1, 0x1.8e928de886d41p-3},
    {0x1.39p+0, 0x1.a2c2a87c51cap-1, 0x1.9bb362e7dfb83p-3},
    {0x1.3bp+0, 0x1.a01a01a01a01ap-1, 0x1.a8becfc882f19p-3},
    {0x1.3dp+0, 0x1.9d79f176b682dp-1, 0x1.b5b519e8fb5a4p-3},
    {0x1.3fp+0, 0x1.9ae24ea5510dap-1, 0x1.c2968558c18c1p-3},
    {0x1.41p+0, 0x1.9852f0d8ec0ffp-1, 0x1.cf6354e09c5dcp-3},
    {0x1.43p+0, 0x1.95cbb0be377aep-1, 0x1.dc1bca0abec7dp-3},
    {0x1.45p+0, 0x1.934c67f9b2ce6p-1, 0x1.e8c0252aa5a6p-3},
    {0x1.47p+0, 0x1.90d4f120190d5p-1, 0x1.f550a564b7b37p-3},
    {0x1.49p+0, 0x1.8e6527af1373fp-1, 0x1.00e6c45ad501dp-2},
    {0x1.4bp+0, 0x1.8bfce8062ff3ap-1, 0x1.071b85fcd590dp-2},
    {0x1.4dp+0, 0x1.899c0f601899cp-1, 0x1.0d46b579ab74bp-2},
    {0x1.4fp+0, 0x1.87427bcc092b9p-1, 0x1.136870293a8bp-2},
    {0x1.51p+0, 0x1.84f00c2780614p-1, 0x1.1980d2dd4236fp-2},
    {0x1.53p+0, 0x1.82a4a0182a4ap-1, 0x1.1f8ff9e48a2f3p-2},
    {0x1.55p+0, 0x1.8060180601806p-1, 0x1.2596010df763ap-2},
    {0x1.57p+0, 0x1.7e225515a4f1dp-1, 0x1.2b9303ab89d25p-2},
    {0x1.59p+0, 0x1.7beb3922e017cp-1, 0x1.31871c9544185p-2},
    {0x1.5bp+0, 0x1.79baa6bb6398bp-1, 0x1.3772662bfd85bp-2},
    {0x1.5dp+0, 0x1.77908119ac60dp-1, 0x1.3d54fa5c1f71p-2},
    {0x1.5fp+0, 0x1.756cac201756dp-1, 0x1.432ef2a04e814p-2},
};
constexpr double kLn2 = 0x1.62e42fefa39efp-1;

// exp(x) within 2^-48 (relative) for |x| < 700, without a library call; other x (not a number,
// infinities, results outside the normal doubles) take std::exp. x = (64 k + j) ln2/64 + r with
// |r| <= ln2/128 in round-to-nearest (ln2/64 in any other mode): exp(x) = 2^k 2^(j/64) exp(r),
// exp(r) by its Taylor polynomial of degree 5 (remainder below 2^-48 even for |r| = ln2/64).
// ln2/64 is split into a 28-bit head, exact times any |n| < 2^25, and a tail.
inline double exponential(double x) {
    if (!(std::fabs(x) < 700.0)) return std::exp(x);
    constexpr double kShift = 0x1.8p52;  // adding it rounds to an integer in the low bits
    constexpr double kSixtyFourOverLn2 = 0x1.71547652b82fep+6;
    constexpr double kLn2Head = 0x1.62e42fe000000p-7;
    constexpr double kLn2Tail = 0x1.f473de6af278fp-36;
    const double shifted = x * kSixtyFourOverLn2 + kShift;
    const int64_t n = std::bit_cast<int64_t>(shifted) - std::bit_cast<int64_t>(kShift);
    const double nd = shifted - kShift;
    const double r = (x - nd * kLn2Head) - nd * kLn2Tail;
    const double p = 1.0 + (r + (r * r) * (0.5 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120)))));
    const int64_t k = n >> 6;
    const double scale = std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52);
    return (kTwoToSixtyFourths[n & 63] * p) * scale;
}

// log(v) for a normal, finite, positive double v, within 2^-46 (relative), without a library
// call. v = 2^k z with z in [0.6875, 1.375); z falls into the interval of c (kLogTable);
// r = (z - c)/c is formed as (z - c) * (1/c), where z - c is exact, so |r| < 2^-7 with a
// relative error of about 2^-52; log(v) = (k ln2 + ln c) + log(1 + r), log(1 + r) by its Taylor
// polynomial of degree 7 (remainder below 2^-52 of the result). The sum loses no accuracy by
// cancellation: for k = 0 either c = 1 (the table term is exactly 0) or |log v| >= 2^-8.
inline double logarithm(double v) {
    const uint64_t ix = std::bit_cast<uint64_t>(v);
    const uint64_t t = ix - kLogOffset;
    const LogEntry& e = kLogTable[(t >> 45) & 127];
    const auto k = static_cast<int32_t>(static_cast<int64_t>(t) >> 52);
    const double z = std::bit_cast<double>(ix - (t & 0xfff0000000000000));
    const double r = (z - e.c) * e.inverse;
    const double q = -0.5 + r * (1.0 / 3 + r * (-0.25 + r * (0.2 + r * (-1.0 / 6 + r * (1.0 / 7)))));
    return (static_cast<double>(k) * kLn2 + e.log) + (r + (r * r) * q);
}

// The inputs logarithm takes.
inline bool inLogarithmDomain(double v) {
    return v >= std::numeric_limits<double>::min() && v <= std::numeric_limits<double>::max();
}

// True with the common float rounding in out when every value within 2^-36 (relative) of the
// estimate v rounds to one float.
inline bool roundsSafely(double v, float& out) {
    const float low = static_cast<float>(v * kLowerFactor);
    const float high = static_cast<float>(v * kUpperFactor);
    out = low;
    return low == high;
}

// The estimates of the three plain expressions (before their rounding to float); the first for
// v in the logarithm's domain.
inline double decibelsEstimate(double v) { return logarithm(v) * kDecibelsPerNeper; }
inline double factorEstimate(float g) { return exponential(static_cast<double>(g) * kNepersPerDecibel); }
inline double powerOfTenEstimate(float e) { return exponential(static_cast<double>(e) * kLn10); }

}  // namespace detail

// float(20 * log10(v)); zero, subnormal, infinite, negative and not-a-number inputs take the
// plain expression.
inline float decibelsOf(double v) {
    float out;
    if (detail::inLogarithmDomain(v) && detail::roundsSafely(detail::decibelsEstimate(v), out)) return out;
    return static_cast<float>(20.0 * std::log10(v));
}

// float(pow(10, double(g) / 20)): the factor of a gain g in decibels.
inline float factorOfDecibels(float g) {
    float out;
    if (detail::roundsSafely(detail::factorEstimate(g), out)) return out;
    return static_cast<float>(std::pow(10.0, static_cast<double>(g) / 20.0));
}

// float(pow(10, double(e))): ten to a float power; exactly 1 for e = 0 (equal detector
// envelopes, the common case of the auto gain) without any evaluation.
inline float powerOfTen(float e) {
    if (e == 0.0f) return 1.0f;
    float out;
    if (detail::roundsSafely(detail::powerOfTenEstimate(e), out)) return out;
    return static_cast<float>(std::pow(10.0, static_cast<double>(e)));
}

// The same functions for four floats at once in SSE2 lanes. The estimates run in pairs of
// doubles with the scalar estimates' operations in the same order, so each lane's estimate has
// the scalar estimate's bits; a lane whose estimate is outside its domain or does not round
// safely is computed again by the scalar function. Lanes set in `skip` are not needed by the
// caller: they hold some value and are never computed again.
namespace lanes {

namespace detail {

using exact::detail::kLogOffset;
using exact::detail::kLogTable;

// Two lanes of exact::detail::exponential for |x| < 700; other lanes hold no meaningful value.
inline __m128d exponential(__m128d x) {
    const __m128d shift = _mm_set1_pd(0x1.8p52);
    const __m128d shifted = _mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(0x1.71547652b82fep+6)), shift);
    const __m128i n = _mm_sub_epi64(_mm_castpd_si128(shifted), _mm_castpd_si128(shift));
    const __m128d nd = _mm_sub_pd(shifted, shift);
    const __m128d r = _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(nd, _mm_set1_pd(0x1.62e42fe000000p-7))),
                                 _mm_mul_pd(nd, _mm_set1_pd(0x1.f473de6af278fp-36)));
    __m128d p = _mm_add_pd(_mm_set1_pd(1.0 / 24), _mm_mul_pd(r, _mm_set1_pd(1.0 / 120)));
    p = _mm_add_pd(_mm_set1_pd(1.0 / 6), _mm_mul_pd(r, p));
    p = _mm_add_pd(_mm_set1_pd(0.5), _mm_mul_pd(r, p));
    p = _mm_add_pd(_mm_set1_pd(1.0), _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(r, r), p)));
    const double* const table = exact::detail::kTwoToSixtyFourths;
    const int j0 = _mm_cvtsi128_si32(n) & 63;
    const int j1 = _mm_cvtsi128_si32(_mm_unpackhi_epi64(n, n)) & 63;
    const __m128d t = _mm_loadh_pd(_mm_load_sd(&table[j0]), &table[j1]);
    // 2^k with k = n >> 6: n + 1023 * 64 is positive for every |x| < 700, so a logical shift
    // gives k + 1023.
    const __m128i biased = _mm_srli_epi64(_mm_add_epi64(n, _mm_set1_epi64x(1023 * 64)), 6);
    const __m128d scale = _mm_castsi128_pd(_mm_slli_epi64(biased, 52));
    return _mm_mul_pd(_mm_mul_pd(t, p), scale);
}

inline __m128d inExponentialDomain(__m128d x) {
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
    return _mm_cmplt_pd(magnitude, _mm_set1_pd(700.0));
}

// Two lanes of exact::detail::logarithm for v in its domain; other lanes hold no meaningful
// value.
inline __m128d logarithm(__m128d v) {
    const __m128i ix = _mm_castpd_si128(v);
    const __m128i t = _mm_sub_epi64(ix, _mm_set1_epi64x(static_cast<int64_t>(kLogOffset)));
    const __m128i index = _mm_srli_epi64(t, 45);
    const auto& e0 = kLogTable[_mm_cvtsi128_si32(index) & 127];
    const auto& e1 = kLogTable[_mm_cvtsi128_si32(_mm_unpackhi_epi64(index, index)) & 127];
    // t >> 52 (arithmetic) is the high half of each lane shifted by 20.
    const __m128i k = _mm_shuffle_epi32(_mm_srai_epi32(t, 20), _MM_SHUFFLE(3, 1, 3, 1));
    const __m128d kd = _mm_cvtepi32_pd(k);
    const __m128i top = _mm_set1_epi64x(static_cast<int64_t>(0xfff0000000000000));
    const __m128d z = _mm_castsi128_pd(_mm_sub_epi64(ix, _mm_and_si128(t, top)));
    const __m128d c = _mm_loadh_pd(_mm_load_sd(&e0.c), &e1.c);
    const __m128d inverse = _mm_loadh_pd(_mm_load_sd(&e0.inverse), &e1.inverse);
    const __m128d logc = _mm_loadh_pd(_mm_load_sd(&e0.log), &e1.log);
    const __m128d r = _mm_mul_pd(_mm_sub_pd(z, c), inverse);
    __m128d q = _mm_add_pd(_mm_set1_pd(-1.0 / 6), _mm_mul_pd(r, _mm_set1_pd(1.0 / 7)));
    q = _mm_add_pd(_mm_set1_pd(0.2), _mm_mul_pd(r, q));
    q = _mm_add_pd(_mm_set1_pd(-0.25), _mm_mul_pd(r, q));
    q = _mm_add_pd(_mm_set1_pd(1.0 / 3), _mm_mul_pd(r, q));
    q = _mm_add_pd(_mm_set1_pd(-0.5), _mm_mul_pd(r, q));
    const __m128d head = _mm_add_pd(_mm_mul_pd(kd, _mm_set1_pd(exact::detail::kLn2)), logc);
    return _mm_add_pd(head, _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(r, r), q)));
}

inline __m128d inLogarithmDomain(__m128d v) {
    return _mm_and_pd(_mm_cmpge_pd(v, _mm_set1_pd(std::numeric_limits<double>::min())),
                      _mm_cmple_pd(v, _mm_set1_pd(std::numeric_limits<double>::max())));
}

// The float lanes of two pairs of estimates, with the lanes that round safely (the scalar
// roundsSafely, lane-wise) and lie in their domain.
inline __m128 roundSafely(__m128d low, __m128d high, __m128d lowValid, __m128d highValid, __m128& safe) {
    const __m128d down = _mm_set1_pd(exact::detail::kLowerFactor);
    const __m128d up = _mm_set1_pd(exact::detail::kUpperFactor);
    const __m128 below =
        _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(low, down)), _mm_cvtpd_ps(_mm_mul_pd(high, down)));
    const __m128 above = _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(low, up)), _mm_cvtpd_ps(_mm_mul_pd(high, up)));
    const __m128 valid =
        _mm_shuffle_ps(_mm_castpd_ps(lowValid), _mm_castpd_ps(highValid), _MM_SHUFFLE(2, 0, 2, 0));
    safe = _mm_and_ps(valid, _mm_cmpeq_ps(below, above));
    return below;
}

// Lanes neither safe nor skipped get scalar(input lane).
template <typename Scalar>
inline __m128 redoUnsafe(__m128 result, __m128 safe, __m128 skip, __m128 in, Scalar scalar) {
    const int redo = ~_mm_movemask_ps(_mm_or_ps(safe, skip)) & 15;
    if (redo == 0) return result;
    alignas(16) float out[4], input[4];
    _mm_store_ps(out, result);
    _mm_store_ps(input, in);
    for (int lane = 0; lane < 4; ++lane)
        if ((redo >> lane) & 1) out[lane] = scalar(input[lane]);
    return _mm_load_ps(out);
}

inline __m128d lowPair(__m128 v) { return _mm_cvtps_pd(v); }
inline __m128d highPair(__m128 v) { return _mm_cvtps_pd(_mm_movehl_ps(v, v)); }

}  // namespace detail

// decibelsOf(double(s) * 0.5) in each lane: the level of a linked pair's envelope sum s.
inline __m128 decibelsOfHalves(__m128 s, __m128 skip) {
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d low = _mm_mul_pd(detail::lowPair(s), half);
    const __m128d high = _mm_mul_pd(detail::highPair(s), half);
    const __m128d perNeper = _mm_set1_pd(exact::detail::kDecibelsPerNeper);
    __m128 safe;
    const __m128 result = detail::roundSafely(
        _mm_mul_pd(detail::logarithm(low), perNeper), _mm_mul_pd(detail::logarithm(high), perNeper),
        detail::inLogarithmDomain(low), detail::inLogarithmDomain(high), safe);
    return detail::redoUnsafe(result, safe, skip, s,
                              [](float v) { return decibelsOf(static_cast<double>(v) * 0.5); });
}

// factorOfDecibels(g) in each lane.
inline __m128 factorsOfDecibels(__m128 g, __m128 skip) {
    const __m128d perDecibel = _mm_set1_pd(exact::detail::kNepersPerDecibel);
    const __m128d low = _mm_mul_pd(detail::lowPair(g), perDecibel);
    const __m128d high = _mm_mul_pd(detail::highPair(g), perDecibel);
    __m128 safe;
    const __m128 result =
        detail::roundSafely(detail::exponential(low), detail::exponential(high),
                            detail::inExponentialDomain(low), detail::inExponentialDomain(high), safe);
    return detail::redoUnsafe(result, safe, skip, g, [](float v) { return factorOfDecibels(v); });
}

// powerOfTen(e) in each lane (exactly 1 where e is 0, without evaluating anything when every
// lane is 0 or skipped).
inline __m128 powersOfTen(__m128 e, __m128 skip) {
    const __m128 zero = _mm_cmpeq_ps(e, _mm_setzero_ps());
    if (_mm_movemask_ps(_mm_or_ps(zero, skip)) == 15) return _mm_set1_ps(1.0f);
    const __m128d ln10 = _mm_set1_pd(exact::detail::kLn10);
    const __m128d low = _mm_mul_pd(detail::lowPair(e), ln10);
    const __m128d high = _mm_mul_pd(detail::highPair(e), ln10);
    __m128 safe;
    __m128 result =
        detail::roundSafely(detail::exponential(low), detail::exponential(high),
                            detail::inExponentialDomain(low), detail::inExponentialDomain(high), safe);
    result = _mm_or_ps(_mm_and_ps(zero, _mm_set1_ps(1.0f)), _mm_andnot_ps(zero, result));
    return detail::redoUnsafe(result, _mm_or_ps(safe, zero), skip, e, [](float v) { return powerOfTen(v); });
}

}  // namespace lanes

}  // namespace plugin::exact
