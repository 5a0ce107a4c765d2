#include <gtest/gtest.h>

#include <thread>

#include "support.h"

namespace {

using namespace testing_support;

// A client of three linear parameters (0 to 1, default 0.5) with a recording host command.
class ParameterBase : public ::testing::Test {
protected:
    ParameterBase() : client(3, {}), host(log) { client.setHostCommand(&host); }
    client::LinearFloatParameter& param(int32_t i) {
        return dynamic_cast<client::LinearFloatParameter&>(*client.parameterAt(i));
    }
    EventLog log;
    SmallClient client;
    RecordingHostCommand host;
    RecordingListener a{log, "A"}, b{log, "B"}, c{log, "C"};
};

TEST_F(ParameterBase, AListenerAddedTwiceIsToldTwiceUntilOneRemoval) {
    param(0).addListener(a);
    param(0).addListener(a);
    param(0).broadcastChange();
    EXPECT_EQ(log, (EventLog{"A change 0", "A change 0"}));
    log.clear();
    param(0).removeListener(a);
    param(0).broadcastChange();
    EXPECT_EQ(log, (EventLog{"A change 0"}));
}

struct RemovalCase {
    const char* removed;
    EventLog expected;
};

class ListenerRemoval : public ParameterBase, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(ListenerRemoval, MovesTheLastListenerIntoTheGap) {
    for (RecordingListener* l : {&a, &b, &c}) param(1).addListener(*l);
    const int32_t capacity = param(1).listenerCapacity();
    RecordingListener stranger{log, "X"};
    const std::string removed = GetParam().removed;
    param(1).removeListener(removed == "A" ? a : removed == "B" ? b : removed == "C" ? c : stranger);
    param(1).broadcastChange();
    EXPECT_EQ(log, GetParam().expected);
    EXPECT_EQ(param(1).listenerCapacity(), capacity);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListenerRemoval,
                         ::testing::Values(RemovalCase{"A", {"C change 1", "B change 1"}},
                                           RemovalCase{"B", {"A change 1", "C change 1"}},
                                           RemovalCase{"C", {"A change 1", "B change 1"}},
                                           RemovalCase{"none", {"A change 1", "B change 1", "C change 1"}}));

TEST_F(ParameterBase, ListenerCapacityRunsTwoSixFourteen) {
    std::vector<RecordingListener> many(7, RecordingListener(log, "L"));
    std::vector<int32_t> capacities;
    for (auto& l : many) {
        param(0).addListener(l);
        capacities.push_back(param(0).listenerCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{2, 2, 6, 6, 6, 6, 14}));
}

TEST_F(ParameterBase, EditGestureTellsTheHostFirstThenListenersInOrder) {
    param(2).beginEdit();
    param(2).endEdit();
    EXPECT_EQ(log, (EventLog{"host start 2", "host end 2"})) << "without listeners";
    log.clear();
    param(2).addListener(a);
    param(2).addListener(b);
    param(2).beginEdit();
    param(2).endEdit();
    EXPECT_EQ(log, (EventLog{"host start 2", "A start 2", "B start 2", "host end 2", "A end 2", "B end 2"}));
}

TEST_F(ParameterBase, ApplyFromHostTellsListenersEvenWithoutAChangeButNotTheHost) {
    param(0).addListener(a);
    param(0).applyFromHost(0.5);
    EXPECT_EQ(log, (EventLog{"A change 0"}));
}

TEST_F(ParameterBase, ApplyFromEditorClampsStoresThenTellsHostThenListeners) {
    param(0).addListener(a);
    param(0).applyFromEditor(7.0);
    EXPECT_EQ(param(0).value(), 1.0);
    EXPECT_EQ(host.lastAutomation, 1.0f);
    EXPECT_EQ(log, (EventLog{"host automation 0", "A change 0"}));
    param(0).applyFromEditor(-3.0);
    EXPECT_EQ(param(0).value(), 0.0);
    EXPECT_EQ(host.lastAutomation, 0.0f);
}

TEST_F(ParameterBase, AutomationFlagAndIdentity) {
    client::Parameter& p = param(1);
    EXPECT_TRUE(p.automationAllowed());
    EXPECT_EQ(&p.disableAutomation(), &p);
    EXPECT_FALSE(p.automationAllowed());
    EXPECT_EQ(p.paramIndex(), 1);
    EXPECT_EQ(p.paramName(), "P");
}

TEST(ParameterWithoutOwner, EditsAndAutomationReachNoHost) {
    client::LinearFloatParameter p(0, "Loose", "", 0.0, 1.0, 0.0);
    EventLog log;
    RecordingListener l(log, "L");
    p.addListener(l);
    p.beginEdit();
    p.applyFromEditor(0.25);
    p.endEdit();
    EXPECT_EQ(log, (EventLog{"L start 0", "L change 0", "L end 0"}));
    EXPECT_EQ(p.ownerClient(), nullptr);
}

class GuardedParameter : public client::LinearFloatParameter {
public:
    GuardedParameter(EventLog& log) : LinearFloatParameter(0, "G", "", 0.0, 1.0, 0.0), log_(log) {}
    void guardEdit() override { log_.push_back("guard"); }

private:
    EventLog& log_;
};

TEST(ParameterEditorSet, CallsTheGuardBeforeAnythingElse) {
    EventLog log;
    GuardedParameter p(log);
    RecordingListener l(log, "L");
    p.addListener(l);
    p.applyFromEditor(0.5);
    EXPECT_EQ(log, (EventLog{"guard", "L change 0"}));
}

// A parameter whose lock a test may probe.
class ProbedParameter : public client::LinearFloatParameter {
public:
    ProbedParameter() : LinearFloatParameter(0, "P", "", 0.0, 10.0, 0.0) {}
    // Whether another thread could take the lock right now (never blocks).
    bool lockFreeForOtherThreads() {
        bool taken = false;
        std::thread other([&] {
            taken = valueLock().try_lock();
            if (taken) valueLock().unlock();
        });
        other.join();
        return taken;
    }
};

class LockProbingListener : public client::IParameterListener {
public:
    void onParamChange(client::Parameter& p) override {
        auto& probed = static_cast<ProbedParameter&>(p);
        seen = probed.value();
        lockFree = lockFree && probed.lockFreeForOtherThreads();
    }
    void onParamEditStart(client::Parameter&) override {}
    void onParamEditEnd(client::Parameter&) override {}
    double seen = -1.0;
    bool lockFree = true;
};

TEST(ParameterLocking, ListenersAreToldWithTheLockReleased) {
    ProbedParameter p;
    LockProbingListener listener;
    p.addListener(listener);
    p.applyFromEditor(4.0);
    EXPECT_EQ(listener.seen, 4.0);
    p.applyFromHost(0.5);
    EXPECT_EQ(listener.seen, 5.0);
    EXPECT_TRUE(listener.lockFree);
}

}  // namespace
