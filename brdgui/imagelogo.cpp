/*
 * Keeps its own copy of a web address, taken when the logo is built, and passes it to
 * framework::openUrl on every click.
 */
#include "brdgui/imagelogo.h"

#include <algorithm>
#include <cstring>

#include "framework/ui/open_url.h"

namespace brdgui {

UIImageLogo::UIImageLogo(framework::UIContext& context, const framework::OwnedImage& image,
                         std::string_view url)
    : UIBitmap(context, image) {
    // A longer address is cut to 511 bytes so that the terminating zero always fits.
    const size_t n = std::min(url.size(), sizeof url_ - 1);
    std::memcpy(url_, url.data(), n);
    url_[n] = '\0';
}

bool UIImageLogo::onClick(int32_t, int32_t, framework::MouseButton, bool, const framework::MouseState&) {
    framework::openUrl(url_);
    return true;
}

}  // namespace brdgui
