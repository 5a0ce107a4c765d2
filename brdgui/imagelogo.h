#pragma once
// UIImageLogo: a UIBitmap that opens a web address in the default browser on every press.

#include <string_view>

#include "brdgui/bitmap.h"

namespace brdgui {

class UIImageLogo : public UIBitmap {
public:
    // The address is copied (at most 511 characters).
    UIImageLogo(framework::UIContext& context, const framework::OwnedImage& image, std::string_view url);

    // Opens the address with framework::openUrl and answers true, whatever the button, the
    // position, a double click or the modifier keys.
    bool onClick(int32_t x, int32_t y, framework::MouseButton button, bool isDoubleClick,
                 const framework::MouseState& state) override;

    const char* url() const noexcept { return url_; }

private:
    char url_[512] = {};
};

}  // namespace brdgui
