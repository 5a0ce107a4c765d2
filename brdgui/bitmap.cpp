#include "brdgui/bitmap.h"

#include "framework/ui/graphics.h"

namespace {
// Below this many pixels a rectangle is blended on the calling thread alone.
constexpr int64_t kRowsPerWorkerPixels = 32 * 1024;
}  // namespace

namespace brdgui {

UIBitmap::UIBitmap(framework::UIContext& context, const framework::OwnedImage& image)
    : UIElement(context, framework::kDrawRaw), image_(image) {}

void UIBitmap::drawRaw(framework::ImageView view, std::span<const framework::IntRect> dirty) {
    // Parts of a rectangle beyond the image are left as they are. Large rectangles are split
    // into bands of rows for the drawing workers; each pixel is still blended exactly once.
    framework::DrawWorkerPool* pool = context().drawPool;
    for (const framework::IntRect& r : dirty) {
        if (pool == nullptr || r.area() < kRowsPerWorkerPixels) {
            framework::blendImage(view, image_.view(), r);
            continue;
        }
        pool->parallelFor(r.height(), kRowsPerWorkerPixels / r.width() + 1, [&](int32_t begin, int32_t end) {
            framework::blendImage(view, image_.view(), {r.left, r.top + begin, r.right, r.top + end});
        });
    }
}

}  // namespace brdgui
