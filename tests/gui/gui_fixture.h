#pragma once
// Shared pieces of the editor tests: a host command that records what the parameters report,
// and access to the client's parameters by index.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "client/discrete_parameters.h"
#include "client/float_parameter.h"
#include "framework/core/host_command.h"
#include "framework/ui/image.h"
#include "plugin/vorlane.h"
#include "tests/ui/ui_test_support.h"

namespace guitest {

struct HostEvent {
    enum Kind { Begin, Automation, End } kind;
    int32_t index;
    float value = 0.0f;
    friend bool operator==(const HostEvent&, const HostEvent&) = default;
    friend void PrintTo(const HostEvent& e, std::ostream* os) {
        static constexpr const char* kNames[] = {"begin", "automation", "end"};
        if (e.kind >= Begin && e.kind <= End)
            *os << kNames[e.kind] << ' ' << e.index;
        else
            *os << "mark";
        if (e.kind == Automation) *os << " = " << e.value;
    }
};

class HostRecorder : public framework::IHostCommand {
public:
    void notifyEditStart(int32_t index) override { events.push_back({HostEvent::Begin, index}); }
    void notifyAutomation(int32_t index, float value) override {
        events.push_back({HostEvent::Automation, index, value});
    }
    void notifyEditEnd(int32_t index) override { events.push_back({HostEvent::End, index}); }

    int32_t count(HostEvent::Kind kind) const {
        int32_t n = 0;
        for (const HostEvent& e : events) n += e.kind == kind;
        return n;
    }
    std::vector<HostEvent> events;
};

// Names parameterised cases by their `name` field.
struct CaseName {
    template <typename Info>
    std::string operator()(const Info& i) const {
        return i.param.name;
    }
};

// The edit gesture on the three crossovers that every press on the band display opens or closes.
inline std::vector<HostEvent> crossoverGesture(HostEvent::Kind kind) {
    return {{kind, 24}, {kind, 25}, {kind, 26}};
}

using uitest::sameView;

// A Vorlane client with a recording host command.
struct ClientWithHost {
    ClientWithHost() { client.setHostCommand(&host); }
    ~ClientWithHost() { client.setHostCommand(nullptr); }

    client::FloatParameter& floatParam(int32_t index) {
        return static_cast<client::FloatParameter&>(*client.parameterAt(index));
    }
    client::BoolParameter& boolParam(int32_t index) {
        return static_cast<client::BoolParameter&>(*client.parameterAt(index));
    }

    plugin::Vorlane client;
    HostRecorder host;
};

}  // namespace guitest
