#include "client/parameter.h"

#include "framework/core/client.h"

namespace client {

Parameter::Parameter(int32_t index, std::string_view name, std::string_view unit)
    : index_(index), name_(name), unit_(unit) {}

Parameter::~Parameter() = default;

void Parameter::addListener(IParameterListener& listener) { listeners_.append(&listener); }

void Parameter::removeListener(IParameterListener& listener) { listeners_.remove(&listener); }

void Parameter::applyFromHost(double normalized) {
    storeNormalized(normalized);
    broadcastChange();
}

void Parameter::beginEdit() {
    if (owner_ != nullptr)
        if (framework::IHostCommand* command = owner_->hostCommand())
            command->notifyEditStart(index_);
    listeners_.forEach([this](IParameterListener* l) { l->onParamEditStart(*this); });
}

void Parameter::endEdit() {
    if (owner_ != nullptr)
        if (framework::IHostCommand* command = owner_->hostCommand())
            command->notifyEditEnd(index_);
    listeners_.forEach([this](IParameterListener* l) { l->onParamEditEnd(*this); });
}

void Parameter::broadcastChange() {
    listeners_.forEach([this](IParameterListener* l) { l->onParamChange(*this); });
}

void Parameter::notifyHostAutomation(double normalized) const {
    if (owner_ != nullptr)
        if (framework::IHostCommand* command = owner_->hostCommand())
            command->notifyAutomation(index_, static_cast<float>(normalized));
}

}  // namespace client
