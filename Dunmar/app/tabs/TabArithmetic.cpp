/*
 * Index arithmetic for the tab strip, kept apart from any view: each function takes only counts
 * and indexes and returns the next active index, the tab to go to, or whether a request would do
 * anything. TabList uses the close and move results to keep its active index pointing at the same
 * tab.
 */
#include "app/tabs/TabArithmetic.h"

#include <algorithm>

namespace tabmath {

int activeAfterClose(int active, int closed, int remainingCount) {
    if (remainingCount <= 0) return 0;
    // This also covers the active last tab closing: active 2, closed 2, two left gives 1.
    if (active >= remainingCount) return remainingCount - 1;
    // A tab before the active one went, so the active one slid one place left: active 3, closed 1
    // gives 2.
    if (closed < active) return active - 1;
    if (closed == active) return std::min(closed, remainingCount - 1);
    return active;
}

int activeAfterMove(int active, int from, int to) {
    if (active == from) return to;
    // A tab from before the active one moved to or past it, so the active one shifts left: from 0
    // to 2 with active 1 gives 0.
    if (from < active && active <= to) return active - 1;
    // The mirror case: from 3 to 1 with active 2 gives 3.
    if (to <= active && active < from) return active + 1;
    return active;
}

std::optional<int> previousTab(int active, int count) {
    if (count <= 0) return std::nullopt;
    // An active index of 0 or below wraps to the last tab, and one past the end is first clamped
    // to count: active 5 with count 3 gives 2.
    return active < 1 ? count - 1 : std::min(active, count) - 1;
}

std::optional<int> nextTab(int active, int count) {
    if (count <= 0) return std::nullopt;
    // The last tab, or any active index out of range, wraps to 0.
    return active >= 0 && active < count - 1 ? active + 1 : 0;
}

bool canSwitchTo(int index, int active, int count) {
    return index >= 0 && index < count && index != active;
}

bool canClose(int index, int count) {
    return count >= 2 && index >= 0 && index < count;
}

CloseCommand closeCurrentTabCommand(int count, bool activeTabIsSplit) {
    if (activeTabIsSplit) return CloseCommand::closeFocusedPane;
    return count >= 2 ? CloseCommand::closeActiveTab : CloseCommand::hideWindow;
}

bool canMove(int from, int to, int count) {
    return from != to && from >= 0 && to >= 0 && from < count && to < count;
}

} // namespace tabmath
