/*
 * Serves the host's class-factory queries for the module's single audio-effect class from one
 * statically stored Factory. Each class-info query fills a zeroed record: startClassInfo sets the
 * class ID, cardinality and category, then the query copies names and versions from
 * describeEffect(), cut to the record's array sizes. createInstance wraps a new Effect from
 * createEffect() in an AudioEffectComponent and hands back the interface the host asked for. The
 * factory's reference count is fixed at 1, because the object is never deleted.
 */
#include "framework/vst3/factory.h"

#include <cstring>
#include <new>

#include "framework/vst3/component.h"
#include "framework/vst3/effect.h"
#include "framework/vst3/fpu_scope.h"
#include "framework/vst3/strings.h"

namespace framework::vst3 {

using namespace abi;

namespace {

// The category written into every class-info record, naming the class as an audio processor.
constexpr const char* kAudioEffectCategory = "Audio Module Class";

class Factory final : public IPluginFactory3 {
public:
    constexpr Factory() = default;

    // The fields the three class-info records share; false for an index we have no class at.
    template <class Info>
    static bool startClassInfo(int32 index, Info* info) {
        // Index 0 is the only class, matching countClasses' answer of 1. The memset leaves every
        // text array that is not written later empty and terminated.
        if (!info || index != 0) return false;
        std::memset(info, 0, sizeof(*info));
        // The same 16-byte ID is what createInstance compares the requested class against.
        std::memcpy(info->cid, kEffectClassId.bytes, 16);
        info->cardinality = kManyInstances;
        copyToChars(kAudioEffectCategory, info->category, sizeof info->category);
        return true;
    }

    tresult VST3_API queryInterface(const char* iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        // All four factory interfaces are answered by this one object seen as IPluginFactory3,
        // since each extends the one before. No reference is added, because the count is nominal.
        if (sameUid(iid, iid::FUnknown) || sameUid(iid, iid::IPluginFactory) ||
            sameUid(iid, iid::IPluginFactory2) || sameUid(iid, iid::IPluginFactory3)) {
            *obj = static_cast<IPluginFactory3*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Fixed answers: the factory is a static object that no release deletes.
    uint32 VST3_API addRef() override { return 1; }
    uint32 VST3_API release() override { return 1; }

    tresult VST3_API getFactoryInfo(PFactoryInfo* info) override {
        if (!info) return kInvalidArgument;
        const EffectDescription& d = describeEffect();
        std::memset(info, 0, sizeof(*info));
        copyToChars(d.vendor, info->vendor, sizeof info->vendor);
        copyToChars(d.homepage, info->url, sizeof info->url);
        copyToChars(d.email, info->email, sizeof info->email);
        // Tells the host that getClassInfoUnicode may be used to read the UTF-16 names.
        info->flags = kFactoryFlagUnicode;
        return kResultOk;
    }

    int32 VST3_API countClasses() override { return 1; }

    tresult VST3_API getClassInfo(int32 index, PClassInfo* info) override {
        if (!startClassInfo(index, info)) return kInvalidArgument;
        copyToChars(describeEffect().name, info->name, sizeof info->name);
        return kResultOk;
    }

    tresult VST3_API getClassInfo2(int32 index, PClassInfo2* info) override {
        if (!startClassInfo(index, info)) return kInvalidArgument;
        const EffectDescription& d = describeEffect();
        copyToChars(d.name, info->name, sizeof info->name);
        copyToChars(d.subCategory, info->subCategories, sizeof info->subCategories);
        copyToChars(d.vendor, info->vendor, sizeof info->vendor);
        copyToChars(d.version, info->version, sizeof info->version);
        copyToChars(kSdkVersion, info->sdkVersion, sizeof info->sdkVersion);
        return kResultOk;
    }

    tresult VST3_API getClassInfoUnicode(int32 index, PClassInfoW* info) override {
        if (!startClassInfo(index, info)) return kInvalidArgument;
        const EffectDescription& d = describeEffect();
        // 64 is the UTF-16 array length of these fields, so copyToUtf16 keeps at most 63 units
        // plus the terminator. subCategories stays an 8-bit array.
        copyToUtf16(d.name, info->name, 64);
        copyToChars(d.subCategory, info->subCategories, sizeof info->subCategories);
        copyToUtf16(d.vendor, info->vendor, 64);
        copyToUtf16(d.version, info->version, 64);
        copyToUtf16(kSdkVersion, info->sdkVersion, 64);
        return kResultOk;
    }

    tresult VST3_API createInstance(const char* cid, const char* iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        *obj = nullptr;
        // *obj was cleared above, so this and every later failure leave the host a null pointer.
        if (!sameUid(cid, kEffectClassId)) return kNoInterface;
        FpuScope guard;
        try {
            auto* component = new AudioEffectComponent(createEffect());
            const tresult r = component->queryInterface(iid, obj);
            static_cast<IComponent*>(component)->release();  // the queried reference keeps it alive
            // Any failing query code is reported as kNoInterface.
            return r == kResultOk ? kResultOk : kNoInterface;
        } catch (const std::bad_alloc&) {
            return kOutOfMemory;
        } catch (...) {
            return kInternalError;
        }
    }

    // The host context is not kept.
    tresult VST3_API setHostContext(FUnknown*) override { return kResultOk; }
};

// constinit, backed by the constexpr constructor, makes the factory constant-initialized, so it
// exists before any code of the module runs and needs no load-time construction.
constinit Factory gFactory;

}  // namespace

IPluginFactory* moduleFactory() { return &gFactory; }

}  // namespace framework::vst3
