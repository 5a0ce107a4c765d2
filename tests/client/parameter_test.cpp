/*
 * Tests the behaviour shared by every parameter kind: listener registration with duplicates,
 * removal that fills the gap with the last entry without shrinking capacity, the order in which
 * edit gestures and editor changes reach the host command and then the listeners, the guardEdit
 * hook, notification with the value lock released, and how applyFromHost treats NaN and values
 * outside [0, 1]. Host command and listeners all write into one EventLog, so comparing the log
 * checks both what was told and in which order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <thread>

#include "support.h"

namespace {

using namespace testing_support;

// A client of three linear parameters (0 to 1, default 0.5) with a recording host command.
class ParameterBase : public ::testing::Test {
protected:
    // log is declared before host, and members are built in declaration order, so log exists when
    // host takes a reference to it.
    ParameterBase() : client(3, {}), host(log) { client.setHostCommand(&host); }
    // A reference dynamic_cast throws std::bad_cast if the parameter at i is not linear.
    client::LinearFloatParameter& param(int32_t i) {
        return dynamic_cast<client::LinearFloatParameter&>(*client.parameterAt(i));
    }
    EventLog log;
    SmallClient client;
    RecordingHostCommand host;
    RecordingListener a{log, "A"}, b{log, "B"}, c{log, "C"};
};

// Duplicates are not rejected: each add is its own entry, and one removal drops only one of them.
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

// Removing A puts C, the last entry, into A's slot, so C is told before B; removing a listener
// never added changes nothing, and capacity stays after removal.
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

// The seven copies are distinct objects, so each is a new entry; capacity goes 2, 6, 14, each step
// 2 × old + 2, growing on the third and seventh add.
TEST_F(ParameterBase, ListenerCapacityRunsTwoSixFourteen) {
    std::vector<RecordingListener> many(7, RecordingListener(log, "L"));
    std::vector<int32_t> capacities;
    for (auto& l : many) {
        param(0).addListener(l);
        capacities.push_back(param(0).listenerCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{2, 2, 6, 6, 6, 6, 14}));
}

// The host hears each gesture even with no listeners, and before the listeners, which follow in
// registration order.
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

// 0.5 is already the value, yet the listener is told; applyFromHost sends no automation to the
// host command.
TEST_F(ParameterBase, ApplyFromHostTellsListenersEvenWithoutAChangeButNotTheHost) {
    param(0).addListener(a);
    param(0).applyFromHost(0.5);
    EXPECT_EQ(log, (EventLog{"A change 0"}));
}

// 7.0 is clamped to 1 before storing, and the host gets that value as a float before the listener
// hears the change.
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

// With no owning client, gestures and editor changes reach only the listeners.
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

// The guard runs before any listener is told.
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
        // A second thread asks whether a thread other than the caller could take the lock; a lock
        // it takes is released at once.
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
        // The static_cast holds only because this listener is added to ProbedParameter objects
        // alone.
        auto& probed = static_cast<ProbedParameter&>(p);
        seen = probed.value();
        lockFree = lockFree && probed.lockFreeForOtherThreads();
    }
    void onParamEditStart(client::Parameter&) override {}
    void onParamEditEnd(client::Parameter&) override {}
    double seen = -1.0;
    bool lockFree = true;
};

// applyFromHost(0.5) maps onto [0, 10] as 5; both paths must release the lock before notifying.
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

// What a host, a preset or a chunk hands applyFromHost is not always a normalised value. A NaN
// names none: nothing is stored and nobody is told. Anything beyond [0, 1] is taken to the
// nearer end before it is mapped, so that a logarithmic or gain parameter never holds a value
// outside its bounds (F1 at 2.0 would otherwise run at 1 MHz).
struct HostValueCase {
    const char* name;
    std::function<std::unique_ptr<client::Parameter>()> make;
};

class HostValue : public ::testing::TestWithParam<HostValueCase> {};

TEST_P(HostValue, NaNIsIgnoredAndOtherValuesAreClampedBeforeMapping) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const auto plainText = [](const client::Parameter& p) {
        char text[64];
        p.displayText(text, sizeof text);
        return std::string(text);
    };
    // Each call builds a fresh parameter, so atZero and atOne are the texts of the two ends,
    // independent of the parameter under test.
    const auto textAfter = [&](double normalized) {
        auto p = GetParam().make();
        p->applyFromHost(normalized);
        return plainText(*p);
    };
    const std::string atZero = textAfter(0.0), atOne = textAfter(1.0);

    auto p = GetParam().make();
    EventLog log;
    RecordingListener listener(log, "L");
    p->addListener(listener);
    p->applyFromHost(0.7);
    const std::string before = plainText(*p);
    log.clear();
    // Both signs of NaN must leave the text at what 0.7 gave and the log empty.
    for (double nan : {kNaN, -kNaN}) p->applyFromHost(nan);
    EXPECT_EQ(plainText(*p), before);
    EXPECT_TRUE(log.empty()) << "listeners were told of a NaN";

    struct Row {
        double value;
        // expected refers to atOne or atZero, which outlive the rows.
        const std::string& expected;
    } rows[] = {{kInf, atOne},   {2.0, atOne},   {1e300, atOne},
                {-kInf, atZero}, {-1.0, atZero}, {-1e-300, atZero}};
    for (const Row& row : rows) {
        p->applyFromHost(row.value);
        EXPECT_EQ(plainText(*p), row.expected) << row.value;
        EXPECT_GE(p->normalizedValue(), 0.0) << row.value;
        EXPECT_LE(p->normalizedValue(), 1.0) << row.value;
    }
    // Six rows give six notifications, each clamped value counting as a change even when it
    // repeats the previous end.
    EXPECT_EQ(log.size(), std::size(rows)) << "each clamped value is applied and told";
    p->removeListener(listener);
}

// The same expectations hold for switch and integer parameters as for the four float mappings.
INSTANTIATE_TEST_SUITE_P(
    Kinds, HostValue,
    ::testing::Values(
        HostValueCase{
            "linear",
            [] { return std::make_unique<client::LinearFloatParameter>(0, "T", "dB", -36.0, 0.0, -3.0); }},
        HostValueCase{
            "logarithmic",
            [] { return std::make_unique<client::LogFloatParameter>(0, "F1", "Hz", 40.0, 20000.0, 190.0); }},
        HostValueCase{
            "gain",
            [] { return std::make_unique<client::GainParameter>(0, "G", "dB", -60.0, 12.0, 0.0, 2.0); }},
        HostValueCase{
            "power",
            [] { return std::make_unique<client::PowFloatParameter>(0, "P", "", 1.0, 5.0, 2.0, 3.0); }},
        HostValueCase{"switch", [] { return std::make_unique<client::BoolParameter>(0, "S"); }},
        HostValueCase{"integer",
                      [] { return std::make_unique<client::IntegerParameter>(0, "I", "", -10, 10, 0); }}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
