#include "editor_png.h"

#include <cstdio>

#include "framework/ui/graphics.h"
#include "framework/ui/open_url.h"
#include "framework/ui/image.h"
#include "framework/ui/window_backend.h"
#include "audio_file.h"
#include "render_session.h"

namespace render {

namespace {
// No browser is started from the offline host: a web address the editor asks to open is printed.
void printUrl(const char* url) { std::printf("the editor asks to open %s\n", url); }
}  // namespace

void openEditorForPicture(plugin::Vorlane& client) {
    framework::setOpenUrlHandler(&printUrl);
    if (client.editor() == nullptr) throw RenderError("the plug-in has no editor");
}

std::vector<uint8_t> editorPicture(plugin::Vorlane& client) {
    auto* editor = dynamic_cast<framework::GUIGraphics*>(client.editor());
    if (editor == nullptr) throw RenderError("the plug-in has no editor");
    framework::HeadlessWindow window(*editor);
    editor->invalidateAll();
    const framework::ConstImageView shown = window.render();

    // A window shows the picture's colours only; its alpha channel is not part of what is seen.
    framework::OwnedImage picture(shown.width, shown.height);
    framework::copyImage(picture.view(), shown, shown.bounds());
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x) picture.at(x, y).a = 255;
    std::vector<uint8_t> png = framework::encodePng(picture.view());
    if (png.empty()) throw RenderError("cannot encode the editor picture");
    return png;
}

}  // namespace render
