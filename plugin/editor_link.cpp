#include "plugin/editor_link.h"

#include "gui/vorlane_gui.h"
#include "plugin/vorlane.h"

namespace plugin {

framework::IGraphics* makeEditor(Vorlane& client) { return new gui::VorlaneGUI(&client); }

IBandLevelSink* bandLevelSinkOf(framework::IGraphics* editor) {
    if (auto* root = dynamic_cast<gui::VorlaneGUI*>(editor)) return root->bandDisplay();
    // An editor that receives the levels itself (the tests' level editors).
    return dynamic_cast<IBandLevelSink*>(editor);
}

}  // namespace plugin
