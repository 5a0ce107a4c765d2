// The editor view a host embeds: it opens the plug-in's editor as a child of the host's HWND.
// Holds a reference to its component, so the editor outlives every view of it.
#pragma once

#include "framework/vst3/abi.h"
#include "framework/vst3/ref_counted.h"

namespace framework::vst3 {

// Whether this build has a window the editor can open in (Windows). Without one no view is
// offered: a host could attach it to nothing, and asking it for its size would build the
// whole editor for nothing.
inline constexpr bool kHasEditorWindow =
#if defined(_WIN32)
    true;
#else
    false;
#endif

class AudioEffectComponent;

class EditorView final : public abi::IPlugView, private RefCounted<EditorView> {
public:
    explicit EditorView(AudioEffectComponent* owner);

    abi::tresult VST3_API queryInterface(const char* iid, void** obj) override;
    abi::uint32 VST3_API addRef() override;
    abi::uint32 VST3_API release() override;

    abi::tresult VST3_API isPlatformTypeSupported(const char* type) override;
    abi::tresult VST3_API attached(void* parent, const char* type) override;
    abi::tresult VST3_API removed() override;
    abi::tresult VST3_API onWheel(float distance) override;
    abi::tresult VST3_API onKeyDown(abi::char16 key, abi::int16 keyCode, abi::int16 modifiers) override;
    abi::tresult VST3_API onKeyUp(abi::char16 key, abi::int16 keyCode, abi::int16 modifiers) override;
    abi::tresult VST3_API getSize(abi::ViewRect* size) override;
    abi::tresult VST3_API onSize(abi::ViewRect* newSize) override;
    abi::tresult VST3_API onFocus(abi::TBool state) override;
    abi::tresult VST3_API setFrame(abi::IPlugFrame* frame) override;
    abi::tresult VST3_API canResize() override;
    abi::tresult VST3_API checkSizeConstraint(abi::ViewRect* rect) override;

private:
    friend class RefCounted<EditorView>;
    ~EditorView();

    AudioEffectComponent* owner_;
    abi::IPlugFrame* frame_ = nullptr;
    bool attached_ = false;
};

}  // namespace framework::vst3
