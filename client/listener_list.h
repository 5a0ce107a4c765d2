#pragma once
// The listener list of a parameter: the growable list of the rest of the system (capacity
// 2 x (count + 1) when an append finds it full, removal by moving the last entry into the
// gap), made safe for one case the system meets: a host may change a parameter, and so walk
// its listeners, on its own thread (the audio thread in the VST 3 build) while the editor is
// being built and its widgets register. Appends publish the new entry before the new count,
// and a grown list keeps its old storage until the parameter is destroyed, so a walk that
// runs meanwhile sees either the old or the new list, never freed memory. Registrations
// themselves come from one thread at a time (the one that builds or destroys the editor).

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "framework/core/growable_array.h"

namespace client {

template <typename T>
class ListenerList {
public:
    ListenerList() = default;
    ~ListenerList() {
        std::free(data_.load(std::memory_order_relaxed));
        for (T** old : retired_) std::free(old);
    }
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    int32_t size() const noexcept { return count_.load(std::memory_order_acquire); }
    int32_t capacity() const noexcept { return capacity_; }
    T* operator[](int32_t i) const noexcept {
        return std::atomic_ref<T*>(data_.load(std::memory_order_acquire)[i]).load(std::memory_order_relaxed);
    }

    // Calls f(entry) for every entry, in list order, as the list stood when the walk began.
    template <typename F>
    void forEach(F&& f) const {
        const int32_t n = count_.load(std::memory_order_acquire);
        T** entries = data_.load(std::memory_order_acquire);
        for (int32_t i = 0; i < n; ++i) f(std::atomic_ref<T*>(entries[i]).load(std::memory_order_relaxed));
    }

    void append(T* entry) {
        const int32_t n = count_.load(std::memory_order_relaxed);
        T** entries = data_.load(std::memory_order_relaxed);
        if (n + 1 > capacity_) {
            const int32_t grown = 2 * (n + 1);
            // Room to retire the old storage first, so a failed allocation changes nothing.
            if (entries != nullptr && retired_.size() == retired_.capacity())
                retired_.reserveExact(retired_.size() + 1);
            auto* fresh = static_cast<T**>(std::malloc(static_cast<size_t>(grown) * sizeof(T*)));
            if (fresh == nullptr) throw std::bad_alloc();
            for (int32_t i = 0; i < n; ++i)
                fresh[i] = std::atomic_ref<T*>(entries[i]).load(std::memory_order_relaxed);
            if (entries != nullptr) retired_.append(entries);
            entries = fresh;
            capacity_ = grown;
            std::atomic_ref<T*>(entries[n]).store(entry, std::memory_order_relaxed);
            data_.store(entries, std::memory_order_release);
        } else {
            std::atomic_ref<T*>(entries[n]).store(entry, std::memory_order_relaxed);
        }
        count_.store(n + 1, std::memory_order_release);
    }

    // Removes the first registration of `entry`, if any: the last entry moves into its place.
    void remove(T* entry) noexcept {
        const int32_t n = count_.load(std::memory_order_relaxed);
        T** entries = data_.load(std::memory_order_relaxed);
        for (int32_t i = 0; i < n; ++i) {
            if (std::atomic_ref<T*>(entries[i]).load(std::memory_order_relaxed) == entry) {
                std::atomic_ref<T*>(entries[i])
                    .store(std::atomic_ref<T*>(entries[n - 1]).load(std::memory_order_relaxed),
                           std::memory_order_relaxed);
                count_.store(n - 1, std::memory_order_release);
                return;
            }
        }
    }

private:
    std::atomic<T**> data_{nullptr};
    std::atomic<int32_t> count_{0};
    int32_t capacity_ = 0;
    framework::GrowableArray<T**> retired_;
};

}  // namespace client
