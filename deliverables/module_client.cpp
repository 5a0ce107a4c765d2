// The plug-in every deliverable carries: each new instance the framework's host-format entries
// make is a Vorlane.
#include <memory>

#include "framework/core/module_client.h"
#include "plugin/vorlane.h"

std::unique_ptr<framework::Client> framework::createModuleClient() {
    return std::make_unique<plugin::Vorlane>();
}
