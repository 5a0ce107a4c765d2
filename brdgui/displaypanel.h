#pragma once
// DisplayPanel: a rectangle of one colour. Every pixel of every dirty rectangle is set to the
// colour as it is, alpha included (no blending: a translucent colour replaces what lies below).

#include <span>

#include "framework/ui/element.h"
#include "framework/ui/image.h"

namespace brdgui {

class DisplayPanel : public framework::UIElement {
public:
    DisplayPanel(framework::UIContext& context, framework::RGBA panelColor);

    void drawRaw(framework::ImageView view, std::span<const framework::IntRect> dirty) override;

    framework::RGBA panelColor() const noexcept { return panelColor_; }

private:
    framework::RGBA panelColor_;
};

}  // namespace brdgui
