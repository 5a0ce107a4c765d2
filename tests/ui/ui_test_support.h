#pragma once
// Small fixtures for the toolkit tests: the bundled font, a flat-coloured editor root, a
// parameter listener that records what it hears, and pixel helpers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/discrete_parameters.h"
#include "client/float_parameter.h"
#include "framework/ui/font.h"
#include "framework/ui/graphics.h"
#include "framework/ui/image.h"

namespace uitest {
extern const unsigned char VeraBd_ttf[];
extern const unsigned int VeraBd_ttf_size;

inline framework::Font& boldFont() {
    static framework::Font font(VeraBd_ttf, VeraBd_ttf_size);
    return font;
}

inline framework::OwnedImage solidImage(int32_t w, int32_t h, framework::RGBA c) {
    framework::OwnedImage image(w, h);
    image.fill(c);
    return image;
}

// An editor root whose background is one opaque colour.
class FlatEditor : public framework::FlatBackgroundGUI {
public:
    FlatEditor(int32_t w, int32_t h, framework::RGBA background = {40, 50, 60, 255})
        : FlatBackgroundGUI(w, h, framework::kDrawRaw, solidImage(w, h, background)) {}
};

// Everything a parameter tells its listeners, in order: "start", "change", "end".
class RecordingListener : public client::IParameterListener {
public:
    void onParamChange(client::Parameter&) override { events.push_back("change"); }
    void onParamEditStart(client::Parameter&) override { events.push_back("start"); }
    void onParamEditEnd(client::Parameter&) override { events.push_back("end"); }
    std::vector<std::string> events;
};

inline bool sameView(framework::ConstImageView a, framework::ConstImageView b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            if (!(a.at(x, y) == b.at(x, y))) return false;
    return true;
}

// Bounding box of the pixels that differ from `ground` (empty when none do).
inline framework::IntRect changedBox(framework::ConstImageView v, framework::RGBA ground) {
    framework::IntRect box{};
    for (int32_t y = 0; y < v.height; ++y)
        for (int32_t x = 0; x < v.width; ++x)
            if (!(v.at(x, y) == ground)) box = box.united({x, y, x + 1, y + 1});
    return box;
}

inline framework::OwnedImage copyOf(framework::ConstImageView v) {
    framework::OwnedImage image(v.width, v.height);
    framework::copyImage(image.view(), v, v.bounds());
    return image;
}

}  // namespace uitest
