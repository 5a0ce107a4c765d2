#pragma once
// A drag whose handlers call out to the host through a parameter. The host may end the drag from
// inside one of its callbacks (closing the editor while it is told that an edit begins, say), and
// its message loop may run another handler of the drag meanwhile. The end then waits until the
// outermost handler's call has returned, and that handler finishes the drag: nothing more of the
// drag reaches the parameter, and every begin the host saw gets its end right after it.

namespace framework {

class DragCallOut {
public:
    void start() noexcept { dragging_ = true; }
    bool active() const noexcept { return dragging_; }

    // The drag's first calls (which may end it): true when the drag ended meanwhile and the
    // caller must finish it.
    template <typename Calls>
    bool callOutFromStart(Calls&& calls) {
        callingOut_ = true;
        calls();
        callingOut_ = false;
        return !dragging_;
    }

    // Later calls, perhaps made inside another handler's call: true when the drag ended meanwhile
    // and this is the outermost handler, which must finish it.
    template <typename Calls>
    bool callOut(Calls&& calls) {
        const bool nested = callingOut_;
        callingOut_ = true;
        calls();
        callingOut_ = nested;
        return !dragging_ && !nested;
    }

    // The end of the drag: true when the caller must finish it now; false when no drag runs or
    // when a handler that is calling out finishes it once its call returns.
    bool end() noexcept {
        if (!dragging_) return false;
        dragging_ = false;
        return !callingOut_;
    }

private:
    bool dragging_ = false;
    bool callingOut_ = false;
};

}  // namespace framework
