// Where the client meets its editor: creating it, and finding the band display that receives
// the meter levels. The one place that knows the editor's concrete type.
#pragma once

#include "framework/core/graphics.h"
#include "plugin/band_levels.h"

namespace plugin {

class Vorlane;

// The editor root for this client, or null while the plug-in is built without an editor.
framework::IGraphics* makeEditor(Vorlane& client);
// The band display inside an editor that makeEditor made; null for a null editor.
IBandLevelSink* bandLevelSinkOf(framework::IGraphics* editor);

}  // namespace plugin
