#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>
#include <functional>
#include <sys/types.h>

class QWidget;
class TabBars;
class TabList;

// Keeps what the window shows of its shells current without any push from them: the tab titles
// (their shells' folders), the footer (the active pane's shell) and the git panel's folder. While
// the window is on show a tick reads each shell's folder from /proc and does nothing more when
// nothing moved; only a change rebuilds the bars or moves the git panel. While the window is
// hidden (or minimised) nothing runs: the tick stops, and one look when it shows again brings back
// whatever changed meanwhile.
class ShellFollow : public QObject {
public:
    static constexpr int kTickMs = 2000;

    ShellFollow(const TabList& tabs, TabBars& bars, QObject* parent = nullptr);

    // The window whose showing and hiding start and stop the tick; the tick runs only while it shows.
    void watchWindow(QWidget* window);
    // Ends the tick for good (the program is quitting).
    void stop();

    // The active tab's shell, or its folder, is another than at the last look: the git panel follows.
    std::function<void()> onActiveShellMoved;
    // The window hid (false) or showed again (true), after the tick stopped or its first look ran.
    std::function<void(bool shown)> onWindowShownChanged;

    bool isTicking() const { return timer_.isActive(); }
    // One look now: what changed since the last one is pushed to the bars and the git panel.
    void look();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void windowStateMaybeChanged();

    // What a look compares: the active tab and pane, and each tab's shell and its folder.
    struct Seen {
        int activeTab = -1;
        const void* activePane = nullptr;
        pid_t activePid = 0;
        QVector<pid_t> pids;
        QVector<QString> folders;
        bool operator==(const Seen&) const = default;
    };
    Seen current() const;

    const TabList& tabs_;
    TabBars& bars_;
    QPointer<QWidget> window_;
    QTimer timer_;
    Seen seen_;
    bool shown_ = false;
    bool stopped_ = false;
};
