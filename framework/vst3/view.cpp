/*
 * Implements the editor view a host embeds for one AudioEffectComponent, forwarding attach, detach
 * and size questions to the component's Effect. The view holds a reference to its component for
 * its whole life. attached opens the plug-in editor in the host window and removed closes it;
 * attached_ refuses a second open and makes the destructor close an editor the host never removed.
 * The size is always the editor's fixed size, so resizing is refused and size checks snap back to
 * it. Exceptions from the editor become false results.
 */
#include "framework/vst3/view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/vst3/component.h"

namespace framework::vst3 {

using namespace abi;

namespace {
constexpr const char* kPlatformType = "HWND";
}  // namespace

// Taken here and released last in the destructor, so the component and its Effect outlive the
// view.
EditorView::EditorView(AudioEffectComponent* owner) : owner_(owner) {
    static_cast<IComponent*>(owner_)->addRef();
}

EditorView::~EditorView() {
    // The editor is closed and the frame dropped before the owner reference, because that release
    // may delete the component whose effect is used here.
    if (attached_) owner_->effect().closeEditor();
    if (frame_) frame_->release();
    static_cast<IComponent*>(owner_)->release();
}

tresult VST3_API EditorView::queryInterface(const char* iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (sameUid(iid, iid::FUnknown) || sameUid(iid, iid::IPlugView)) {
        *obj = static_cast<IPlugView*>(this);
        // The interface handed out carries its own reference for the caller.
        addRef();
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 VST3_API EditorView::addRef() { return addReference(); }
uint32 VST3_API EditorView::release() { return releaseReference(); }

tresult VST3_API EditorView::isPlatformTypeSupported(const char* type) {
    // Only the one window type is accepted, and none in a build without a window
    // (kHasEditorWindow).
    return (kHasEditorWindow && type && std::strcmp(type, kPlatformType) == 0) ? kResultTrue : kResultFalse;
}

tresult VST3_API EditorView::attached(void* parent, const char* type) {
    if (!parent || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
    // A second attach without removed is refused, so the editor is never opened twice.
    if (attached_) return kResultFalse;
    try {  // building the editor allocates and starts threads: nothing may escape to the host
        if (!owner_->effect().openEditor(parent)) return kResultFalse;
    } catch (...) {
        return kResultFalse;
    }
    attached_ = true;
    return kResultOk;
}

tresult VST3_API EditorView::removed() {
    if (!attached_) return kResultFalse;
    owner_->effect().closeEditor();
    attached_ = false;
    return kResultOk;
}

// Wheel and key input are answered as not handled here.
tresult VST3_API EditorView::onWheel(float) { return kResultFalse; }
tresult VST3_API EditorView::onKeyDown(char16, int16, int16) { return kResultFalse; }
tresult VST3_API EditorView::onKeyUp(char16, int16, int16) { return kResultFalse; }

tresult VST3_API EditorView::getSize(ViewRect* size) {
    if (!size) return kInvalidArgument;
    int32_t w = 0, h = 0;
    try {  // the first question for the size builds the editor
        owner_->effect().editorSize(&w, &h);
    } catch (...) {
        return kResultFalse;
    }
    *size = ViewRect{0, 0, w, h};
    return kResultOk;
}

// Accepted without effect: the view keeps its fixed size.
tresult VST3_API EditorView::onSize(ViewRect* newSize) { return newSize ? kResultOk : kInvalidArgument; }
tresult VST3_API EditorView::onFocus(TBool) { return kResultOk; }

tresult VST3_API EditorView::setFrame(IPlugFrame* frame) {
    // The new frame gets its reference before the old one is released, so setting the same frame
    // again never frees it in between.
    if (frame) frame->addRef();
    if (frame_) frame_->release();
    frame_ = frame;
    return kResultOk;
}

tresult VST3_API EditorView::canResize() { return kResultFalse; }

tresult VST3_API EditorView::checkSizeConstraint(ViewRect* rect) {
    if (!rect) return kInvalidArgument;
    int32_t w = 0, h = 0;
    try {
        owner_->effect().editorSize(&w, &h);
    } catch (...) {
        return kResultFalse;
    }
    // The editor's fixed size at the host's position; a position so near the largest
    // coordinate that the size would not fit moves back to make room.
    rect->left = static_cast<int32>(std::min<int64_t>(rect->left, int64_t{INT32_MAX} - w));
    rect->top = static_cast<int32>(std::min<int64_t>(rect->top, int64_t{INT32_MAX} - h));
    rect->right = rect->left + w;
    rect->bottom = rect->top + h;
    return kResultOk;
}

}  // namespace framework::vst3
