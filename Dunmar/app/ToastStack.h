#pragma once

#include <functional>

class QWidget;

// The toasts on show over one window, one under another in the order they came, so that a notice
// never lies under the next one (the notices of a start come together). A toast with no room left
// under the others waits, hidden, until one above it goes. A toast's time starts only once it is
// seen: one raised while the window is hidden (before its first show, or between shows) counts
// from the window's showing.
namespace toaststack {

// The gap between two toasts of the stack.
inline constexpr int kGap = 6;

// Takes `toast`, a child of `host` on show, into the host's stack, under the toasts there.
void join(QWidget* host, QWidget* toast);

// Called by a toast that has just laid itself out where it would stand alone: it goes to its place
// in the stack again, and the ones under it follow.
void laidOut(QWidget* toast);

// Places the host's toasts again, as after one of them went.
void restack(QWidget* host);

// Runs `then` once `toast` is first seen: at once when it is visible now, else when it first shows.
void whenSeen(QWidget* toast, std::function<void()> then);

} // namespace toaststack
