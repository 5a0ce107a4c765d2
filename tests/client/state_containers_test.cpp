/*
 * Checks the two host-facing wrappers around the state chunk. VST 3 state is two leading bytes (a
 * first byte that must be 0, then the bypass flag) followed by the chunk. The Vst3State fixture
 * saves from `source`, loads into `target`, and compares snapshots to show that a failed load
 * changes nothing. MemoryStream's failure settings drive the write, read, tell and seek error
 * paths. An AAX record is a 56-byte header whose first four bytes hold the chunk size, followed by
 * the chunk; the tests cover size, get, compare and set, where refusals return -20007.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "client/state_containers.h"
#include "support.h"

namespace {

using namespace testing_support;
using Bytes = std::vector<uint8_t>;

class Vst3State : public ::testing::Test {
protected:
    // Uses its own bypass flag so that the fixture's `bypass`, which the load tests inspect, stays
    // false. A result of 0 is success.
    Bytes saved(bool bypassOn) {
        MemoryStream stream;
        std::atomic<bool> on{bypassOn};
        EXPECT_EQ(client::vst3GetState(source, stream, on), 0);
        return stream.data;
    }
    // Normalised values and index of `target`, to show that nothing changed.
    std::pair<std::vector<double>, int32_t> snapshot() {
        // Compared before and after a load: equal pairs mean neither a parameter nor the current
        // index moved.
        return {normalizedValues(target), target.presetBank().currentIndex()};
    }
    DescribedClient source, target;
    // Starts false and is set only by a successful load, which is how the refusal tests show the
    // saved bypass byte was not applied.
    std::atomic<bool> bypass{false};
};

TEST_F(Vst3State, WritesTwoBytesThenTheChunk) {
    const Bytes state = saved(false);
    // Two leading bytes plus the 140-byte chunk.
    ASSERT_EQ(state.size(), 142u);
    EXPECT_EQ(state[0], 0);
    EXPECT_EQ(state[1], 0);
    EXPECT_EQ(Bytes(state.begin() + 2, state.end()), source.chunk());
    // The second byte carries the bypass flag as 1.
    EXPECT_EQ(saved(true)[1], 1);
}

// The first field is the write, counted from 1, that fails, and the second is what that write
// returns. The third is what vst3GetState should return, and the fourth is the number of writes
// made in total.
struct WriteFailureCase {
    int failingWrite;
    int32_t streamResult;
    int32_t expected;
    int writesMade;
};

class Vst3GetStateFailure : public Vst3State, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(Vst3GetStateFailure, StopsAtTheFirstFailingWrite) {
    MemoryStream stream;
    stream.failWriteNumber = GetParam().failingWrite;
    stream.writeFailure = GetParam().streamResult;
    EXPECT_EQ(client::vst3GetState(source, stream, bypass), GetParam().expected);
    EXPECT_EQ(stream.writes, GetParam().writesMade);
}

// A failure in the first or second write is reported as 1, while the third write's own result, 7,
// is passed through. The write count equals the failing write's number, so nothing is written
// after a failure.
INSTANTIATE_TEST_SUITE_P(Cases, Vst3GetStateFailure,
                         ::testing::Values(WriteFailureCase{1, 7, 1, 1}, WriteFailureCase{2, 7, 1, 2},
                                           WriteFailureCase{3, 7, 7, 3}));

TEST_F(Vst3State, RoundTripRestoresValuesIndexAndBypass) {
    source.presetBank().switchToPreset(3);
    source.floatParam(plugin::kThresholdH).applyFromEditor(-30.0);
    // Saved with bypass on; since the fixture's flag starts false, finding it true afterwards
    // proves the byte was read.
    MemoryStream stream(saved(true));
    EXPECT_EQ(client::vst3SetState(target, stream, bypass), 0);
    EXPECT_TRUE(bypass.load());
    EXPECT_EQ(target.presetBank().currentIndex(), 3);
    EXPECT_EQ(target.chunk(), source.chunk());
}

TEST_F(Vst3State, ALeadingByteOtherThanZeroIsRefusedBeforeAnythingChanges) {
    Bytes state = saved(true);
    // A leading byte of 1 is refused even though the chunk after it is valid.
    state[0] = 1;
    MemoryStream stream(state);
    target.presetBank().switchToPreset(1);
    const auto before = snapshot();
    EXPECT_EQ(client::vst3SetState(target, stream, bypass), 1);
    EXPECT_FALSE(bypass.load());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Vst3State, TwoBytesAreRefusedAndLeaveTheBypassAlone) {
    // Only the two leading bytes and no chunk. This is refused although the second byte asks for
    // bypass, so the bypass changes only together with a loaded chunk.
    MemoryStream stream(Bytes{0x00, 0x01});
    const auto before = snapshot();
    EXPECT_EQ(client::vst3SetState(target, stream, bypass), 1);
    EXPECT_FALSE(bypass.load());
    EXPECT_EQ(snapshot(), before);
}

// Every failure leaves the bypass switch, the preset index and the parameters as they were.
struct StreamFailureCase {
    const char* name;
    std::function<void(MemoryStream&)> breakIt;
};

class Vst3SetStateFailure : public Vst3State, public ::testing::WithParamInterface<StreamFailureCase> {};

TEST_P(Vst3SetStateFailure, RefusesWithOneAndChangesNothing) {
    // The source differs from the target in index and in one value, so any partial apply would
    // show in the snapshot.
    source.presetBank().switchToPreset(2);
    source.floatParam(plugin::kGainL).applyFromEditor(9.0);
    MemoryStream stream(saved(true));
    GetParam().breakIt(stream);
    target.presetBank().switchToPreset(1);
    const auto before = snapshot();
    EXPECT_EQ(client::vst3SetState(target, stream, bypass), 1);
    EXPECT_FALSE(bypass.load());
    EXPECT_EQ(snapshot(), before);
}

// claimedEnd is the end position the stream reports: 1 lies before data already read, and 1 << 33
// is beyond int32 range. Data offsets are chunk offsets plus the two leading bytes, so index 2 is
// the first magic byte and 2 + 16 the preset index, set to 9 here.
INSTANTIATE_TEST_SUITE_P(
    Cases, Vst3SetStateFailure,
    ::testing::Values(
        StreamFailureCase{"first_read", [](MemoryStream& s) { s.failReadNumber = 1; }},
        StreamFailureCase{"second_read", [](MemoryStream& s) { s.failReadNumber = 2; }},
        StreamFailureCase{"chunk_read", [](MemoryStream& s) { s.failReadNumber = 3; }},
        StreamFailureCase{"tell", [](MemoryStream& s) { s.failTell = true; }},
        StreamFailureCase{"seek", [](MemoryStream& s) { s.failSeek = true; }},
        StreamFailureCase{"end_before_position", [](MemoryStream& s) { s.claimedEnd = 1; }},
        StreamFailureCase{"end_beyond_int32", [](MemoryStream& s) { s.claimedEnd = int64_t{1} << 33; }},
        StreamFailureCase{"bad_magic", [](MemoryStream& s) { s.data[2] = 0x0C; }},
        StreamFailureCase{"bad_preset_index", [](MemoryStream& s) { s.data[2 + 16] = 9; }},
        StreamFailureCase{"cut_in_the_values", [](MemoryStream& s) { s.data.resize(s.data.size() - 1); }},
        // The stream says 1000 bytes remain but holds a cut chunk: the missing bytes read as 0.
        StreamFailureCase{"end_beyond_data",
                          [](MemoryStream& s) {
                              // Four bytes keep the two leading bytes and the first two chunk
                              // bytes; the rest of the magic reads as zeros, so the header does
                              // not match.
                              s.data.resize(4);
                              s.claimedEnd = 1000;
                          }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Vst3State, AClaimedEndBeyondTheDataReadsZerosForTheMissingBytes) {
    // A complete chunk followed by a claimed tail: the extra bytes are zeros after the values
    // and are ignored, so the state loads.
    source.floatParam(plugin::kGainL).applyFromEditor(9.0);
    MemoryStream stream(saved(false));
    // The 64 claimed bytes past the real end read as zeros after the values and are ignored like
    // any trailing bytes.
    stream.claimedEnd = static_cast<int64_t>(stream.data.size()) + 64;
    EXPECT_EQ(client::vst3SetState(target, stream, bypass), 0);
    EXPECT_EQ(target.chunk(), source.chunk());
}

// --- AAX chunk records ---------------------------------------------------------------------

constexpr uint32_t kVrln = 0x56726C6E;

// The record holds a 56-byte header, whose first four bytes carry the data size in native byte
// order, and then the data. Every byte starts as 0xCD, so any byte the client writes is visible.
struct Record {
    explicit Record(size_t dataBytes) : bytes(56 + dataBytes, 0xCD) {}
    void setSize(int32_t size) { std::memcpy(bytes.data(), &size, 4); }
    int32_t size() const {
        int32_t s;
        std::memcpy(&s, bytes.data(), 4);
        return s;
    }
    // Takes as many bytes after the header as the size field says.
    Bytes data() const { return Bytes(bytes.begin() + 56, bytes.begin() + 56 + size()); }
    Bytes bytes;
};

TEST(AaxChunk, SizeIsTheChunkLengthForVrlnOnly) {
    DescribedClient client;
    int32_t size = -1;
    EXPECT_EQ(client::aaxChunkSize(client, kVrln, size), 0);
    EXPECT_EQ(size, 140);
    // The same four bytes in reverse order are refused, and the size is set to 0.
    EXPECT_EQ(client::aaxChunkSize(client, 0x6E6C7256, size), -20007);
    EXPECT_EQ(size, 0);
}

TEST(AaxChunk, GetFillsSizeAndDataAndLeavesTheHostHeader) {
    DescribedClient client;
    Record record(140);
    EXPECT_EQ(client::aaxGetChunk(client, kVrln, record.bytes.data()), 0);
    EXPECT_EQ(record.size(), 140);
    EXPECT_EQ(record.data(), client.chunk());
    // Bytes 4 through 55 belong to the host and must stay 0xCD.
    EXPECT_TRUE(std::all_of(record.bytes.begin() + 4, record.bytes.begin() + 56,
                            [](uint8_t b) { return b == 0xCD; }));

    Record untouched(140);
    // An unknown identifier writes nothing, not even the size.
    EXPECT_EQ(client::aaxGetChunk(client, 1234, untouched.bytes.data()), -20007);
    EXPECT_TRUE(
        std::all_of(untouched.bytes.begin(), untouched.bytes.end(), [](uint8_t b) { return b == 0xCD; }));
}

TEST(AaxChunk, CompareFollowsFloatChangesAndThePresetIndex) {
    DescribedClient client;
    Record record(140);
    ASSERT_EQ(client::aaxGetChunk(client, kVrln, record.bytes.data()), 0);
    bool equal = false;
    EXPECT_EQ(client::aaxCompareChunk(client, record.bytes.data(), record.bytes.size(), equal), 0);
    EXPECT_TRUE(equal);

    client.floatParam(plugin::kOutputGain).applyFromEditor(1e-9);  // no change as float32
    client::aaxCompareChunk(client, record.bytes.data(), record.bytes.size(), equal);
    EXPECT_TRUE(equal);
    client.floatParam(plugin::kOutputGain).applyFromEditor(0.5);
    client::aaxCompareChunk(client, record.bytes.data(), record.bytes.size(), equal);
    EXPECT_FALSE(equal);
    client.floatParam(plugin::kOutputGain).applyFromEditor(0.0);
    client::aaxCompareChunk(client, record.bytes.data(), record.bytes.size(), equal);
    // Setting the gain back to 0.0 makes the two equal again, so the compare reads the current
    // state rather than whether anything changed.
    EXPECT_TRUE(equal);

    // Only the current index differs: a chunk of index 1 without values.
    Bytes indexOnly = record.data();
    // Keeping 24 bytes keeps only the header. Index 1 at offset 16 and a zero value count at 20
    // mean the restore changes the current index alone.
    indexOnly.resize(24);
    indexOnly[16] = 1;
    std::fill(indexOnly.begin() + 20, indexOnly.end(), 0);
    client.presetBank().restoreStateChunk(indexOnly.data(), indexOnly.size());
    client::aaxCompareChunk(client, record.bytes.data(), record.bytes.size(), equal);
    EXPECT_FALSE(equal);

    Record shortRecord(140);
    shortRecord.bytes = record.bytes;
    // With a size of 100 the compare sees a shorter chunk and reports a difference.
    shortRecord.setSize(100);
    client::aaxCompareChunk(client, shortRecord.bytes.data(), shortRecord.bytes.size(), equal);
    EXPECT_FALSE(equal);
}

TEST(AaxChunk, ANullRecordIsRefused) {
    DescribedClient client;
    bool equal = true;
    EXPECT_EQ(client::aaxGetChunk(client, kVrln, nullptr), -20007);
    EXPECT_EQ(client::aaxSetChunk(client, kVrln, nullptr, 200), -20007);
    // Compare succeeds on a null record but reports it unequal.
    EXPECT_EQ(client::aaxCompareChunk(client, nullptr, 200, equal), 0);
    EXPECT_FALSE(equal);
}

TEST(AaxChunk, SetAppliesAValidRecord) {
    DescribedClient source, target;
    source.presetBank().switchToPreset(2);
    Record record(140);
    ASSERT_EQ(client::aaxGetChunk(source, kVrln, record.bytes.data()), 0);
    EXPECT_EQ(client::aaxSetChunk(target, kVrln, record.bytes.data(), record.bytes.size()), 0);
    EXPECT_EQ(target.chunk(), source.chunk());
}

struct AaxRefusalCase {
    const char* name;
    uint32_t chunkId;
    std::function<void(Record&)> breakIt;
    size_t recordBytesCut;  // bytes taken off the real record length
};

class AaxSetRefused : public ::testing::TestWithParam<AaxRefusalCase> {};

TEST_P(AaxSetRefused, ReturnsMinus20007AndChangesNothing) {
    DescribedClient source, target;
    source.presetBank().switchToPreset(2);
    Record record(140);
    ASSERT_EQ(client::aaxGetChunk(source, kVrln, record.bytes.data()), 0);
    GetParam().breakIt(record);
    const Bytes before = target.chunk();
    EXPECT_EQ(client::aaxSetChunk(target, GetParam().chunkId, record.bytes.data(),
                                  record.bytes.size() - GetParam().recordBytesCut),
              -20007);
    EXPECT_EQ(target.chunk(), before);
}

// bytes[56] is the first chunk byte. A size of 141 is one more than the 140 data bytes present,
// and cutting 150 from 196 leaves 46 bytes, less than the 56-byte header. Sizes 0 and 139 give an
// empty chunk and one cut inside the last value.
INSTANTIATE_TEST_SUITE_P(
    Cases, AaxSetRefused,
    ::testing::Values(AaxRefusalCase{"other_identifier", 0x12345678, [](Record&) {}, 0},
                      AaxRefusalCase{"bad_magic", kVrln, [](Record& r) { r.bytes[56] = 0x92; }, 0},
                      AaxRefusalCase{"negative_size", kVrln, [](Record& r) { r.setSize(-1); }, 0},
                      AaxRefusalCase{"size_beyond_record", kVrln, [](Record& r) { r.setSize(141); }, 0},
                      AaxRefusalCase{"record_shorter_than_header", kVrln, [](Record&) {}, 150},
                      AaxRefusalCase{"size_zero", kVrln, [](Record& r) { r.setSize(0); }, 0},
                      AaxRefusalCase{"cut_in_the_values", kVrln, [](Record& r) { r.setSize(139); }, 0}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
