#pragma once
// ParamLinker: a clickable picture with a two-state flag. Every click toggles `linked` and
// counts as handled; the picture is blended into the raw layer like UIBitmap's. The flag is
// for an editor to read: nothing here draws it differently, and the listener operations do
// nothing (the linker is not registered with any parameter).

#include <span>

#include "client/parameter.h"
#include "framework/ui/element.h"
#include "framework/ui/image.h"

namespace brdgui {

class ParamLinker : public framework::UIElement, public client::IParameterListener {
public:
    // The image is not owned; it must outlive the widget and be at least as large as the
    // widget's rectangle. `linked` starts false.
    ParamLinker(framework::UIContext& context, const framework::OwnedImage& image);

    // Toggles `linked`, queues a redraw and answers true, for any button and position.
    bool onClick(int32_t x, int32_t y, framework::MouseButton button, bool isDoubleClick,
                 const framework::MouseState& state) override;
    void drawRaw(framework::ImageView view, std::span<const framework::IntRect> dirty) override;

    // Image pixel (x, y) over raw pixel (x, y), element coordinates, every pixel of every
    // dirty rectangle, with the image blend.
    virtual void blendImage(framework::ImageView view, std::span<const framework::IntRect> dirty,
                            const framework::OwnedImage& image);
    virtual const framework::OwnedImage& currentImage() const { return image_; }

    void onParamChange(client::Parameter&) override {}
    void onParamEditStart(client::Parameter&) override {}
    void onParamEditEnd(client::Parameter&) override {}

    bool linked() const noexcept { return linked_; }

private:
    const framework::OwnedImage& image_;
    bool linked_ = false;
};

}  // namespace brdgui
