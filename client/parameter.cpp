#include "client/parameter.h"

#include <cmath>
#include <cstring>

#include "framework/core/client.h"

namespace client {

Parameter::Parameter(int32_t index, std::string_view name, std::string_view unit)
    : index_(index), name_(name), unit_(unit) {}

Parameter::~Parameter() = default;

void Parameter::addListener(IParameterListener& listener) { listeners_.append(&listener); }

void Parameter::removeListener(IParameterListener& listener) { listeners_.remove(&listener); }

void Parameter::applyFromHost(double normalized) {
    // Hosts, presets and state chunks may hand over anything. A NaN names no value: the
    // parameter keeps its own. Anything else is taken into [0, 1] before it is mapped, so that
    // the plain value stays within its bounds and what the host reads back is what plays.
    if (std::isnan(normalized)) return;
    if (normalized < 0.0) normalized = 0.0;
    if (normalized > 1.0) normalized = 1.0;
    storeNormalized(normalized);
    broadcastChange();
}

void Parameter::beginEdit() {
    if (owner_ != nullptr)
        if (framework::IHostCommand* command = owner_->hostCommand()) command->notifyEditStart(index_);
    listeners_.forEach([this](IParameterListener* l) { l->onParamEditStart(*this); });
}

void Parameter::endEdit() {
    if (owner_ != nullptr)
        if (framework::IHostCommand* command = owner_->hostCommand()) command->notifyEditEnd(index_);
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

bool Parameter::copyForParsing(std::string_view text, char (&buffer)[kParseBufferSize]) noexcept {
    if (text.size() >= kParseBufferSize) return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

}  // namespace client
