// Writes the editor's PNG artwork into a folder:
//   vorlane_artwork OUTPUT_DIR [FONT.ttf]
// The pictures' sizes, frame layouts and transparent parts are what the editor expects; the
// background's captions and value boxes are placed from the editor's control rectangles.
#include "canvas.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

using namespace artwork;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr char kDefaultFont[] = "/usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf";

// The vendor's web address as the logo shows it (the editor opens the identity's home page,
// https://brd-audio.example/vantor).
constexpr char kWebAddress[] = "brd-audio.example/vantor";

// Palette: a dark, calm panel with one warm accent (the meters' orange) and the threshold cyan.
const Colour kPanelTop = hex(0x2c3038);
const Colour kPanelBottom = hex(0x1d2026);
const Colour kHeader = hex(0x17191d);
const Colour kCaption = hex(0xb9c0ca);
const Colour kCaptionDim = hex(0x8a919b);
const Colour kTitle = hex(0xe9ecef);
const Colour kAccent = hex(0xf0803a);
const Colour kBoxFace = hex(0xdde2e8);
const Colour kBoxEdge = hex(0x8d949e);

// Deterministic per-pixel noise in [-1, 1], for a faint texture.
float noise(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffff) / 32767.5f - 1.0f;
}

Canvas drawBackground(const TextFace& font) {
    constexpr int W = 800, H = 450;
    Canvas c(W, H);

    // Panel with a gentle vertical gradient, a soft vignette and a faint grain.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Colour p = mix(kPanelTop, kPanelBottom, static_cast<float>(y) / H);
            const float vx = (x - W * 0.5f) / (W * 0.5f), vy = (y - H * 0.5f) / (H * 0.5f);
            const float shade = 1.0f - 0.10f * (vx * vx + vy * vy) * 0.5f + 0.006f * noise(x, y);
            p.r *= shade;
            p.g *= shade;
            p.b *= shade;
            p.a = 1.0f;
            c.setPixel(x, y, p);
        }

    // Header strip with the title and the output section.
    c.fill([](Vec2 p) { return sdRoundRect(p, -10, -10, 810, 46, 0); },
           [](Vec2 p) { return mix(kHeader, hex(0x202329), p.y / 46.0f); }, 0, 0, W, 47);
    c.fill([](Vec2 p) { return sdRoundRect(p, 0, 46, 800, 47, 0); }, hex(0x3a3f48), 0, 46, W, 47);

    const float titleY = 24.5f;
    font.draw(c, "Vantor", 22, titleY, 19, kAccent, TextFace::Align::Left, 0.6f);
    const float vantorWidth = font.inkWidth("Vantor", 19, 0.6f);
    font.draw(c, "Multiband Compressor", 22 + vantorWidth + 7, titleY, 19, kTitle, TextFace::Align::Left,
              0.6f);

    // Band display well: a recessed dark area with a thin bezel around (15, 50, 785, 225).
    c.fill([](Vec2 p) { return sdRoundRect(p, 11, 46.5f, 789, 229, 4); }, hex(0x000000, 0.45f), 0, 40, W, 236,
           2.0f);
    c.fill([](Vec2 p) { return sdRoundRect(p, 13, 48, 787, 227, 3); }, hex(0x3b4049), 0, 44, W, 232);
    c.fill([](Vec2 p) { return sdRoundRect(p, 14, 49, 786, 226, 2); }, hex(0x0c0d10), 0, 44, W, 232);
    c.fill([](Vec2 p) { return sdRoundRect(p, 15, 50, 785, 225, 0); }, hex(0x08090b), 0, 44, W, 232);

    auto valueBox = [&](float cx, float cy, float w, float h) {
        const float x0 = cx - w * 0.5f, x1 = cx + w * 0.5f, y0 = cy - h * 0.5f, y1 = cy + h * 0.5f;
        const int bx0 = static_cast<int>(x0) - 3, bx1 = static_cast<int>(x1) + 4;
        const int by0 = static_cast<int>(y0) - 3, by1 = static_cast<int>(y1) + 4;
        c.fill([=](Vec2 p) { return sdRoundRect(p, x0, y0 + 0.8f, x1, y1 + 0.8f, 3); }, hex(0x000000, 0.5f),
               bx0, by0, bx1, by1, 0.9f);
        c.fill([=](Vec2 p) { return sdRoundRect(p, x0, y0, x1, y1, 3); }, kBoxEdge, bx0, by0, bx1, by1);
        c.fill([=](Vec2 p) { return sdRoundRect(p, x0 + 1, y0 + 1, x1 - 1, y1 - 1, 2); },
               [=](Vec2 p) { return mix(hex(0xeef1f4), kBoxFace, (p.y - y0) / (y1 - y0)); }, bx0, by0, bx1,
               by1);
    };
    auto caption = [&](const char* text, float x, float y, TextFace::Align align = TextFace::Align::Centre) {
        font.draw(c, text, x, y, 11, kCaption, align);
    };

    // Output section: caption, value box (text centre 599, 27.5) beside the small knob at
    // (632, 15, 657, 40); auto-gain switch at (710, 27, 744, 41) with On left and Off right.
    caption("Output Gain", 566, 27.5f, TextFace::Align::Right);
    valueBox(599, 27.5f, 48, 14);
    // A dark well under the small knob so it reads as seated in the panel.
    c.fill(
        [](Vec2 p) {
            return sdCircle(p, {644.5f, 27.5f}, 13.5f);
        },
        hex(0x000000, 0.35f), 628, 11, 662, 45, 1.2f);
    caption("Auto-Gain", 727, 15);
    caption("On", 697, 34);
    caption("Off", 760, 34);

    const char* bandNames[4] = {"Low", "Low-Mid", "High-Mid", "High"};
    for (int b = 0; b < 4; ++b) {
        const float dx = 192.0f * b;

        // Seats under the knobs (85, 253), (150, 253), (85, 337), (150, 337), 50 x 50 each.
        for (const Vec2 k : {Vec2{110, 278}, Vec2{175, 278}, Vec2{110, 362}, Vec2{175, 362}})
            c.fill(
                [=](Vec2 p) {
                    return sdCircle(p, {k.x + dx, k.y}, 25.0f);
                },
                hex(0x000000, 0.22f), static_cast<int>(k.x + dx) - 30, static_cast<int>(k.y) - 30,
                static_cast<int>(k.x + dx) + 31, static_cast<int>(k.y) + 31, 2.0f);

        // Captions above the value boxes; value boxes under the labels' text centres.
        caption("Attack", 111 + dx, 231.5f);
        caption("Release", 177 + dx, 231.5f);
        valueBox(111 + dx, 243, 48, 14);
        valueBox(177 + dx, 243, 48, 14);
        caption("Ratio", 111 + dx, 315.5f);
        caption("Gain", 177 + dx, 315.5f);
        valueBox(111 + dx, 327, 48, 14);
        valueBox(177 + dx, 327, 48, 14);

        // Threshold: value box under the slider (text centre 47.5 +- 0.5, 402.5), caption below.
        valueBox(47.5f + dx, 402.5f, 50, 14);
        caption("Threshold", 47.5f + dx, 419.5f);

        // Band name heading the band, above the threshold slider (whose top rows are clear).
        font.draw(c, bandNames[b], 46 + dx, 231.5f, 12, kAccent);

        // Solo over its switch (124, 412, 157, 426), On at the left and Off at the right.
        caption("Solo", 140.5f + dx, 402.5f);
        font.draw(c, "On", 113 + dx, 419.5f, 10, kCaptionDim);
        font.draw(c, "Off", 169 + dx, 419.5f, 10, kCaptionDim);

        // Separators between the bands.
        if (b < 3) {
            const float x = 213.5f + dx;
            c.fill(
                [=](Vec2 p) {
                    return sdSegment(p, {x, 236}, {x, 424}, 0.5f);
                },
                hex(0x121418, 0.9f), static_cast<int>(x) - 2, 230, static_cast<int>(x) + 3, 430);
            c.fill(
                [=](Vec2 p) {
                    return sdSegment(p, {x + 1, 236}, {x + 1, 424}, 0.5f);
                },
                hex(0x41464f, 0.7f), static_cast<int>(x) - 2, 230, static_cast<int>(x) + 4, 430);
        }
    }
    return c;
}

// One knob frame of side `size`: a value arc from the lower left clockwise over the top to the
// lower right, a dark body and a light pointer at `t` (0 minimum .. 1 maximum).
void drawKnob(Canvas& c, int oy, float size, float t) {
    const float s = size / 50.0f;
    const Vec2 ctr{size * 0.5f, oy + size * 0.5f};
    const float a0 = -0.75f * kPi, a1 = 0.75f * kPi;
    const float a = a0 + (a1 - a0) * t;
    const int y0 = oy, y1 = oy + static_cast<int>(size), x1 = static_cast<int>(size);

    c.fill([=](Vec2 p) { return sdArc(p, ctr, 21.5f * s, 1.6f * s, a0, a1); }, hex(0x0e1013), 0, y0, x1, y1);
    if (t > 0.0f)
        c.fill([=](Vec2 p) { return sdArc(p, ctr, 21.5f * s, 1.6f * s, a0, a); }, kAccent, 0, y0, x1, y1);

    // Drop shadow, rim and body with a top-lit gradient.
    c.fill(
        [=](Vec2 p) {
            return sdCircle(p, {ctr.x, ctr.y + 1.5f * s}, 16.5f * s);
        },
        hex(0x000000, 0.6f), 0, y0, x1, y1, 1.8f * s);
    c.fill([=](Vec2 p) { return sdCircle(p, ctr, 17.0f * s); }, hex(0x0f1114), 0, y0, x1, y1);
    c.fill([=](Vec2 p) { return sdCircle(p, ctr, 16.0f * s); },
           [=](Vec2 p) { return mix(hex(0x6a717c), hex(0x2a2e35), (p.y - (ctr.y - 16 * s)) / (32 * s)); }, 0,
           y0, x1, y1);
    c.fill([=](Vec2 p) { return sdCircle(p, ctr, 13.0f * s); },
           [=](Vec2 p) { return mix(hex(0x3d434c), hex(0x4b525c), (p.y - (ctr.y - 13 * s)) / (26 * s)); }, 0,
           y0, x1, y1);

    const Vec2 dir{std::sin(a), -std::cos(a)};
    const Vec2 pa{ctr.x + dir.x * 4.5f * s, ctr.y + dir.y * 4.5f * s};
    const Vec2 pb{ctr.x + dir.x * 14.0f * s, ctr.y + dir.y * 14.0f * s};
    c.fill([=](Vec2 p) { return sdSegment(p, pa, pb, std::max(1.35f * s, 0.9f)); }, hex(0xf4f5f7), 0, y0, x1,
           y1);
}

Canvas drawKnobStrip(int size, int frames) {
    Canvas c(size, size * frames);
    for (int k = 0; k < frames; ++k)
        drawKnob(c, k * size, static_cast<float>(size), static_cast<float>(k) / (frames - 1));
    return c;
}

// Fader frames of 24 x 170: a groove from row 12 to 158, lit below the cap, and a cap whose
// centre rises from row 152 (frame 0) to row 17 (last frame). The bottom rows stay clear so
// the value box below the slider shows through.
Canvas drawSliderStrip(int frames) {
    constexpr int W = 24, FH = 170;
    Canvas c(W, FH * frames);
    for (int k = 0; k < frames; ++k) {
        const float oy = static_cast<float>(k * FH);
        const float t = static_cast<float>(k) / (frames - 1);
        const float capY = oy + 152.0f - 135.0f * t;
        const int y0 = k * FH, y1 = y0 + FH;

        c.fill([=](Vec2 p) { return sdRoundRect(p, 9.5f, oy + 11, 14.5f, oy + 159, 2.5f); }, hex(0x3a3f48), 0,
               y0, W, y1);
        c.fill([=](Vec2 p) { return sdRoundRect(p, 10, oy + 12, 14, oy + 158, 2); }, hex(0x07080a), 0, y0, W,
               y1);
        c.fill([=](Vec2 p) { return sdRoundRect(p, 10.8f, capY, 13.2f, oy + 157.2f, 1.2f); },
               hex(0x19c9bd, 0.85f), 0, y0, W, y1);
        for (int i = 0; i <= 6; ++i) {
            const float ty = oy + 152.0f - 135.0f * i / 6.0f;
            for (float tx : {3.0f, 18.0f})
                c.fill(
                    [=](Vec2 p) {
                        return sdSegment(p, {tx, ty}, {tx + 3, ty}, 0.45f);
                    },
                    hex(0x7d848e, 0.8f), 0, y0, W, y1);
        }

        // Cap: shadow, dark edge, brushed face with a cyan index line.
        c.fill([=](Vec2 p) { return sdRoundRect(p, 2, capY - 6 + 1.5f, 22, capY + 6 + 1.5f, 2.5f); },
               hex(0x000000, 0.6f), 0, y0, W, y1, 1.4f);
        c.fill([=](Vec2 p) { return sdRoundRect(p, 2, capY - 6, 22, capY + 6, 2.5f); }, hex(0x15171b), 0, y0,
               W, y1);
        c.fill([=](Vec2 p) { return sdRoundRect(p, 3, capY - 5, 21, capY + 5, 1.8f); },
               [=](Vec2 p) { return mix(hex(0xd6dbe1), hex(0x7b828c), (p.y - (capY - 5)) / 10.0f); }, 0, y0,
               W, y1);
        c.fill([=](Vec2 p) { return sdRoundRect(p, 3, capY - 0.6f, 21, capY + 0.6f, 0.3f); }, hex(0x0b7f78),
               0, y0, W, y1);
        c.clear(0, y1 - 6, W, y1);
    }
    return c;
}

// A 34 x 14 toggle drawn in columns 0 to 32; the last column stays transparent.
Canvas drawSwitch(bool on) {
    Canvas c(34, 14);
    const float x0 = 0.5f, x1 = 32.5f, y0 = 0.5f, y1 = 13.5f;
    c.fill([=](Vec2 p) { return sdRoundRect(p, x0, y0, x1, y1, 6.5f); }, hex(0x0d0f12), 0, 0, 34, 14);
    if (on)
        c.fill([=](Vec2 p) { return sdRoundRect(p, x0 + 1, y0 + 1, x1 - 1, y1 - 1, 5.5f); },
               [](Vec2 p) { return mix(hex(0xf7995a), hex(0xd8642a), p.y / 14.0f); }, 0, 0, 34, 14);
    else
        c.fill([=](Vec2 p) { return sdRoundRect(p, x0 + 1, y0 + 1, x1 - 1, y1 - 1, 5.5f); },
               [](Vec2 p) { return mix(hex(0x24272d), hex(0x33373e), p.y / 14.0f); }, 0, 0, 34, 14);
    const Vec2 knob{on ? 7.0f : 26.0f, 7.0f};
    c.fill(
        [=](Vec2 p) {
            return sdCircle(p, {knob.x, knob.y + 0.6f}, 5.2f);
        },
        hex(0x000000, 0.5f), 0, 0, 34, 14, 0.8f);
    c.fill([=](Vec2 p) { return sdCircle(p, knob, 4.8f); },
           [=](Vec2 p) { return mix(hex(0xf3f5f7), hex(0xa9b0b9), (p.y - 2.0f) / 10.0f); }, 0, 0, 34, 14);
    c.clear(33, 0, 34, 14);
    return c;
}

// Transparent except a faint sheen over the band display (columns 15 to 784, rows 50 to 224),
// strongest at the top and fading out towards the middle, at most 38 of 255 in opacity.
Canvas drawGloss() {
    Canvas c(800, 450);
    for (int y = 50; y <= 224; ++y)
        for (int x = 15; x <= 784; ++x) {
            const float v = (y - 50) / 174.0f;
            const float u = (x - 15) / 769.0f;
            // A curved reflection edge across the upper part of the glass.
            const float edge = 0.46f - 0.10f * std::sin(u * kPi);
            float alpha = 0.0f;
            if (v < edge) {
                const float k = 1.0f - v / edge;
                alpha = 0.035f + 0.085f * k * k;
            }
            alpha += 0.02f * std::exp(-((v - 0.995f) * (v - 0.995f)) / 0.0004f);
            alpha = std::min(alpha, 37.0f / 255.0f);
            c.setPixel(x, y, {1.0f, 1.0f, 1.0f, alpha});
        }
    return c;
}

// The vendor's web address in light text, right-aligned on a transparent 170 x 15 ground.
Canvas drawLogo(const TextFace& font) {
    Canvas c(170, 15);
    font.draw(c, kWebAddress, 168, 7.5f, 11, hex(0x9ca3ad), TextFace::Align::Right);
    return c;
}

// The crossover handle: a grey-blue disc of about 18 pixels with a soft shadow, centred on
// pixel (11, 11), which the band display places on the handle's position.
Canvas drawHandle() {
    Canvas c(22, 22);
    const Vec2 ctr{11.5f, 11.5f};
    c.fill(
        [=](Vec2 p) {
            return sdCircle(p, {ctr.x, ctr.y + 1.0f}, 8.6f);
        },
        hex(0x000000, 0.7f), 0, 0, 22, 22, 1.2f);
    c.fill([=](Vec2 p) { return sdCircle(p, ctr, 8.8f); }, hex(0x1b2129), 0, 0, 22, 22);
    c.fill([=](Vec2 p) { return sdCircle(p, ctr, 7.8f); },
           [=](Vec2 p) { return mix(hex(0xaebdd0), hex(0x566579), (p.y - 3.7f) / 15.6f); }, 0, 0, 22, 22);
    c.fill(
        [=](Vec2 p) {
            return sdSegment(p, {ctr.x, ctr.y - 4.5f}, {ctr.x, ctr.y + 4.5f}, 0.8f);
        },
        hex(0x222a35, 0.9f), 0, 0, 22, 22);
    c.clear(0, 0, 22, 1);
    c.clear(0, 21, 22, 22);
    c.clear(0, 0, 1, 22);
    c.clear(21, 0, 22, 22);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [FONT.ttf]\n", argv[0]);
        return 2;
    }
    try {
        const std::string dir = argv[1];
        const TextFace font(readFile(argc > 2 ? argv[2] : kDefaultFont));
        struct Out {
            const char* name;
            Canvas canvas;
        };
        const Out outs[] = {
            {"background.png", drawBackground(font)},
            {"knob.png", drawKnobStrip(50, 60)},
            {"knob_small.png", drawKnobStrip(25, 60)},
            {"slider.png", drawSliderStrip(60)},
            {"switch_on.png", drawSwitch(true)},
            {"switch_off.png", drawSwitch(false)},
            {"gloss.png", drawGloss()},
            {"logo.png", drawLogo(font)},
            {"crossover_handle.png", drawHandle()},
        };
        for (const Out& o : outs) {
            const std::string path = dir + "/" + o.name;
            if (!o.canvas.writePng(path)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("%s %dx%d\n", path.c_str(), o.canvas.width(), o.canvas.height());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
