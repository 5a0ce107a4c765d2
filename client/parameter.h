#pragma once
// A host-automatable value of the client, addressed by its index. Holds its value under its
// own re-entrant lock (the concrete types store it in an atomic) and maps it to and from a
// normalised value in [0, 1] (double precision). Listeners follow value changes and edit
// gestures; they and the host command are always called with the lock released.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <type_traits>

#include "client/listener_list.h"
#include "framework/core/reentrant_lock.h"

namespace framework {
class Client;
}

namespace client {

class Parameter;

class IParameterListener {
public:
    virtual ~IParameterListener() = default;
    virtual void onParamChange(Parameter& parameter) = 0;
    virtual void onParamEditStart(Parameter& parameter) = 0;
    virtual void onParamEditEnd(Parameter& parameter) = 0;
};

class Parameter {
public:
    // name and unit must outlive the parameter (constant texts); they are not copied.
    Parameter(int32_t index, std::string_view name, std::string_view unit);
    virtual ~Parameter();
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    // Listeners, in order of registration (a removal moves the last one into the gap).
    void addListener(IParameterListener& listener);
    void removeListener(IParameterListener& listener);
    int32_t listenerCount() const noexcept { return listeners_.size(); }
    int32_t listenerCapacity() const noexcept { return listeners_.capacity(); }
    IParameterListener* listenerAt(int32_t i) const noexcept { return listeners_[i]; }

    std::string_view paramName() const noexcept { return name_; }
    std::string_view unitText() const noexcept { return unit_; }
    int32_t paramIndex() const noexcept { return index_; }
    bool automationAllowed() const noexcept { return automatable_; }
    Parameter& disableAutomation() noexcept {
        automatable_ = false;
        return *this;
    }

    // Host side: storeNormalized, then broadcastChange. The host is not told. A NaN is ignored
    // (nothing stored, nobody told); other values are clamped into [0, 1] first.
    void applyFromHost(double normalized);
    double valueForHost() const { return normalizedValue(); }
    // The current value's text, cut to size - 1 characters and terminated (size 0: nothing).
    void displayText(char* buffer, size_t size) const { valueText(buffer, size); }

    // Edit gesture: the host command first, then every listener in list order.
    void beginEdit();
    void endEdit();

    virtual double normalizedValue() const = 0;    // under the lock
    virtual double normalizedDefault() const = 0;  // no lock
    // The text the given normalised value would show; the stored value is untouched.
    virtual void textForNormalized(double normalized, char* buffer, size_t size) const = 0;
    // Writes a quiet NaN into `normalized` first; true and the named value when understood.
    // Reads only text.size() characters.
    virtual bool parseNormalized(std::string_view text, double& normalized) const = 0;
    virtual bool hasDiscreteValues() const = 0;
    // Stores the plain value for a normalised input under the lock; notifies nobody.
    virtual void storeNormalized(double normalized) = 0;
    virtual void valueText(char* buffer, size_t size) const = 0;

    // Every listener's onParamChange, in list order.
    void broadcastChange();
    // Hook called first by every editor-side set; does nothing here.
    virtual void guardEdit() {}

    // The owning client, set once when the client adopts its parameter list.
    framework::Client* ownerClient() const noexcept { return owner_; }
    void adoptBy(framework::Client& owner) noexcept { owner_ = &owner; }

protected:
    // Texts this long or longer are refused by the parsers that read numbers.
    static constexpr size_t kParseBufferSize = 64;

    framework::ReentrantLock& valueLock() const noexcept { return valueLock_; }
    // The owner's host command notifyAutomation(index, normalized as float), if both exist.
    void notifyHostAutomation(double normalized) const;

    // The concrete types' value read and storeNormalized's write, each under the lock.
    template <class T>
    T loadLocked(const std::atomic<T>& stored) const {
        std::lock_guard<framework::ReentrantLock> hold(valueLock_);
        return stored.load();
    }
    template <class T>
    void storeLocked(std::atomic<T>& stored, std::type_identity_t<T> value) {
        std::lock_guard<framework::ReentrantLock> hold(valueLock_);
        stored.exchange(value);
    }

    // The end of every editor-side set, after guardEdit and any clamp: `value` stored under the
    // lock, then, with the lock released, the host told the new normalised value and every
    // listener the change.
    template <class T>
    void publishEdit(std::atomic<T>& stored, std::type_identity_t<T> value) {
        double normalized;
        {
            std::lock_guard<framework::ReentrantLock> hold(valueLock_);
            stored.exchange(value);
            normalized = normalizedValue();  // re-enters the lock
        }
        notifyHostAutomation(normalized);
        broadcastChange();
    }

    // `text` copied into `buffer` and terminated; false, and nothing copied, when it is
    // kParseBufferSize characters or longer.
    static bool copyForParsing(std::string_view text, char (&buffer)[kParseBufferSize]) noexcept;

private:
    framework::Client* owner_ = nullptr;
    int32_t index_;
    std::string_view name_;
    std::string_view unit_;
    bool automatable_ = true;
    ListenerList<IParameterListener> listeners_;
    mutable framework::ReentrantLock valueLock_;
};

}  // namespace client
