#pragma once
// A small growable array on the C heap for plain (trivially copyable) elements.
// When an append does not fit, the storage is reallocated to twice the count then needed
// (capacity 2 x (count + 1) for one element), so capacities run 2, 6, 14, 30, ...
// A failed allocation throws std::bad_alloc.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace framework {

template <typename T>
class GrowableArray {
    static_assert(std::is_trivially_copyable_v<T>, "GrowableArray holds plain values only");

public:
    GrowableArray() noexcept = default;
    explicit GrowableArray(int32_t initialCapacity) { reserveExact(initialCapacity); }
    ~GrowableArray() { std::free(data_); }

    GrowableArray(const GrowableArray&) = delete;
    GrowableArray& operator=(const GrowableArray&) = delete;
    GrowableArray(GrowableArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          count_(std::exchange(other.count_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    GrowableArray& operator=(GrowableArray&& other) noexcept {
        if (this != &other) {
            std::free(data_);
            data_ = std::exchange(other.data_, nullptr);
            count_ = std::exchange(other.count_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }

    int32_t size() const noexcept { return count_; }
    int32_t capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return count_ == 0; }
    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    T& operator[](int32_t i) noexcept { return data_[i]; }
    const T& operator[](int32_t i) const noexcept { return data_[i]; }
    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + count_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + count_; }

    // Appends one element, growing to 2 x (count + 1) when full.
    void append(const T& value) {
        if (count_ + 1 > capacity_) reserveExact(2 * (count_ + 1));
        data_[count_++] = value;
    }

    // Makes the capacity exactly `newCapacity` (never below the count).
    void reserveExact(int32_t newCapacity) {
        if (newCapacity < count_) newCapacity = count_;
        if (newCapacity == capacity_) return;
        if (newCapacity == 0) {
            std::free(data_);
            data_ = nullptr;
            capacity_ = 0;
            return;
        }
        void* grown = std::realloc(data_, static_cast<size_t>(newCapacity) * sizeof(T));
        if (grown == nullptr) throw std::bad_alloc();
        data_ = static_cast<T*>(grown);
        capacity_ = newCapacity;
    }

    // Index of the first element equal to `value`, or -1.
    int32_t indexOf(const T& value) const noexcept {
        for (int32_t i = 0; i < count_; ++i)
            if (data_[i] == value) return i;
        return -1;
    }

    // Removes element i by moving the last element into its place; order is not kept and
    // the storage is not shrunk.
    void removeSwapLast(int32_t i) noexcept {
        data_[i] = data_[count_ - 1];
        --count_;
    }

    void clear() noexcept { count_ = 0; }

private:
    T* data_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

}  // namespace framework
