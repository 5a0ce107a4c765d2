#pragma once
// UIBitmap: an RGBA image blended, unscaled, into the raw layer at the widget's position.

#include "framework/ui/element.h"
#include "framework/ui/image.h"

namespace brdgui {

class UIBitmap : public framework::UIElement {
public:
    // The image is not owned and must outlive the widget; it must be at least as large as the
    // widget's rectangle (larger parts are not shown; a smaller image is clipped).
    UIBitmap(framework::UIContext& context, const framework::OwnedImage& image);

    // Image pixel (x, y) over raw pixel (x, y) in element coordinates, for every pixel of
    // every dirty rectangle: floor((s x a + d x (255 - a)) / 255) per channel.
    void drawRaw(framework::ImageView view, std::span<const framework::IntRect> dirty) override;

    const framework::OwnedImage& image() const noexcept { return image_; }

private:
    const framework::OwnedImage& image_;
};

}  // namespace brdgui
