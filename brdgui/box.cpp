/*
 * Fills the colour buffer with one colour and the opacity buffer with its alpha, so the box blends
 * at that alpha.
 */
#include "brdgui/box.h"

namespace brdgui {

UIBox::UIBox(framework::UIContext& context, framework::RGBA boxColor)
    : UIBufferedElementRaw(context, framework::kDrawRaw), boxColor_(boxColor) {}

void UIBox::drawIntoBuffers(framework::ImageView colour, framework::OpacityView opacity) {
    framework::fillImage(colour, boxColor_);
    framework::fillOpacity(opacity, boxColor_.a);
}

}  // namespace brdgui
