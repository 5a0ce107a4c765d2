#pragma once
// The VST 2.4 host adapter: wraps one framework::Client in the effect record a VST 2.4 host
// drives. One call of createEffect makes one plug-in instance; the host destroys it with
// effClose.
//
// What the host sees: the unique identifier is the identity's pluginId with its first
// character most significant; version = major * 1000 + minor * 100 + patch * 10; the largest
// input and output counts of the legal layouts; one parameter per client parameter and one
// program per preset; no program chunks (the host keeps the parameter values and the program
// number). Every call from the host and every call back into it runs under the
// floating-point guard, and no exception leaves an entry point.

#include <memory>

#include "framework/core/client.h"
#include "framework/vst2/aeffect.h"

namespace framework::vst2 {

using ClientFactory = std::unique_ptr<Client> (*)();

// A new instance around the client that `factory` makes; null when the host callback is
// missing or the client cannot be made.
AEffect* createEffect(HostCallback host, ClientFactory factory) noexcept;

// The adapter's own view of an effect it made: the client inside (null for a foreign
// effect). For tools and tests that check the adapter against the client it wraps.
Client* clientOf(AEffect* effect) noexcept;

// The number a VST 2.4 host reads as the plug-in's version: 2.0.7 -> 2070.
constexpr int32_t vst2Version(const PluginIdentity& identity) {
    return identity.versionMajor * 1000 + identity.versionMinor * 100 + identity.versionPatch * 10;
}

// The identity's pluginId (first character in the lowest byte) as a VST 2.4 unique
// identifier (first character in the highest byte).
constexpr int32_t vst2UniqueId(int32_t pluginId) {
    const uint32_t v = static_cast<uint32_t>(pluginId);
    return static_cast<int32_t>((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24));
}

}  // namespace framework::vst2
