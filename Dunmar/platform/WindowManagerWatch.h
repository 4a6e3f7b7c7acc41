#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <functional>

// Word of a window manager's arrival on the X display. A session that starts the program and its
// window manager together may map the window while the manager is starting, and such a manager can
// drop the map. The watch follows the root window's _NET_SUPPORTING_WM_CHECK, which an EWMH window
// manager sets once it has taken the screen, so that the window's owner can look whether the window
// was taken in. Nothing happens outside X11.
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
    // Whether a window manager runs, as last seen (false before start()).
    bool isPresent() const { return manager_ != 0; }

protected:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void check();

    std::uint32_t supportingAtom_ = 0;
    std::uint32_t manager_ = 0; // the window the current manager names, 0 for none
    bool started_ = false;
};
