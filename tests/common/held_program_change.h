#pragma once
// Holds a client's preset bank busy for a test: `occupy` (a program change or a state restore)
// runs on another thread and is held inside the bank, in a listener of parameter 0, until
// release(). Meanwhile the test thread can show what it does while another thread holds the
// bank.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "client/parameter.h"
#include "framework/core/client.h"

namespace testing_support {

class HeldProgramChange : public client::IParameterListener {
public:
    HeldProgramChange(framework::Client& client, std::function<void()> occupy) : client_(client) {
        client_.parameterAt(0)->addListener(*this);
        thread_ = std::thread(std::move(occupy));
        while (!inside_.load()) std::this_thread::yield();
    }
    ~HeldProgramChange() override {
        release();
        client_.parameterAt(0)->removeListener(*this);
    }
    HeldProgramChange(const HeldProgramChange&) = delete;
    HeldProgramChange& operator=(const HeldProgramChange&) = delete;

    void release() {
        released_.store(true);
        if (thread_.joinable()) thread_.join();
    }

    // A test thread that waits for the held change instead of going on would wait for ever:
    // after a few seconds the hold lets go by itself, so that such a fault fails the test.
    void onParamChange(client::Parameter&) override {
        if (inside_.exchange(true)) return;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!released_.load() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    }
    void onParamEditStart(client::Parameter&) override {}
    void onParamEditEnd(client::Parameter&) override {}

private:
    framework::Client& client_;
    std::thread thread_;
    std::atomic<bool> inside_{false}, released_{false};
};

}  // namespace testing_support
