#include "client/parameter.h"

#include "framework/core/client.h"

namespace client {

Parameter::Parameter(int32_t index, std::string_view name, std::string_view unit)
    : index_(index), name_(name), unit_(unit) {}

Parameter::~Parameter() = default;

void Parameter::addListener(IParameterListener& listener) { listeners_.append(&listener); }

void Parameter::removeListener(IParameterListener& listener) {
    const int32_t at = listeners_.indexOf(&listener);
    if (at >= 0) listeners_.removeSwapLast(at);
}

void Parameter::applyFromHost(double normalized) {
    storeNormalized(normalized);
    broadcastChange();
}

void Parameter::beginEdit() {
    if (owner_ != nullptr)
        if (framework::IHostCommand* command = owner_->hostCommand())
            command->notifyEditStart(index_);
    for (int32_t i = 0; i < listeners_.size(); ++i) listeners_[i]->onParamEditStart(*this);
}

void Parameter::endEdit() {
    if (owner_ != nullptr)
        if (framework::IHostCommand* command = owner_->hostCommand())
            command->notifyEditEnd(index_);
    for (int32_t i = 0; i < listeners_.size(); ++i) listeners_[i]->onParamEditEnd(*this);
}

void Parameter::broadcastChange() {
    for (int32_t i = 0; i < listeners_.size(); ++i) listeners_[i]->onParamChange(*this);
}

void Parameter::notifyHostAutomation(double normalized) const {
    if (owner_ != nullptr)
        if (framework::IHostCommand* command = owner_->hostCommand())
            command->notifyAutomation(index_, static_cast<float>(normalized));
}

}  // namespace client
