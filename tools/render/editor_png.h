// The render tool's editor picture: the client's editor, built before processing so that the
// band display follows the levels, drawn by the headless window after processing.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/vorlane.h"

namespace render {

// Creates the client's editor (as a host does when it opens it). Call before processing.
void openEditorForPicture(plugin::Vorlane& client);
// Draws the editor as it stands, with the band levels of the last processing calls: the bytes
// of an 800 x 450 PNG picture. Throws RenderError when it cannot.
std::vector<uint8_t> editorPicture(plugin::Vorlane& client);

}  // namespace render
