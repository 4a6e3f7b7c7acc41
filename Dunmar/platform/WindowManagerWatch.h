#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <functional>

// Whether a window manager runs on the X display, and word of its arrival. A session that starts
// the program and its window manager together may map the window before the manager is up; the
// manager that comes later can then leave the window unmapped, and the hints sent to no manager
// (keep above, all workspaces) are lost. The watch follows the root window's
// _NET_SUPPORTING_WM_CHECK, which an EWMH window manager sets once it manages the screen, so that
// the window's owner can map it afresh and send its hints again. Nothing happens outside X11.
class WindowManagerWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit WindowManagerWatch(QObject* parent = nullptr);
    ~WindowManagerWatch() override;
    WindowManagerWatch(const WindowManagerWatch&) = delete;
    WindowManagerWatch& operator=(const WindowManagerWatch&) = delete;

    // Starts following the root window (a no-op outside X11).
    void start();

    // A window manager came up (after none, or in place of another).
    std::function<void()> onArrived;

protected:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void check();

    std::uint32_t supportingAtom_ = 0;
    std::uint32_t manager_ = 0; // the window the current manager names, 0 for none
    bool started_ = false;
};
