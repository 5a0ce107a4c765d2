#include "plugin/editor_link.h"

namespace plugin {

framework::IGraphics* makeEditor(Vorlane&)
{
    return nullptr;
}

// An editor that is itself a level receiver (as the test editors are) receives the levels
// directly.
IBandLevelSink* bandLevelSinkOf(framework::IGraphics* editor)
{
    return dynamic_cast<IBandLevelSink*>(editor);
}

} // namespace plugin
