// Reference counting for the objects handed to hosts: an object starts with the one reference
// its creator holds, and the release that drops the last reference deletes it.
#pragma once

#include <atomic>

#include "framework/vst3/abi.h"

namespace framework::vst3 {

// Object derives from RefCounted<Object> and answers addRef and release with addReference and
// releaseReference. An Object whose destructor is private names RefCounted<Object> a friend.
template <class Object>
class RefCounted {
protected:
    RefCounted() = default;
    ~RefCounted() = default;

    abi::uint32 addReference() { return ++count_; }

    abi::uint32 releaseReference() {
        const abi::uint32 left = --count_;
        if (left == 0) delete static_cast<Object*>(this);
        return left;
    }

private:
    std::atomic<abi::uint32> count_{1};
};

}  // namespace framework::vst3
