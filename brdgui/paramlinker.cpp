/*
 * Each click flips a linked flag and queues a redraw. drawRaw then blends the image returned by
 * currentImage into every dirty rectangle.
 */
#include "brdgui/paramlinker.h"

namespace brdgui {

using framework::IntRect;

ParamLinker::ParamLinker(framework::UIContext& context, const framework::OwnedImage& image)
    : UIElement(context, framework::kDrawRaw), image_(image) {}

bool ParamLinker::onClick(int32_t, int32_t, framework::MouseButton, bool, const framework::MouseState&) {
    // Any button, position or double click flips the state; the redraw lets currentImage pick the
    // image for the new state.
    linked_ = !linked_;
    markDirty(0);
    return true;
}

void ParamLinker::drawRaw(framework::ImageView view, std::span<const IntRect> dirty) {
    blendImage(view, dirty, currentImage());
}

void ParamLinker::blendImage(framework::ImageView view, std::span<const IntRect> dirty,
                             const framework::OwnedImage& image) {
    for (const IntRect& r : dirty) framework::blendImage(view, image.view(), r);
}

}  // namespace brdgui
