#include "app/window/WindowToggle.h"

namespace windowtoggle {

Action decide(const State& s) {
    if (s.isAnimating) return Action::flipPending;
    if (!s.visible) return s.detached ? Action::showDetached : Action::show;
    // Out on another workspace is not out where the user is: it comes here, docked or detached.
    if (!s.onCurrentDesktop) return Action::bringToCurrentDesktop;
    return s.key ? Action::hide : Action::bringToFront;
}

} // namespace windowtoggle
