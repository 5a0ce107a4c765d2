// The editor root: its 50 widgets with their classes, order, rectangles and parameters, the
// listener bindings, the labels at the defaults, what the controls show and edit, the
// mouse dispatch through the headless window, and the window's lifecycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <vector>

#include "brdgui/bitmap.h"
#include "brdgui/imagelogo.h"
#include "brdgui/paramlabel.h"
#include "framework/ui/open_url.h"
#include "framework/ui/widgets.h"
#include "framework/ui/window_backend.h"
#include "gui/assets.h"
#include "gui/vorlane_gui.h"
#include "gui_fixture.h"

namespace {

using framework::IntRect;
using framework::OwnedImage;
using framework::RGBA;
using guitest::HostEvent;

// The kinds of child the structure test tells apart; LabelA and LabelB are both checked as
// UIParamLabel there, so the split only records which of the two label formats each one uses.
enum class Kind { Slider, Knob, LabelA, LabelB, Switch, Display, Gloss, Logo };

// One expected child: what it must be, the parameter it edits, and its rectangle in editor
// coordinates.
struct ChildSpec {
    Kind kind;
    int32_t param;  // -1: none
    // Right and bottom are exclusive: the slider's {34, 227, 58, 397} is 24 x 170, the size of one
    // frame of its filmstrip.
    IntRect rect;
};

// The layout, written out from the editor's tables: band b shifted right by 192 x b.
std::vector<ChildSpec> expectedChildren() {
    // Builds the 50 expected children in the editor's order: the 20 band controls (five per band,
    // band by band), the 20 value labels in the same order, the band display, the gloss, the four
    // solo switches, the auto gain switch, the output gain knob with its label, and the logo. For
    // example, band 2's attack knob is shift({85, 253, 135, 303}, 2) = {469, 253, 519, 303} with
    // parameter 5 x 2 + 1 = 11.
    std::vector<ChildSpec> v;
    // Only the horizontal position changes from band to band; 192 pixels is the band pitch, so
    // band 3 sits 576 pixels right of band 0.
    auto shift = [](IntRect r, int32_t b) { return r.offset(192 * b, 0); };
    for (int32_t b = 0; b < 4; ++b) {
        v.push_back({Kind::Slider, 5 * b, shift({34, 227, 58, 397}, b)});
        v.push_back({Kind::Knob, 5 * b + 1, shift({85, 253, 135, 303}, b)});
        v.push_back({Kind::Knob, 5 * b + 2, shift({150, 253, 200, 303}, b)});
        v.push_back({Kind::Knob, 5 * b + 3, shift({85, 337, 135, 387}, b)});
        v.push_back({Kind::Knob, 5 * b + 4, shift({150, 337, 200, 387}, b)});
    }
    for (int32_t b = 0; b < 4; ++b) {
        // Band 0's threshold label has its own rectangle; bands 1 to 3 take a taller one, shifted.
        v.push_back({Kind::LabelA, 5 * b, b == 0 ? IntRect{23, 395, 73, 410} : shift({23, 377, 71, 427}, b)});
        // These label rectangles overlap the knobs below them (attack label {87, 183, 135, 303}
        // covers knob {85, 253, 135, 303}); the press tests show that presses still reach the
        // knob.
        v.push_back({Kind::LabelA, 5 * b + 1, shift({87, 183, 135, 303}, b)});
        v.push_back({Kind::LabelA, 5 * b + 2, shift({152, 183, 202, 303}, b)});
        v.push_back({Kind::LabelB, 5 * b + 3, shift({87, 267, 135, 387}, b)});
        v.push_back({Kind::LabelB, 5 * b + 4, shift({152, 267, 202, 387}, b)});
    }
    // The band display starts at (15, 50), so display x = window x - 15 and display y = window y -
    // 50 in the tests below.
    v.push_back({Kind::Display, -1, {15, 50, 785, 225}});
    v.push_back({Kind::Gloss, -1, {0, 0, 799, 449}});
    // Solo switches edit parameters 20 to 23; 24 to 26 (the crossovers) have no widget of their
    // own and are edited only through the band display.
    for (int32_t b = 0; b < 4; ++b) v.push_back({Kind::Switch, 20 + b, shift({124, 412, 157, 426}, b)});
    v.push_back({Kind::Switch, 27, {710, 27, 744, 41}});
    v.push_back({Kind::Knob, 28, {632, 15, 657, 40}});
    v.push_back({Kind::LabelB, 28, {574, 15, 624, 40}});
    v.push_back({Kind::Logo, -1, {612, 434, 782, 449}});
    return v;
}

// Fixture: one editor on the fixture's client, a headless window drawing it, and a first full
// render so window->image() holds a complete frame before any test looks at pixels.
class EditorTest : public ::testing::Test, protected guitest::ClientWithHost {
protected:
    EditorTest() {
        editor = std::make_unique<gui::VorlaneGUI>(&client);
        // The window is built on a reference to the editor, so the destructor resets the window
        // first.
        window = std::make_unique<framework::HeadlessWindow>(*editor);
        editor->invalidateAll();
        window->render();
    }
    ~EditorTest() override {
        window.reset();
        editor.reset();
    }

    // copyText fills the fixed buffer and returns the length used, so the string is built from
    // that count and not from a terminator.
    std::string labelText(brdgui::UIParamLabel* label) {
        char text[brdgui::UIParamLabel::kTextBufferSize];
        const int32_t n = label->copyText(text);
        return std::string(text, size_t(n));
    }
    // Reads the last image the window rendered; call window->render() after a change before
    // reading.
    RGBA pixel(int32_t x, int32_t y) const { return window->image().at(x, y); }

    // Every pixel of `rect` is the image's pixel blended over the background (nothing else
    // drawn there). `rows` limits the check to the top rows of the rectangle.
    void expectImageOverBackground(const IntRect& rect, const OwnedImage& image, int32_t frameTop,
                                   int32_t rows) {
        // For each checked pixel the expected colour is the filmstrip pixel blended over the same
        // point of the background; frameTop picks the frame, e.g. frame 30 of the 50-pixel knob
        // strip starts at row 1500.
        const OwnedImage& bg = editor->background();
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < rect.width(); ++x) {
                const RGBA want =
                    framework::blendPixel(image.at(x, frameTop + y), bg.at(rect.left + x, rect.top + y));
                // ASSERT stops at the first wrong pixel and reports its offset inside the
                // rectangle.
                ASSERT_EQ(pixel(rect.left + x, rect.top + y), want) << x << "," << y;
            }
    }

    std::unique_ptr<gui::VorlaneGUI> editor;
    std::unique_ptr<framework::HeadlessWindow> window;
};

// ---- Structure --------------------------------------------------------------------------------

TEST_F(EditorTest, FiftyChildrenInOrderWithTheirClassesRectanglesAndParameters) {
    // Compares the editor's children one by one with the layout table: position, parent, z order,
    // class and bound parameter.
    const std::vector<ChildSpec> want = expectedChildren();
    ASSERT_EQ(editor->childCount(), int32_t(want.size()));
    ASSERT_EQ(want.size(), 50u);
    for (int32_t i = 0; i < editor->childCount(); ++i) {
        SCOPED_TRACE("child " + std::to_string(i));
        framework::UIElement* child = editor->child(i);
        const ChildSpec& spec = want[size_t(i)];
        EXPECT_EQ(child->position, spec.rect);
        EXPECT_EQ(child->parent, editor.get());
        EXPECT_EQ(child->zOrder, 0);
        // Each child must lie inside the 800 x 450 editor.
        EXPECT_TRUE(IntRect({0, 0, 800, 450}).contains(child->position));
        switch (spec.kind) {
            case Kind::Slider: {
                auto* s = dynamic_cast<framework::UIFilmstripSlider*>(child);
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->parameter().paramIndex(), spec.param);
                EXPECT_TRUE(s->isAnimated());
                break;
            }
            case Kind::Knob: {
                auto* k = dynamic_cast<framework::UIFilmstripKnob*>(child);
                ASSERT_NE(k, nullptr);
                EXPECT_EQ(k->parameter().paramIndex(), spec.param);
                EXPECT_FALSE(k->isAnimated());
                break;
            }
            case Kind::LabelA:
            case Kind::LabelB:
                EXPECT_NE(dynamic_cast<brdgui::UIParamLabel*>(child), nullptr);
                break;
            case Kind::Switch: {
                auto* s = dynamic_cast<framework::UIImageSwitch*>(child);
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->parameter().paramIndex(), spec.param);
                break;
            }
            case Kind::Display:
                EXPECT_EQ(child, editor->bandDisplay());
                break;
            case Kind::Gloss:
                // typeid, not dynamic_cast: the gloss must be exactly a UIBitmap, not some class
                // derived from it.
                EXPECT_EQ(typeid(*child), typeid(brdgui::UIBitmap));
                EXPECT_EQ(child, editor->gloss());
                break;
            case Kind::Logo:
                ASSERT_NE(dynamic_cast<brdgui::UIImageLogo*>(child), nullptr);
                // The logo's link is the client's homepage, compared as text.
                EXPECT_STREQ(editor->logo()->url(), std::string(client.identity().homepage).c_str());
                break;
        }
    }
}

// The editor, its background and the window all agree on 800 x 450; a dirty margin of 0 means a
// redraw covers exactly the invalidated rectangle.
TEST_F(EditorTest, EditorIs800By450AndRepaintsExactly) {
    int w = 0, h = 0;
    editor->windowSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 450);
    EXPECT_EQ(editor->dirtyMargin(), 0);
    EXPECT_EQ(editor->background().width(), 800);
    EXPECT_EQ(editor->background().height(), 450);
}

// The named per-band members match the child list: controls at 5b + i, labels at 20 + 5b + i, solo
// switch at 42 + b, then the four single widgets at 46 to 49.
TEST_F(EditorTest, NamedAccessorsMatchTheChildList) {
    for (int32_t b = 0; b < 4; ++b) {
        const auto& w = editor->band(b);
        const framework::UIElement* controls[] = {w.thresholdSlider, w.attackKnob, w.releaseKnob, w.ratioKnob,
                                                  w.gainKnob};
        const framework::UIElement* labels[] = {w.thresholdLabel, w.attackLabel, w.releaseLabel, w.ratioLabel,
                                                w.gainLabel};
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(controls[i], editor->child(5 * b + i));
            EXPECT_EQ(labels[i], editor->child(20 + 5 * b + i));
        }
        EXPECT_EQ(w.soloSwitch, editor->child(42 + b));
    }
    EXPECT_EQ(editor->autoGainSwitch(), editor->child(46));
    EXPECT_EQ(editor->outputGainKnob(), editor->child(47));
    EXPECT_EQ(editor->outputGainLabel(), editor->child(48));
    EXPECT_EQ(editor->logo(), editor->child(49));
}

// Counts how many listeners the editor adds to each of the 29 parameters, as differences from a
// baseline taken with no editor alive, so listeners owned by anything else do not count.
TEST_F(EditorTest, ListenersPerParameterAndNoneLeftAfterDestruction) {
    // Threshold: slider, label, band display; attack to gain: knob and label; solo and auto
    // gain: switch; crossovers: band display; output gain: knob and label.
    std::array<int32_t, 29> want{};
    for (int32_t b = 0; b < 4; ++b) {
        want[size_t(5 * b)] = 3;
        for (int32_t i = 1; i < 5; ++i) want[size_t(5 * b + i)] = 2;
        want[size_t(20 + b)] = 1;
    }
    // Parameters 24 to 26 each have one listener: the band display.
    want[24] = want[25] = want[26] = 1;
    want[27] = 1;
    want[28] = 2;

    // The fixture's editor is destroyed first; otherwise its listeners would be in the baseline
    // and the new editor's would not stand out.
    window.reset();
    editor.reset();
    std::array<int32_t, 29> before{};
    for (int32_t i = 0; i < 29; ++i) before[size_t(i)] = client.parameterAt(i)->listenerCount();

    // Built without a window, so only the editor's own construction adds listeners.
    editor = std::make_unique<gui::VorlaneGUI>(&client);
    for (int32_t i = 0; i < 29; ++i)
        EXPECT_EQ(client.parameterAt(i)->listenerCount() - before[size_t(i)], want[size_t(i)]) << i;

    // Destroying the editor must return every count to the baseline.
    editor.reset();
    for (int32_t i = 0; i < 29; ++i)
        EXPECT_EQ(client.parameterAt(i)->listenerCount(), before[size_t(i)]) << i;
}

// With every parameter at its default, each band's five labels and the output gain label show
// these texts.
TEST_F(EditorTest, LabelsAtTheDefaults) {
    for (int32_t b = 0; b < 4; ++b) {
        const auto& w = editor->band(b);
        EXPECT_EQ(labelText(w.thresholdLabel), "-3.00dB");
        EXPECT_EQ(labelText(w.attackLabel), "20.00ms");
        EXPECT_EQ(labelText(w.releaseLabel), "40.00ms");
        EXPECT_EQ(labelText(w.ratioLabel), "4.00 ");
        EXPECT_EQ(labelText(w.gainLabel), "0.00 dB");
    }
    EXPECT_EQ(labelText(editor->outputGainLabel()), "0.00 dB");
}

// Each band gets different values, so a label wired to another band's parameter would show the
// wrong number; e.g. band 2's threshold goes to -12 and must read "-12.0dB".
TEST_F(EditorTest, EachLabelFollowsItsOwnBandsParameter) {
    // Distinct values per band: kind A keeps 4 digits, kind B 3.
    for (int32_t b = 0; b < 4; ++b) {
        floatParam(5 * b).applyFromHost(floatParam(5 * b).valueToNormalized(-10.0 - b));
        floatParam(5 * b + 1).applyFromHost(floatParam(5 * b + 1).valueToNormalized(100.0 * (b + 1)));
        floatParam(5 * b + 3).applyFromHost(floatParam(5 * b + 3).valueToNormalized(10.0 + b));
    }
    floatParam(28).applyFromHost(floatParam(28).valueToNormalized(-12.0));
    for (int32_t b = 0; b < 4; ++b) {
        const auto& w = editor->band(b);
        EXPECT_EQ(labelText(w.thresholdLabel), std::to_string(-10 - b) + ".0dB");
        EXPECT_EQ(labelText(w.attackLabel), std::to_string(100 * (b + 1)) + ".0ms");
        EXPECT_EQ(labelText(w.ratioLabel), std::to_string(10 + b) + ".0 ");
        // Release is left at its default; its label must keep the default text.
        EXPECT_EQ(labelText(w.releaseLabel), "40.00ms");
    }
    // Output gain at -12 shows no decimals at all.
    EXPECT_EQ(labelText(editor->outputGainLabel()), "-12 dB");
}

// ---- What the controls show -----------------------------------------------------------------

struct FrameCase {
    // One frame check: which child to look at, which parameter to set, the normalized value and
    // the filmstrip frame it must show.
    const char* name;
    int32_t child;  // index in the child list
    int32_t param;
    double normalized;
    int32_t frame;
};

// Parameterized over FrameCase; the fixture's editor and window are reused as they are.
class FrameTest : public EditorTest, public ::testing::WithParamInterface<FrameCase> {};

// Sets the parameter from the host, renders, and compares the control's rectangle with the
// expected filmstrip frame over the background.
TEST_P(FrameTest, ControlShowsItsFilmstripFrameOverTheBackground) {
    const FrameCase& c = GetParam();
    client.parameterAt(c.param)->applyFromHost(c.normalized);
    window->render();
    const framework::UIElement* child = editor->child(c.child);
    const IntRect r = child->position;
    // The strip is chosen by the control's height: 170 for the slider, 25 for the small output
    // knob, and 50 for the band knobs.
    const bool slider = r.height() == 170;
    const bool small = r.height() == 25;
    const OwnedImage strip =
        slider  ? framework::decodeImageRgba(gui::assets::slider_png, gui::assets::slider_png_size)
        : small ? framework::decodeImageRgba(gui::assets::knob_small_png, gui::assets::knob_small_png_size)
                : framework::decodeImageRgba(gui::assets::knob_png, gui::assets::knob_png_size);
    // Every strip holds 60 frames stacked vertically, each as tall as the control.
    ASSERT_EQ(strip.height(), 60 * r.height());
    // The slider's last rows lie under its threshold label; compare above them.
    expectImageOverBackground(r, strip, c.frame * r.height(), slider ? 160 : r.height());
}

// Child 11 is band 2's attack knob, child 47 the output gain knob, and child 5 band 1's threshold
// slider. Frames run 0 to 59, and 0.5 maps to 30 (roundf(59 x 0.5) = roundf(29.5)).
INSTANTIATE_TEST_SUITE_P(Frames, FrameTest,
                         ::testing::Values(FrameCase{"band_knob_min", 11, 11, 0.0, 0},
                                           FrameCase{"band_knob_half", 11, 11, 0.5, 30},
                                           FrameCase{"band_knob_max", 11, 11, 1.0, 59},
                                           FrameCase{"output_knob_min", 47, 28, 0.0, 0},
                                           FrameCase{"output_knob_half", 47, 28, 0.5, 30},
                                           FrameCase{"output_knob_max", 47, 28, 1.0, 59},
                                           FrameCase{"slider_min", 5, 5, 0.0, 0},
                                           FrameCase{"slider_half", 5, 5, 0.5, 30},
                                           FrameCase{"slider_max", 5, 5, 1.0, 59}),
                         guitest::CaseName());

// Switch images are 34 x 14, so all 14 rows are compared. Parameter 22 is band 2's solo and 27 is
// auto gain; both start off.
TEST_F(EditorTest, SwitchesShowTheOnImageWhileTheirParameterIsOn) {
    const OwnedImage on =
        framework::decodeImageRgba(gui::assets::switch_on_png, gui::assets::switch_on_png_size);
    const OwnedImage off =
        framework::decodeImageRgba(gui::assets::switch_off_png, gui::assets::switch_off_png_size);
    const IntRect solo = editor->band(2).soloSwitch->position;
    const IntRect autoGain = editor->autoGainSwitch()->position;
    expectImageOverBackground(solo, off, 0, 14);
    expectImageOverBackground(autoGain, off, 0, 14);

    // Bool parameters take 1.0 as on.
    boolParam(22).applyFromHost(1.0);
    boolParam(27).applyFromHost(1.0);
    window->render();
    expectImageOverBackground(solo, on, 0, 14);
    expectImageOverBackground(autoGain, on, 0, 14);
    // The other solo switches are unchanged.
    expectImageOverBackground(editor->band(1).soloSwitch->position, off, 0, 14);
}

// A host change to band 1's threshold must queue exactly three repaints: its slider, its label and
// the band display.
TEST_F(EditorTest, HostAutomationOfAThresholdRepaintsSliderLabelAndBandDisplay) {
    IntRect queued[framework::UIContext::kQueueCapacity];
    // Drains whatever the fixture's setup left queued, so the next take holds only this change's
    // rectangles.
    editor->uiContext().takeQueued(queued);

    floatParam(5).applyFromHost(0.25);  // threshold low-mid: -27 dB
    const int32_t n = editor->uiContext().takeQueued(queued);
    std::vector<IntRect> got(queued, queued + n);
    const std::vector<IntRect> want = {editor->band(1).thresholdSlider->position,
                                       editor->band(1).thresholdLabel->position,
                                       editor->bandDisplay()->position};
    EXPECT_EQ(got.size(), want.size());
    for (const IntRect& r : want) EXPECT_NE(std::find(got.begin(), got.end(), r), got.end());

    EXPECT_EQ(labelText(editor->band(1).thresholdLabel), "-27.0dB");
    // The slider's frame comes from the same rounding as the filmstrips: roundf(59 x 0.25) =
    // roundf(14.75) = 15.
    EXPECT_EQ(editor->band(1).thresholdSlider->currentFrame(), 15);  // roundf(59 x 0.25)

    // Repainted, the band display shows the line on row 174 - roundf(174 x 0.25) = 130 of the
    // low-mid span (x1 = 192 to x2 - 1 = 384), with ticks at its ends.
    for (int32_t i = 0; i < n; ++i) editor->uiContext().queueRedraw(queued[i]);
    window->render();
    const framework::ConstImageView buffer = editor->bandDisplay()->colourBuffer();
    constexpr RGBA kCyan{0, 255, 242, 255};
    // The points lie along the line, plus one point one row above the left end and one point one
    // row below the right end, where the end ticks are.
    for (auto [x, y] : {std::pair{192, 130}, {300, 130}, {383, 130}, {192, 129}, {383, 131}})
        EXPECT_EQ(buffer.at(x, y), kCyan) << x << "," << y;
    EXPECT_NE(buffer.at(300, 14), kCyan);  // the old line is gone
}

// The gloss is transparent outside the band display and at most alpha 38 over it, so it only tints
// the display.
TEST_F(EditorTest, GlossLiesOverTheBandDisplayOnly) {
    const OwnedImage gloss = framework::decodeImageRgba(gui::assets::gloss_png, gui::assets::gloss_png_size);
    ASSERT_EQ(gloss.width(), 800);
    ASSERT_EQ(gloss.height(), 450);
    for (int32_t y = 0; y < 450; ++y)
        for (int32_t x = 0; x < 800; ++x) {
            const bool overDisplay = x >= 15 && x <= 784 && y >= 50 && y <= 224;
            const uint8_t a = gloss.at(x, y).a;
            ASSERT_TRUE(overDisplay ? a <= 38 : a == 0) << x << "," << y;
        }
    // Over the band display, the picture is the display blended under the gloss.
    const auto* display = editor->bandDisplay();
    const framework::ConstImageView buffer = display->colourBuffer();
    for (auto [x, y] : {std::pair{20, 60}, {400, 100}, {700, 200}}) {
        // Under the gloss, the display's buffer pixel (in display coordinates) is composited over
        // the background at full opacity, and then the gloss is blended on top.
        const RGBA under =
            framework::compositeRounded(buffer.at(x - 15, y - 50), editor->background().at(x, y), 255);
        EXPECT_EQ(pixel(x, y), framework::blendPixel(gloss.at(x, y), under)) << x << "," << y;
    }
}

// Decodes each embedded image and checks its size; filmstrips are 60 frames tall, and the
// crossover handle is 22 x 22.
TEST(EditorArtwork, SizesFrameLayoutsAndTransparentEdges) {
    struct Asset {
        const char* name;
        const unsigned char* data;
        unsigned int size;
        int32_t width, height;
    };
    using namespace gui::assets;
    const Asset assets[] = {
        {"background", background_png, background_png_size, 800, 450},
        {"knob", knob_png, knob_png_size, 50, 60 * 50},
        {"small knob", knob_small_png, knob_small_png_size, 25, 60 * 25},
        {"slider", slider_png, slider_png_size, 24, 60 * 170},
        {"switch on", switch_on_png, switch_on_png_size, 34, 14},
        {"switch off", switch_off_png, switch_off_png_size, 34, 14},
        {"gloss", gloss_png, gloss_png_size, 800, 450},
        {"logo", logo_png, logo_png_size, 170, 15},
        {"crossover handle", crossover_handle_png, crossover_handle_png_size, 22, 22},
    };
    for (const Asset& a : assets) {
        SCOPED_TRACE(a.name);
        const OwnedImage img = framework::decodeImageRgba(a.data, a.size);
        EXPECT_EQ(img.width(), a.width);
        EXPECT_EQ(img.height(), a.height);
    }

    const OwnedImage background = framework::decodeImageRgba(background_png, background_png_size);
    // The background is fully opaque, so anything blended over it gives a fully defined pixel.
    for (int32_t y = 0; y < background.height(); ++y)
        for (int32_t x = 0; x < background.width(); ++x)
            ASSERT_EQ(background.at(x, y).a, 255) << x << "," << y;
    // The solo switches show 33 of the 34 columns: the last one is kept transparent.
    for (const unsigned char* png : {switch_on_png, switch_off_png}) {
        const OwnedImage img =
            framework::decodeImageRgba(png, png == switch_on_png ? switch_on_png_size : switch_off_png_size);
        for (int32_t y = 0; y < img.height(); ++y) EXPECT_EQ(img.at(33, y).a, 0) << y;
    }
}

// ---- Mouse ------------------------------------------------------------------------------------

TEST_F(EditorTest, ClickOnASwitchInvertsItsParameterAsOneEdit) {
    // A press and release inside band 3's solo switch turns parameter 23 on, reported as a single
    // begin, value 1.0 and end.
    const IntRect r = editor->band(3).soloSwitch->position;
    window->press(r.left + 5, r.top + 5);
    window->release(r.left + 5, r.top + 5);
    EXPECT_TRUE(boolParam(23).value());
    const std::vector<HostEvent> want = {
        {HostEvent::Begin, 23}, {HostEvent::Automation, 23, 1.0f}, {HostEvent::End, 23}};
    EXPECT_EQ(host.events, want);

    host.events.clear();
    // (720, 30) lies on the auto gain switch; a right-button click toggles it too, with one
    // automation event.
    window->press(720, 30, framework::MouseButton::Right);  // auto gain, any button
    window->release(720, 30, framework::MouseButton::Right);
    EXPECT_TRUE(boolParam(27).value());
    EXPECT_EQ(host.count(HostEvent::Automation), 1);
}

// A press point and the parameter that an upward drag from it must raise.
struct PressCase {
    const char* name;
    int32_t x, y;
    int32_t param;  // parameter a vertical drag from there changes; -1: none
};

class PressTest : public EditorTest, public ::testing::WithParamInterface<PressCase> {};

// Records all 29 values, drags 20 pixels up from the point, and checks that only the expected
// parameter rose while every other one stayed exactly equal.
TEST_P(PressTest, VerticalDragFromAPointReachesTheControlUnderIt) {
    const PressCase& c = GetParam();
    std::array<double, 29> before{};
    for (int32_t i = 0; i < 29; ++i) before[size_t(i)] = client.parameterAt(i)->normalizedValue();

    window->drag(c.x, c.y, 0, -20, 4);
    for (int32_t i = 0; i < 29; ++i) {
        if (i == c.param)
            EXPECT_GT(client.parameterAt(i)->normalizedValue(), before[size_t(i)]) << i;
        else
            EXPECT_EQ(client.parameterAt(i)->normalizedValue(), before[size_t(i)]) << i;
    }
    // Where nothing is hit, the host must not even hear a gesture begin or end.
    if (c.param < 0) {
        EXPECT_TRUE(host.events.empty());
    }
}

// (86, 254) is inside band 0's attack knob rectangle but outside its round face. (751, 362) is the
// centre of band 3's gain knob (parameter 19). (227, 230) is near the top of band 1's threshold
// slider, so any point of the slider works. (644, 27) is the centre of the output gain knob. (111,
// 243) is inside the attack label but above the knob, so labels take no presses.
INSTANTIATE_TEST_SUITE_P(Points, PressTest,
                         ::testing::Values(PressCase{"attack_centre_under_its_label", 110, 278, 1},
                                           PressCase{"attack_corner_outside_circle", 86, 254, -1},
                                           PressCase{"gain_high_band", 150 + 576 + 25, 362, 19},
                                           PressCase{"threshold_slider_anywhere", 35 + 192, 230, 5},
                                           PressCase{"output_gain_knob", 644, 27, 28},
                                           PressCase{"empty_panel", 300, 440, -1},
                                           PressCase{"title", 100, 20, -1},
                                           PressCase{"label_value_box", 111, 243, -1}),
                         guitest::CaseName());

// A drag sensitivity check: the start point, the parameter, the upward distance in pixels, whether
// Ctrl is held, and the normalized value that must result from a start at 0.
struct SweepCase {
    const char* name;
    int32_t x, y;
    int32_t param;
    int32_t pixels;
    bool fine;  // Ctrl held
    double normalized;
};

class SweepTest : public EditorTest, public ::testing::WithParamInterface<SweepCase> {};

// The parameter starts at 0, so the final value is the normalized distance that the drag covered.
TEST_P(SweepTest, DragDistanceForTheWholeRange) {
    const SweepCase& c = GetParam();
    client.parameterAt(c.param)->applyFromHost(0.0);
    framework::MouseState mods;
    mods.ctrl = c.fine;
    // Moves up by c.pixels in 10 moves, with the Ctrl state from the case.
    window->drag(c.x, c.y, 0, -c.pixels, 10, mods);
    EXPECT_NEAR(client.parameterAt(c.param)->normalizedValue(), c.normalized, 1e-6);
}

// Band knobs span the range in 200 pixels (100 pixels gives 0.5), and Ctrl makes them ten times
// finer (200 pixels gives 0.1). The output knob spans the range in 100 pixels. The slider gains
// 1.4/170 per pixel: 85 pixels gives 0.7, and 122 pixels would give 1.0047, which is held at 1.0.
INSTANTIATE_TEST_SUITE_P(Sensitivities, SweepTest,
                         ::testing::Values(SweepCase{"band_knob_200px", 175, 362, 4, 200, false, 1.0},
                                           SweepCase{"band_knob_100px", 175, 362, 4, 100, false, 0.5},
                                           SweepCase{"band_knob_fine_200px", 175, 362, 4, 200, true, 0.1},
                                           SweepCase{"output_knob_100px", 644, 27, 28, 100, false, 1.0},
                                           SweepCase{"output_knob_50px", 644, 27, 28, 50, false, 0.5},
                                           SweepCase{"slider_85px", 46, 300, 0, 85, false, 85 * 1.4 / 170},
                                           SweepCase{"slider_122px", 46, 300, 0, 122, false, 1.0}),
                         guitest::CaseName());

// (400, 137) is display point (385, 87), on the F2 handle. The left press begins the crossover
// gesture; a right press while it is held ends that gesture and begins a new one; the two releases
// end it only once.
TEST_F(EditorTest, DisplayPressOpensTheCrossoverGestureAndASecondButtonEndsIt) {
    window->press(400, 137);
    EXPECT_EQ(host.events, guitest::crossoverGesture(HostEvent::Begin));

    host.events.clear();
    window->press(400, 137, framework::MouseButton::Right);
    std::vector<HostEvent> want = guitest::crossoverGesture(HostEvent::End);
    const auto begin = guitest::crossoverGesture(HostEvent::Begin);
    want.insert(want.end(), begin.begin(), begin.end());
    EXPECT_EQ(host.events, want);

    host.events.clear();
    window->release(400, 137, framework::MouseButton::Right);
    window->release(400, 137);
    EXPECT_EQ(host.events, guitest::crossoverGesture(HostEvent::End));

    // After the final release, the display's drag lock must no longer be held; it is probed with
    // try_lock on another thread and unlocked again at once if taken.
    bool free = false;
    std::thread([&] {
        free = editor->bandDisplay()->dragLock().try_lock();
        if (free) editor->bandDisplay()->dragLock().unlock();
    }).join();
    EXPECT_TRUE(free);
}

// A 77-pixel drag right in 7 moves takes F2 up 11 pixels at a time; 11/770 is one pixel's share of
// the 770-pixel-wide display, computed in float as the display does. There is one automation event
// per move, and three begins and three ends from the crossover gesture.
TEST_F(EditorTest, DraggingAHandleInTheWindowMovesItsCrossover) {
    // F2 at x = 385 of the display: window (400, 137).
    const double before = floatParam(25).normalizedValue();
    window->drag(400, 137, 77, 0, 7);
    EXPECT_NEAR(floatParam(25).normalizedValue(), before + 7 * double(11.0f / 770.0f), 1e-9);
    EXPECT_EQ(host.count(HostEvent::Automation), 7);
    EXPECT_EQ(host.count(HostEvent::Begin), 3);
    EXPECT_EQ(host.count(HostEvent::End), 3);
}

// Hosts stop processing with the transport, so a user often drags with no level hand-off: the
// handle, its text and the bands must still follow every drag event.
TEST_F(EditorTest, DraggedHandleFollowsThePointerWithNoAudio) {
    // The handle image's centre pixel is opaque; finding it at the handle's x on display row 87
    // (window row 137) shows that the handle was drawn there.
    const gui::VantorDisplay& display = *editor->bandDisplay();
    const auto handle =
        framework::decodeImageRgba(gui::assets::crossover_handle_png, gui::assets::crossover_handle_png_size);
    const RGBA knobCentre = handle.at(11, 11);
    ASSERT_EQ(knobCentre.a, 255);
    window->press(400, 137);  // on F2 (display x = 385, the centre row)
    for (int32_t step = 1; step <= 6; ++step) {
        // Each move is 9 pixels; the first lands 9 pixels from the handle, within the 11 pixels
        // that still grab it.
        const int32_t pointerX = 400 + 9 * step;  // the first move grabs the handle, within 11 pixels
        window->move(pointerX, 137);
        window->render();
        const int32_t handleX = display.paramToX(floatParam(25));
        // paramToX gives display coordinates, so the handle must sit at the pointer's x minus the
        // display's 15-pixel offset, within one pixel of rounding.
        EXPECT_NEAR(handleX, pointerX - 15, 1) << "step " << step;
        EXPECT_EQ(display.colourBuffer().at(handleX, 87), knobCentre) << "step " << step;
    }
    EXPECT_FALSE(display.colourBuffer().at(385, 87) == knobCentre);  // gone from where it was

    // The window shows the handle, the bands and the held frequency as a freshly opened editor
    // with F2 at that value and its handle held shows them.
    guitest::ClientWithHost other;
    other.floatParam(25).applyFromHost(floatParam(25).normalizedValue());
    gui::VorlaneGUI fresh(&other.client);
    framework::HeadlessWindow freshWindow(fresh);
    freshWindow.press(15 + display.paramToX(floatParam(25)), 137);
    freshWindow.move(15 + display.paramToX(floatParam(25)), 137);  // grabs without moving
    ASSERT_EQ(other.floatParam(25).normalizedValue(), floatParam(25).normalizedValue());
    EXPECT_TRUE(guitest::sameView(freshWindow.render().cropped({15, 50, 785, 225}),
                                  window->image().cropped({15, 50, 785, 225})));
    // Both presses are released so that neither editor is left with an open gesture.
    window->release(454, 137);
    freshWindow.release(454, 137);
}

// A host that closes the editor from inside its own begin, automation or end callback: from
// then on it hears nothing of the press but the ends of the gestures it saw begin, each right
// after the callback that closed the editor has returned.
class ClosingHost : public guitest::HostRecorder {
public:
    // Records every callback like HostRecorder, and closes the editor from inside the
    // occurrence-th callback of the chosen kind.
    ClosingHost(framework::IGraphics& editor, HostEvent::Kind closeOn, int32_t occurrence)
        : editor_(editor), closeOn_(closeOn), countdown_(occurrence) {}
    void notifyEditStart(int32_t index) override {
        HostRecorder::notifyEditStart(index);
        maybeClose(HostEvent::Begin);
    }
    void notifyAutomation(int32_t index, float value) override {
        HostRecorder::notifyAutomation(index, value);
        maybeClose(HostEvent::Automation);
    }
    void notifyEditEnd(int32_t index) override {
        HostRecorder::notifyEditEnd(index);
        maybeClose(HostEvent::End);
    }
    bool closed = false;

private:
    void maybeClose(HostEvent::Kind kind) {
        // Closes only once; later callbacks of the same kind are only recorded.
        if (closed || kind != closeOn_ || --countdown_ > 0) return;
        closed = true;
        editor_.closeWindow();
        // Marks the return from this callback: what follows reached the host after it.
        events.push_back({HostEvent::Kind(-1), -1});
    }
    framework::IGraphics& editor_;
    HostEvent::Kind closeOn_;
    int32_t countdown_;
};

// One close-in-callback case: the press point, whether it is a double click, the drag distance,
// which callback closes and at which occurrence, and the exact event list expected.
struct CloseCase {
    const char* name;
    int32_t x, y;
    bool doubleClick;
    int32_t moveBy;  // horizontal and upward movement after the press (0: none)
    HostEvent::Kind closeOn;
    int32_t occurrence;            // close at this begin / automation / end (1 = the first)
    std::vector<HostEvent> heard;  // what the host hears; kBack marks the return from the closing callback
};

// Lets gtest print the case by name instead of dumping the struct's bytes.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseInCallbackTest : public EditorTest, public ::testing::WithParamInterface<CloseCase> {};

// The window is opened so that the host's closeWindow has something to close; the closing host is
// installed only for the press, the moves and the release, and then the fixture's host comes back.
TEST_P(CloseInCallbackTest, HostHearsOnlyTheEndsOfWhatBeganAfterItClosesTheEditor) {
    const CloseCase& c = GetParam();
    ASSERT_TRUE(editor->openWindow(nullptr));
    std::array<double, 29> before{};
    for (int32_t i = 0; i < 29; ++i) before[size_t(i)] = client.parameterAt(i)->normalizedValue();
    ClosingHost closing(*editor, c.closeOn, c.occurrence);
    client.setHostCommand(&closing);

    window->press(c.x, c.y, framework::MouseButton::Left, {}, c.doubleClick);
    // Up to three moves of moveBy pixels right and up; with 0 there is no move, and the release is
    // at the press point.
    for (int32_t i = 1; i <= 3 && c.moveBy != 0; ++i) window->move(c.x + c.moveBy * i, c.y - c.moveBy * i);
    window->release(c.x + 3 * c.moveBy, c.y - 3 * c.moveBy);
    client.setHostCommand(&host);

    ASSERT_TRUE(closing.closed);
    std::vector<HostEvent> got;
    // Automation values are cleared so that the comparison covers only kinds, parameters and
    // order.
    for (const HostEvent& e : closing.events)  // automation values are not the point here
        got.push_back(e.kind == HostEvent::Automation ? HostEvent{e.kind, e.index} : e);
    EXPECT_EQ(got, c.heard);
    // The value changes the host heard are the only ones made.
    for (int32_t i = 0; i < 29; ++i) {
        const bool told = std::any_of(got.begin(), got.end(), [&](const HostEvent& e) {
            return e.kind == HostEvent::Automation && e.index == i;
        });
        if (!told) {
            EXPECT_EQ(client.parameterAt(i)->normalizedValue(), before[size_t(i)]) << i;
        }
    }
}

using K = HostEvent::Kind;
// Short names for the event kinds used in the case tables.
constexpr K kBegin = HostEvent::Begin, kChange = HostEvent::Automation, kEnd = HostEvent::End;
const HostEvent kBack{K(-1), -1};

// A display press begins 24, 25 and 26 in that order. A close at the first begin stops 25 and 26
// from ever beginning, and 24's end follows the marker. A double click on a knob begins, resets
// the value and ends. (130, 418) is band 0's solo switch, which begins, changes and ends on one
// press.
INSTANTIATE_TEST_SUITE_P(
    Presses, CloseInCallbackTest,
    ::testing::Values(
        CloseCase{"display_first_begin", 400, 137, false, 0, kBegin, 1, {{kBegin, 24}, kBack, {kEnd, 24}}},
        CloseCase{"display_second_begin",
                  400,
                  137,
                  false,
                  0,
                  kBegin,
                  2,
                  {{kBegin, 24}, {kBegin, 25}, kBack, {kEnd, 24}, {kEnd, 25}}},
        CloseCase{"display_drag_change",
                  400,
                  137,
                  false,
                  4,
                  kChange,
                  1,
                  {{kBegin, 24},
                   {kBegin, 25},
                   {kBegin, 26},
                   {kChange, 25},
                   kBack,
                   {kEnd, 24},
                   {kEnd, 25},
                   {kEnd, 26}}},
        CloseCase{"display_first_end",
                  400,
                  137,
                  false,
                  0,
                  kEnd,
                  1,
                  {{kBegin, 24}, {kBegin, 25}, {kBegin, 26}, {kEnd, 24}, kBack, {kEnd, 25}, {kEnd, 26}}},
        CloseCase{"knob_double_click_begin", 175, 362, true, 0, kBegin, 1, {{kBegin, 4}, kBack, {kEnd, 4}}},
        CloseCase{"knob_double_click_reset",
                  175,
                  362,
                  true,
                  0,
                  kChange,
                  1,
                  {{kBegin, 4}, {kChange, 4}, kBack, {kEnd, 4}}},
        CloseCase{"knob_drag_change",
                  175,
                  362,
                  false,
                  5,
                  kChange,
                  1,
                  {{kBegin, 4}, {kChange, 4}, kBack, {kEnd, 4}}},
        CloseCase{"slider_begin", 46, 300, false, 5, kBegin, 1, {{kBegin, 0}, kBack, {kEnd, 0}}},
        CloseCase{"switch_begin", 130, 418, false, 0, kBegin, 1, {{kBegin, 20}, kBack, {kEnd, 20}}},
        CloseCase{"switch_change",
                  130,
                  418,
                  false,
                  0,
                  kChange,
                  1,
                  {{kBegin, 20}, {kChange, 20}, kBack, {kEnd, 20}}}),
    guitest::CaseName());

// A second button pressed during a drag ends that drag first; when the host closes the editor
// in the end's callback, the press must not begin a gesture on the closed editor: its window
// is gone, so no release would ever end it.
TEST_F(EditorTest, APressWhoseDragEndClosesTheEditorBeginsNothing) {
    // The right press first ends the drag of parameter 4. The host closes in that end, so
    // parameter 3's knob never hears a begin, and the marker is the last event.
    ASSERT_TRUE(editor->openWindow(nullptr));
    ClosingHost closing(*editor, HostEvent::End, 1);
    client.setHostCommand(&closing);
    window->press(175, 362);                                 // knob of parameter 4
    window->press(110, 362, framework::MouseButton::Right);  // knob of parameter 3
    client.setHostCommand(&host);

    ASSERT_TRUE(closing.closed);
    EXPECT_EQ(closing.events, (std::vector<HostEvent>{{HostEvent::Begin, 4}, {HostEvent::End, 4}, kBack}));
}

// A host whose first automation callback runs a message loop (a pointer move reaches the editor
// inside it) and then closes the editor, still in that callback: the drag ends once, after the
// callback returns, as when the host closes it without the nested move.
class NestingHost : public guitest::HostRecorder {
public:
    // On its first automation callback, moves the pointer into the editor and then closes it;
    // entered_ keeps the nested move's own automation callback from doing this again.
    NestingHost(framework::IGraphics& editor, framework::HeadlessWindow& window, int32_t x, int32_t y)
        : editor_(editor), window_(window), x_(x), y_(y) {}
    void notifyAutomation(int32_t index, float value) override {
        HostRecorder::notifyAutomation(index, value);
        if (entered_) return;
        entered_ = true;
        window_.move(x_, y_);
        editor_.closeWindow();
        events.push_back(kBack);
    }

private:
    framework::IGraphics& editor_;
    framework::HeadlessWindow& window_;
    int32_t x_, y_;
    bool entered_ = false;
};

// For a knob and for the display, one move triggers the nesting callback, whose nested move adds a
// second change; exactly one set of ends must follow the marker.
TEST_F(EditorTest, APointerMoveInsideTheClosingCallbackEndsTheDragOnce) {
    struct Case {
        const char* name;
        int32_t x, y;
        std::vector<HostEvent> heard;
    };
    const Case cases[] = {
        {"knob", 175, 362, {{kBegin, 4}, {kChange, 4}, {kChange, 4}, kBack, {kEnd, 4}}},
        {"display",
         400,
         137,
         {{kBegin, 24},
          {kBegin, 25},
          {kBegin, 26},
          {kChange, 25},
          {kChange, 25},
          kBack,
          {kEnd, 24},
          {kEnd, 25},
          {kEnd, 26}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(editor->openWindow(nullptr));
        // The nested move goes to (x + 8, y - 8), farther than the first move to (x + 4, y - 4),
        // so it changes the value again.
        NestingHost nesting(*editor, *window, c.x + 8, c.y - 8);
        client.setHostCommand(&nesting);
        window->press(c.x, c.y);
        window->move(c.x + 4, c.y - 4);
        // The fixture's host is back before the release, so anything the release sent would not
        // reach nesting.events; the ends there came from the close.
        client.setHostCommand(&host);
        window->release(c.x + 8, c.y - 8);
        std::vector<HostEvent> got;
        for (const HostEvent& e : nesting.events)
            got.push_back(e.kind == HostEvent::Automation ? HostEvent{e.kind, e.index} : e);
        EXPECT_EQ(got, c.heard);
    }
}

// opened is static so that the lambda, which captures nothing, can write to it; the handler is
// cleared again before checking.
TEST_F(EditorTest, LogoOpensTheHomePage) {
    static std::string opened;
    opened.clear();
    framework::setOpenUrlHandler([](const char* url) { opened = url; });
    // (700, 440) lies on the logo {612, 434, 782, 449}; press and release open the link.
    window->press(700, 440);
    window->release(700, 440);
    framework::setOpenUrlHandler(nullptr);
    EXPECT_EQ(opened, client.identity().homepage);
}

// ---- Lifecycle --------------------------------------------------------------------------------

TEST_F(EditorTest, ClosingAndReopeningKeepsTheSameWidgets) {
    std::vector<framework::UIElement*> children;
    for (int32_t i = 0; i < editor->childCount(); ++i) children.push_back(editor->child(i));

    ASSERT_TRUE(editor->openWindow(nullptr));
    editor->closeWindow();
    floatParam(1).applyFromHost(floatParam(1).valueToNormalized(150.0));  // while closed
    ASSERT_TRUE(editor->openWindow(nullptr));

    ASSERT_EQ(editor->childCount(), 50);
    for (int32_t i = 0; i < 50; ++i) EXPECT_EQ(editor->child(i), children[size_t(i)]);
    EXPECT_EQ(labelText(editor->band(0).attackLabel), "150.0ms");
    editor->closeWindow();
}

// The editor the client reports must be this editor class; processing audio must hand it new band
// levels.
TEST_F(EditorTest, ProcessingHandsTheBandLevelsToTheClientsEditor) {
    framework::IGraphics* made = client.editor();
    ASSERT_NE(made, nullptr);
    auto* root = dynamic_cast<gui::VorlaneGUI*>(made);
    ASSERT_NE(root, nullptr);
    const float before = root->bandDisplay()->inputDb(1);

    // Prepares processing at 48 kHz before the block.
    client.hostReset(48000.0, 256, 2, 2);
    std::vector<float> left(512), right(512);
    // 512 samples of a 1 kHz sine at amplitude 0.5 on both channels; input and output share the
    // buffers, so processing is in place.
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = 0.5f * float(std::sin(2.0 * 3.14159265358979 * 1000.0 * double(i) / 48000.0));
    const float* in[] = {left.data(), right.data()};
    float* out[] = {left.data(), right.data()};
    client.hostProcess(in, out, 512, {});

    // A 1 kHz tone lies in the high-mid band (901 to 4260 Hz).
    EXPECT_NE(root->bandDisplay()->inputDb(2), 0.0f);
    EXPECT_NE(root->bandDisplay()->inputDb(1), before);
    // The high-mid band's input bar must now be taller than the lowest band's.
    EXPECT_GT(root->bandDisplay()->inputBarHeight(2), root->bandDisplay()->inputBarHeight(0));
}

}  // namespace
