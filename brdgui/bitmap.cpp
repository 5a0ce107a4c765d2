#include "brdgui/bitmap.h"

namespace brdgui {

UIBitmap::UIBitmap(framework::UIContext& context, const framework::OwnedImage& image)
    : UIElement(context, framework::kDrawRaw), image_(image) {}

void UIBitmap::drawRaw(framework::ImageView view, std::span<const framework::IntRect> dirty) {
    // Parts of a rectangle beyond the image are left as they are.
    for (const framework::IntRect& r : dirty) framework::blendImage(view, image_.view(), r);
}

}  // namespace brdgui
