// The render session: preset and parameter choice by text, state chunks, host-like processing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "client/float_parameter.h"
#include "plugin/vorlane_description.h"
#include "render_session.h"

namespace {

using render::RenderError;
using render::RenderSession;

double plainValue(RenderSession& s, int32_t index) {
    return static_cast<const client::FloatParameter*>(s.client().parameterAt(index))->value();
}

// Each row picks a preset by its name, with letter case ignored, or by its number, with
// surrounding spaces ignored. A fresh session for each row keeps one choice from carrying into the
// next, so "4-band limit" must land on index 2 and " 0 " must trim to 0.
TEST(RenderSession, PresetsByNameIgnoringCaseOrByNumber) {
    struct Row {
        const char* text;
        int index;
    };
    for (const Row& row : {Row{"Soft Master", 1}, Row{"4-band limit", 2}, Row{"3", 3}, Row{" 0 ", 0}}) {
        RenderSession s;
        s.choosePreset(row.text);
        EXPECT_EQ(s.client().presetBank().currentIndex(), row.index) << row.text;
    }
    RenderSession s;
    // Choosing preset 3 by name must load its values as well as its index, which shows here as F1
    // reading a plain 80.
    s.choosePreset("Low-End Control");
    EXPECT_NEAR(plainValue(s, plugin::kF1), 80, 1e-3);
    // Each text must throw RenderError. "4" is one past the last preset number 3, "Loud" names no
    // preset, and the empty string, a negative number and a number too large for an int are
    // refused as well.
    for (const char* bad : {"4", "Loud", "", "-1", "99999999999999999999"}) {
        try {
            s.choosePreset(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const RenderError& e) {
            // The message lists the presets there are.
            EXPECT_NE(std::string(e.what()).find("3 \"Low-End Control\""), std::string::npos) << e.what();
        }
    }
}

// The name before '=' is matched with case and spaces ignored. The text after it is parsed by that
// parameter's own rules, so "yes" turns the switch Solo Low to normalized 1.0 and "300" becomes a
// plain 300 for Release HM.
TEST(RenderSession, ParametersByNameWithTheirOwnTextParsing) {
    RenderSession s;
    s.setParameter("Threshold L=-20");
    s.setParameter("  release hm =  300 ");
    s.setParameter("Solo Low=yes");
    EXPECT_NEAR(plainValue(s, plugin::kThresholdL), -20, 1e-9);
    EXPECT_NEAR(plainValue(s, plugin::kReleaseHM), 300, 1e-6);
    EXPECT_EQ(s.client().parameterAt(plugin::kSoloLow)->normalizedValue(), 1.0);
    // A missing '=', an unknown name and text the parameter cannot parse each throw RenderError.
    for (const char* bad : {"Threshold L", "Nope=1", "Threshold L=loud"})
        EXPECT_THROW(s.setParameter(bad), RenderError) << bad;
}

// Threshold L accepts both ends of its range, -36 and 0, and refuses -36.5, 5, nan and -inf
// instead of clamping them. F1 takes 20000 but not 1e9 or 39, and Ratio L refuses 0.5.
TEST(RenderSession, ParameterNumbersOutsideTheRangeAreRefusedNotMovedToTheEnd) {
    struct Row {
        const char* assignment;
        bool accepted;
    };
    for (const Row& row :
         {Row{"Threshold L=-36", true}, Row{"Threshold L=0", true}, Row{"Threshold L=-36.5", false},
          Row{"Threshold L=5", false}, Row{"Threshold L=nan", false}, Row{"Threshold L=-inf", false},
          Row{"F1=20000", true}, Row{"F1=1e9", false}, Row{"F1=39", false}, Row{"Ratio L=0.5", false}}) {
        RenderSession s;
        // The default normalized value is compared exactly after a refusal, so a refused
        // assignment must leave the stored value untouched rather than merely close to where it
        // was.
        const double before = s.client().parameterAt(plugin::kThresholdL)->normalizedValue();
        if (row.accepted) {
            EXPECT_NO_THROW(s.setParameter(row.assignment)) << row.assignment;
        } else {
            EXPECT_THROW(s.setParameter(row.assignment), RenderError) << row.assignment;
            EXPECT_EQ(s.client().parameterAt(plugin::kThresholdL)->normalizedValue(), before)
                << row.assignment;
        }
    }
}

TEST(RenderSession, StateChunkRoundTripAndTheChunksOwnErrorMessage) {
    RenderSession a;
    a.choosePreset("4-Band Limit");
    a.setParameter("Output Gain=3");
    const std::string chunk = a.saveState();
    // The chunk for this state is 140 bytes, so any change to the chunk layout shows up here
    // first.
    EXPECT_EQ(chunk.size(), 140u);
    RenderSession b;
    b.loadState(chunk);
    // Saving b right after loading must give the same bytes, so load followed by save loses
    // nothing for this state.
    EXPECT_EQ(b.saveState(), chunk);
    try {
        // The RenderError carries the chunk reader's own message, and for this text that message
        // mentions the magic number.
        b.loadState("not a chunk");
        FAIL() << "accepted a bad chunk";
    } catch (const RenderError& e) {
        EXPECT_NE(std::string(e.what()).find("magic number"), std::string::npos) << e.what();
    }
}

TEST(RenderSession, MonoStaysMonoAndBlockSizeDoesNotChangeTheResult) {
    render::Audio in;
    in.sampleRate = 44100;
    // One channel of 5000 samples: a sine of amplitude 0.8 that advances 0.05 radians per sample.
    in.channels.assign(1, std::vector<float>(5000));
    for (size_t i = 0; i < 5000; ++i)
        in.channels[0][i] = static_cast<float>(0.8 * std::sin(0.05 * static_cast<double>(i)));
    RenderSession a, b;
    a.setParameter("Threshold L=-30");
    b.setParameter("Threshold L=-30");
    // Block size 512 splits 5000 frames into 9 blocks plus 392 frames, and block size 333 into 15
    // blocks plus 5. Outputs that match sample for sample therefore show that block boundaries do
    // not affect the result.
    const render::Audio x = a.process(in, 512);
    const render::Audio y = b.process(in, 333);
    ASSERT_EQ(x.channels.size(), 1u);
    EXPECT_EQ(x.sampleRate, 44100);
    EXPECT_EQ(x.channels, y.channels);
    const render::RenderSummary summary = a.summary(x);
    // With Threshold L at -30, entry 0 of the reductions exceeds 1 dB, entry 3 stays at exactly 0
    // and the output peak stays below 0 dB.
    EXPECT_GT(summary.peakGainReductionDb[0], 1.0);
    EXPECT_EQ(summary.peakGainReductionDb[3], 0.0);
    EXPECT_LT(summary.outputPeakDb, 0.0);
}

TEST(RenderSummary, NonFiniteSamplesAreCountedAndLeftOutOfThePeak) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        std::vector<float> samples;
        float peak;
        int64_t nonFinite;
    };
    for (const Row& row :
         {Row{{0.25f, -0.5f}, 0.5f, 0}, Row{{0.25f, nan, -0.5f}, 0.5f, 1},
          Row{{nan, 0.1f, -inf, inf}, 0.1f, 3}, Row{{nan}, 0.0f, 1},
          // four at a time, then the rest: the peak in either part
          Row{{0.25f, nan, -0.75f, inf, 0.5f, -inf, -0.125f, nan, 0.5f}, 0.75f, 4},
          Row{{nan, -inf, 0.25f, 0.0f, -0.5f, 0.125f, inf, -0.25f, 0.0f, -1.0f, nan}, 1.0f, 4}}) {
        // add() counts NaN and both infinities, and takes the peak absolute value only over finite
        // samples. For {nan} that leaves a peak of 0 with one sample counted.
        render::OutputLevel level;
        level.add(row.samples.data(), row.samples.size());
        EXPECT_EQ(level.peak, row.peak);
        EXPECT_EQ(level.nonFiniteSamples, row.nonFinite);
        render::RenderSummary summary;
        summary.nonFiniteSamples = level.nonFiniteSamples;
        const std::string text = render::summaryText(summary);
        // summaryText names non-finite samples only when the count is above zero. It then prints
        // the label, padded with spaces, followed by the count and a space.
        EXPECT_EQ(text.find("non-finite samples") != std::string::npos, row.nonFinite > 0) << text;
        if (row.nonFinite > 0) {
            EXPECT_NE(text.find("non-finite samples       " + std::to_string(row.nonFinite) + " "),
                      std::string::npos)
                << text;
        }
    }
}

TEST(RenderSession, DemoSignalIsTenSecondsOfStereoBelowFullScale) {
    const render::Audio demo = render::makeDemoSignal();
    EXPECT_EQ(demo.channels.size(), 2u);
    // 480000 frames for ten seconds implies 48000 frames per second.
    EXPECT_EQ(demo.frames(), 480000);
    RenderSession s;
    // All four thresholds sit at their lowest accepted value, -36, so that each band's peak
    // reduction on the demo exceeds 0.5 dB.
    s.setParameter("Threshold L=-36");
    s.setParameter("Threshold LM=-36");
    s.setParameter("Threshold HM=-36");
    s.setParameter("Threshold H=-36");
    const render::RenderSummary summary = s.summary(s.process(demo, 512));
    for (double reduction : summary.peakGainReductionDb)
        EXPECT_GT(reduction, 0.5);  // every band has something to compress
}

}  // namespace
