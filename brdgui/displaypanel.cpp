/*
 * The constructor asks for the raw drawing layer, and drawRaw writes panelColor_ unblended into
 * every dirty rectangle of that layer.
 */
#include "brdgui/displaypanel.h"

namespace brdgui {

DisplayPanel::DisplayPanel(framework::UIContext& context, framework::RGBA panelColor)
    : UIElement(context, framework::kDrawRaw), panelColor_(panelColor) {}

void DisplayPanel::drawRaw(framework::ImageView view, std::span<const framework::IntRect> dirty) {
    for (const framework::IntRect& r : dirty) framework::fillImage(view.cropped(r), panelColor_);
}

}  // namespace brdgui
