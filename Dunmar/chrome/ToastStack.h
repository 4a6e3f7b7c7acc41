#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

// The toasts on show over one window, one under another in the order they came, so that a notice
// never lies under the next one (the notices of a start come together). A toast with no room left
// under the others waits, hidden, until one above it goes; all of them wait while a sheet covers
// the window. A toast's time runs only while it is seen: one raised while the window is hidden
// (before its first show, or between shows) or behind a sheet counts from when it shows.
class ToastStack : public QObject {
public:
    // The gap between two toasts of the stack.
    static constexpr int kGap = 6;
    // A toast keeps this far from the host's bottom edge.
    static constexpr int kBottomMargin = 8;

    // The stack over `host`, the widget its toasts are children of; it belongs to its layer.
    explicit ToastStack(QWidget* host);
    ~ToastStack() override;
    ToastStack(const ToastStack&) = delete;
    ToastStack& operator=(const ToastStack&) = delete;

    // Takes `toast`, a child of the host on show, into the stack, under the toasts there.
    void join(QWidget* toast);
    // Called by a toast that has just laid itself out where it would stand alone: it goes to its
    // place in the stack again, and the ones under it follow.
    void laidOut(QWidget* toast);
    // Places the toasts again, as after one of them went.
    void restack();
    // While covered (a sheet is on show) every toast waits, hidden, and its time stands still.
    void setCovered(bool covered);
    bool isCovered() const { return covered_; }

    // Runs `then` once `toast` has been seen for `ms` milliseconds in all: its time runs while it
    // shows and stands still while it is hidden (the window hidden, a sheet over it, no room).
    void afterSeenFor(QWidget* toast, int ms, std::function<void()> then);

    // The toasts in the order they came.
    QList<QWidget*> toasts() const;

private:
    struct Entry {
        QPointer<QWidget> toast;
        int ownTop = 0;    // where it would stand alone
        bool held = false; // waiting for room under the others
    };
    Entry* entryOf(const QWidget* toast);

    QPointer<QWidget> host_;
    std::vector<Entry> entries_;
    bool covered_ = false;
};
