/*
 * Checks the client's binary state chunk: a 24-byte little-endian header (four magic bytes, the
 * format major, a zero word, a fixed word, the preset index and the value count) followed by one
 * float per parameter. The local helpers build headers and values byte by byte, so a chunk can be
 * cut or corrupted at an exact offset. The tests cover the default bytes of a fresh client and
 * save-and-reload round trips. They also check that a refused chunk leaves the index, values and
 * listeners untouched, and that a payload value is ignored when NaN and clamped otherwise. Finally
 * they exercise the cursor, the header check and the writer on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <functional>
#include <limits>

#include "client/state_chunk.h"
#include "support.h"

namespace {

using namespace testing_support;
using Bytes = std::vector<uint8_t>;

// Appends v low byte first, so every word these helpers build is little-endian whatever the host's
// byte order.
void put32(Bytes& b, uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<uint8_t>(v >> s));
}
void putFloat(Bytes& b, float f) {
    // The float's bit pattern is copied unchanged, so NaN and infinity payloads reach the chunk
    // exactly as given.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put32(b, bits);
}

// Header with the given fields; values follow separately.
Bytes header(int32_t formatMajor, int32_t presetIndex, int32_t valueCount) {
    // The header fields sit at fixed offsets: the magic at 0, the format major at 4, the preset
    // index at 16 and the value count at 20. Cutting the result at a chosen length therefore lands
    // inside a chosen field.
    Bytes b{0x0B, 0x20, 0xBA, 0x92};
    put32(b, static_cast<uint32_t>(formatMajor));
    put32(b, 0);
    put32(b, 0x00020007);
    put32(b, static_cast<uint32_t>(presetIndex));
    put32(b, static_cast<uint32_t>(valueCount));
    return b;
}

// Each value takes 4 bytes, so 29 values after the 24-byte header make the 140 bytes of a full
// chunk.
Bytes withValues(Bytes b, int count, float value) {
    for (int i = 0; i < count; ++i) putFloat(b, value);
    return b;
}

TEST(StateChunk, AFreshClientWritesThe140DefaultBytes) {
    DescribedClient client;
    // A fresh client writes format 0, preset index 0 and a value count of 29 (0x1D), then one
    // float per parameter in parameter order.
    Bytes expected{0x0B, 0x20, 0xBA, 0x92, 0, 0, 0, 0, 0,    0, 0, 0,
                   0x07, 0,    0x02, 0,    0, 0, 0, 0, 0x1D, 0, 0, 0};
    const Bytes band{0xAB, 0xAA, 0x6A, 0x3F, 0x36, 0xCB, 0xC9, 0x3E, 0x07, 0x7C,
                     0xF8, 0x3E, 0x9B, 0x20, 0x9A, 0x3E, 0x00, 0x00, 0x00, 0x00};
    // Four identical runs of five floats, then four zero floats and five more, make up the 29
    // values.
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), band.begin(), band.end());
    expected.insert(expected.end(), 16, 0);
    for (uint8_t b : {0xC1, 0x5E, 0x80, 0x3E, 0x36, 0x4D, 0x00, 0x3F, 0xCF, 0x4B,
                      0x40, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F})
        expected.push_back(b);
    // Guards the table itself: 24 header bytes plus 29 × 4 value bytes.
    ASSERT_EQ(expected.size(), 140u);
    EXPECT_EQ(client.chunk(), expected);
}

TEST(StateChunk, ReadingBackRestoresValuesAndIndexAndWritesTheSameBytes) {
    DescribedClient source;
    source.presetBank().switchToPreset(2);
    source.floatParam(plugin::kF2).applyFromEditor(1234.5);
    source.boolParam(plugin::kSoloHigh).applyFromEditor(true);
    const Bytes saved = source.chunk();

    DescribedClient target;
    target.presetBank().restoreStateChunk(saved.data(), saved.size());
    EXPECT_EQ(target.presetBank().currentIndex(), 2);
    EXPECT_TRUE(target.boolParam(plugin::kSoloHigh).value());
    for (int32_t i = 0; i < 29; ++i)
        EXPECT_EQ(static_cast<float>(target.parameterAt(i)->normalizedValue()),
                  static_cast<float>(source.parameterAt(i)->normalizedValue()));
    // Identical bytes after the reload show that the index, the editor-set float and the switch
    // all survive a save and restore without drifting.
    EXPECT_EQ(target.chunk(), saved);
}

TEST(StateChunk, RestoringSetsTheIndexWithoutApplyingThatPreset) {
    DescribedClient client;
    const Bytes chunk = header(0, 3, 0);
    client.presetBank().restoreStateChunk(chunk.data(), chunk.size());
    EXPECT_EQ(client.presetBank().currentIndex(), 3);
    // The chunk sets index 3 but carries no values. kF1 still holding a fresh client's value shows
    // that setting the index does not load that preset.
    EXPECT_EQ(client.floatParam(plugin::kF1).value(), 190.0) << "Low-End Control was applied";
}

// A failing or succeeding restore and what it leaves behind, on a client whose parameters all
// sit at normalised 0.25 (well away from the 0.75 the chunks carry) with preset 1 current. A
// refused chunk is checked whole before anything is applied: it changes nothing.
struct RestoreCase {
    const char* name;
    std::function<Bytes()> chunk;
    const char* error;  // null: success
    int32_t indexAfter;
    int32_t changedParameters;  // parameters 0 .. n-1 now hold 0.75, the rest 0.25
};

class RestoreStateChunk : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreStateChunk, ARefusedChunkChangesNothingAnAcceptedOneSetsWhatItHolds) {
    const RestoreCase& c = GetParam();
    DescribedClient client;
    // The preset switch and the 0.25 values are made before the listener is attached, so the log
    // counts only the changes the restore makes.
    client.presetBank().switchToPreset(1);
    for (const auto& p : client.parameters()) p->applyFromHost(0.25);
    EventLog log;
    RecordingListener listener(log, "L");
    for (const auto& p : client.parameters()) p->addListener(listener);

    const Bytes chunk = c.chunk();
    if (c.error) {
        try {
            client.presetBank().restoreStateChunk(chunk.data(), chunk.size());
            ADD_FAILURE() << "expected " << c.error;
        } catch (const client::StateChunkError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    } else {
        EXPECT_NO_THROW(client.presetBank().restoreStateChunk(chunk.data(), chunk.size()));
    }
    EXPECT_EQ(client.presetBank().currentIndex(), c.indexAfter);
    for (int32_t i = 0; i < 29; ++i) {
        auto* f = dynamic_cast<client::FloatParameter*>(client.parameterAt(i));
        const double got = client.parameterAt(i)->normalizedValue();
        // Continuous parameters are compared within a tolerance because the values pass through
        // float32.
        const double expected = i < c.changedParameters ? 0.75 : 0.25;
        // Switches cannot hold 0.25 or 0.75, so they are expected off before a change and on (1.0)
        // after it.
        if (f)
            EXPECT_NEAR(got, expected, 1e-6) << "parameter " << i;
        else
            EXPECT_EQ(got, i < c.changedParameters ? 1.0 : 0.0) << "parameter " << i;
    }
    // One listener call per value applied, none for a refused chunk.
    EXPECT_EQ(log.size(), static_cast<size_t>(c.changedParameters)) << "listeners told per value applied";
    for (const auto& p : client.parameters()) p->removeListener(listener);
}

const char* const kEnd = "Expected a byte, but found end of input";
const char* const kMagic = "Can not load, magic number didn't match";
const char* const kNewer = "Can not load chunk done with a newer, incompatible plug-in library";
const char* const kIndex = "Invalid preset index in state chunk";

Bytes cut(Bytes b, size_t size) {
    b.resize(size);
    return b;
}

// Byte arithmetic behind the cases: cutting at 14 ends inside the fixed word, at 18 inside the
// preset index, at 22 inside the value count, at 24 + 5 × 4 + 2 = 46 two bytes into the sixth
// value, and at 139 one byte short of 29 values. Index 3 is accepted while 4 and -1 are refused.
// Format -1 loads, while format 1 is refused as newer. A negative count reads no values, and a
// count larger than the bytes present fails even when those bytes already cover all 29 parameters.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreStateChunk,
    ::testing::Values(
        RestoreCase{"empty", [] { return Bytes{}; }, kEnd, 1, 0},
        RestoreCase{"three_bytes",
                    [] {
                        // Three of the four magic bytes: the input ends before the magic can be
                        // compared.
                        return Bytes{0x0B, 0x20, 0xBA};
                    },
                    kEnd, 1, 0},
        RestoreCase{"three_wrong_bytes",
                    [] {
                        // Wrong bytes still give the end-of-input error rather than the magic
                        // error, because the whole 4-byte magic word is read before it is
                        // compared.
                        return Bytes{1, 2, 3};
                    },
                    kEnd, 1, 0},
        RestoreCase{"magic_reversed",
                    [] {
                        Bytes b = header(0, 0, 0);
                        // The same four magic bytes in reverse order fail the magic comparison.
                        std::reverse(b.begin(), b.begin() + 4);
                        return b;
                    },
                    kMagic, 1, 0},
        RestoreCase{"newer_format", [] { return withValues(header(1, 0, 29), 29, 0.75f); }, kNewer, 1, 0},
        RestoreCase{"older_format_accepted", [] { return withValues(header(-1, 0, 29), 29, 0.75f); }, nullptr,
                    0, 29},
        RestoreCase{"cut_in_header", [] { return cut(header(0, 0, 0), 14); }, kEnd, 1, 0},
        RestoreCase{"cut_in_preset_index", [] { return cut(header(0, 0, 0), 18); }, kEnd, 1, 0},
        RestoreCase{"preset_index_4", [] { return withValues(header(0, 4, 29), 29, 0.75f); }, kIndex, 1, 0},
        RestoreCase{"preset_index_negative", [] { return withValues(header(0, -1, 29), 29, 0.75f); }, kIndex,
                    1, 0},
        RestoreCase{"preset_3_no_values", [] { return header(0, 3, 0); }, nullptr, 3, 0},
        RestoreCase{"negative_value_count", [] { return header(0, 2, -5); }, nullptr, 2, 0},
        RestoreCase{"cut_in_value_count", [] { return cut(header(0, 2, 29), 22); }, kEnd, 1, 0},
        RestoreCase{"ten_values", [] { return withValues(header(0, 0, 10), 10, 0.75f); }, nullptr, 0, 10},
        RestoreCase{"forty_values", [] { return withValues(header(0, 0, 40), 40, 0.75f); }, nullptr, 0, 29},
        RestoreCase{"forty_announced_29_given", [] { return withValues(header(0, 0, 40), 29, 0.75f); }, kEnd,
                    1, 0},
        RestoreCase{"cut_inside_a_value",
                    [] { return cut(withValues(header(0, 0, 29), 29, 0.75f), 24 + 5 * 4 + 2); }, kEnd, 1, 0},
        RestoreCase{"cut_before_the_last_value",
                    [] { return cut(withValues(header(0, 0, 29), 29, 0.75f), 139); }, kEnd, 1, 0},
        RestoreCase{"huge_value_count", [] { return withValues(header(0, 0, 0x7FFFFFFF), 3, 0.75f); }, kEnd,
                    1, 0},
        RestoreCase{"largest_value_count_nearly_met",
                    [] { return withValues(header(0, 0, 0x7FFFFFFF), 40, 0.75f); }, kEnd, 1, 0},
        RestoreCase{"trailing_bytes_ignored",
                    [] {
                        Bytes b = withValues(header(0, 0, 29), 29, 0.75f);
                        // These seven bytes come after the announced values and change nothing.
                        b.insert(b.end(), 7, 0xEE);
                        return b;
                    },
                    nullptr, 0, 29}),
    [](const auto& row) { return std::string(row.param.name); });

// Values a chunk may carry that are not normalised values: a NaN leaves its parameter as it
// was; anything else is taken into [0, 1], so the plain values stay within their bounds and a
// save and reload of the result gives the same bytes.
struct PayloadCase {
    const char* name;
    float value;
    double floatAfter;   // continuous parameters, which stood at 0.25
    double switchAfter;  // switches, which stood off
};

class ChunkPayload : public ::testing::TestWithParam<PayloadCase> {};

TEST_P(ChunkPayload, IsIgnoredWhenNaNElseClampedIntoRange) {
    const PayloadCase& c = GetParam();
    DescribedClient client;
    // Every continuous parameter starts at 0.25 and every switch off, so an ignored NaN shows up
    // as exactly these values.
    for (const auto& p : client.parameters()) p->applyFromHost(0.25);
    const Bytes chunk = withValues(header(0, 2, 29), 29, c.value);
    client.presetBank().restoreStateChunk(chunk.data(), chunk.size());
    EXPECT_EQ(client.presetBank().currentIndex(), 2);
    for (int32_t i = 0; i < 29; ++i) {
        const double n = client.parameterAt(i)->normalizedValue();
        if (auto* f = dynamic_cast<client::FloatParameter*>(client.parameterAt(i))) {
            EXPECT_NEAR(n, c.floatAfter, 1e-9) << "parameter " << i;
            // The plain-value bounds allow a tiny relative slack for rounding through the
            // normalised form.
            EXPECT_GE(f->value(), f->minValue() - 1e-9 * std::abs(f->minValue())) << "parameter " << i;
            EXPECT_LE(f->value(), f->maxValue() * (1 + 1e-12)) << "parameter " << i;
        } else {
            EXPECT_EQ(n, c.switchAfter) << "parameter " << i;
        }
    }
    // Clamping must give values that write and read back to the same bytes.
    const Bytes saved = client.chunk();
    client.presetBank().restoreStateChunk(saved.data(), saved.size());
    EXPECT_EQ(client.chunk(), saved) << "a reload changed the state";
}

// NaN is ignored whatever its sign bit. Every other out-of-range value, infinity included, is
// pinned to 0 or 1. In range, a switch given 0.75 reads as on (1.0).
INSTANTIATE_TEST_SUITE_P(
    Values, ChunkPayload,
    ::testing::Values(PayloadCase{"nan", std::numeric_limits<float>::quiet_NaN(), 0.25, 0.0},
                      PayloadCase{"negative_nan", -std::numeric_limits<float>::quiet_NaN(), 0.25, 0.0},
                      PayloadCase{"plus_infinity", std::numeric_limits<float>::infinity(), 1.0, 1.0},
                      PayloadCase{"minus_infinity", -std::numeric_limits<float>::infinity(), 0.0, 0.0},
                      PayloadCase{"two", 2.0f, 1.0, 1.0}, PayloadCase{"minus_one", -1.0f, 0.0, 0.0},
                      PayloadCase{"largest_float", 3.4e38f, 1.0, 1.0},
                      PayloadCase{"in_range", 0.75f, 0.75, 1.0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ChunkCursor, NeverReadsPastItsLength) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    // A length of 5 hides the sixth byte: the cursor is bounded by the length it is given, not by
    // the array.
    client::ChunkCursor cursor(bytes, 5);
    // Bytes 1, 2, 3, 4 read low byte first give 0x04030201.
    EXPECT_EQ(cursor.readInt32LE(), 0x04030201);
    EXPECT_EQ(cursor.readByte(), 5);
    EXPECT_EQ(cursor.remaining(), 0u);
    EXPECT_THROW(cursor.readByte(), client::StateChunkError);
}

TEST(ChunkHeader, VerifyLeavesTheCursorSixteenBytesOn) {
    const Bytes chunk = header(0, 0, 0);
    client::ChunkCursor cursor(chunk.data(), chunk.size());
    // The check consumes the magic and the three words after it, leaving the preset index and the
    // value count for the caller.
    client::verifyChunkHeader(cursor);
    EXPECT_EQ(cursor.remaining(), chunk.size() - 16);
}

TEST(ChunkWriting, AppendsLittleEndian) {
    framework::GrowableArray<uint8_t> buffer(2);
    client::appendInt32LE(buffer, -2);
    client::appendInt32LE(buffer, 0x01020304);
    // -2 appears in two's complement as FE FF FF FF, and both words are written low byte first.
    EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}));
}

}  // namespace
