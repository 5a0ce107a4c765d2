#pragma once
// The plug-in a module carries. Every host-format entry of the framework (the VST 3 factory,
// the VST 2.4 VSTPluginMain) makes its plug-in instances through createModuleClient; the module
// links exactly one definition of it, the plug-in's own, and nothing else in the framework
// names the plug-in.

#include <memory>

#include "framework/core/client.h"

namespace framework {

// A new client of the module's plug-in, fully constructed (initializeClient has run). Called
// on a host thread for each new instance, and once more for the plug-in's description. Never
// answers null: when the client cannot be made it throws.
std::unique_ptr<Client> createModuleClient();

}  // namespace framework
