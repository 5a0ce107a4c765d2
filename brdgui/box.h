#pragma once
// UIBox: a buffered element whose colour buffer is one colour. Its opacity buffer takes the
// colour's alpha everywhere, so the box shows over what lies below it at that opacity (an
// opaque colour covers it, alpha 0 leaves it).

#include "framework/ui/element.h"
#include "framework/ui/image.h"

namespace brdgui {

class UIBox : public framework::UIBufferedElementRaw {
public:
    UIBox(framework::UIContext& context, framework::RGBA boxColor);

    void drawIntoBuffers(framework::ImageView colour, framework::OpacityView opacity) override;

    framework::RGBA boxColor() const noexcept { return boxColor_; }

private:
    framework::RGBA boxColor_;
};

}  // namespace brdgui
