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

// Keeps what the window shows of its shells current without a clock: the tab titles (their
// shells' folders), the footer (the active pane's shell) and the git panel's folder. A shell
// changes folder or program only in answer to something, and shows it: a `cd`, a finished command
// or a new shell ends with a prompt printed. So a look (each shell's folder read from /proc, and
// nothing more when nothing moved) follows a pause in any pane's output, or a change of the
// focused pane; only a change rebuilds the bars or moves the git panel. While the window is
// hidden (or minimised) nothing looks; one look when it shows again brings back whatever changed
// meanwhile.
class ShellFollow : public QObject {
public:
    // A burst of output, however long, costs one look per pause of this length.
    static constexpr int kSettleMs = 100;

    ShellFollow(const TabList& tabs, TabBars& bars, QObject* parent = nullptr);

    // The window whose showing and hiding start and stop the following.
    void watchWindow(QWidget* window);
    // Ends the following for good (the program is quitting).
    void stop();

    // A shell printed something: a look follows once its output pauses (while the window shows).
    void outputArrived();

    // The active tab's shell, or its folder, is another than at the last look: the git panel follows.
    std::function<void()> onActiveShellMoved;
    // The window hid (false) or showed again (true), after its first look ran.
    std::function<void(bool shown)> onWindowShownChanged;

    // Whether output or a focus change leads to a look (the window shows).
    bool isFollowing() const { return shown_; }
    // A look is on its way (after output or a focus change).
    bool isLookPending() const { return settle_.isActive(); }
    // One look now: what changed since the last one is pushed to the bars and the git panel.
    void look();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void windowStateMaybeChanged();
    void lookSoon();

    // What a look compares: the active tab and pane, and each tab's shell and its folder.
    struct Seen {
        int activeTab = -1;
        const void* activePane = nullptr;
        quint64 activeShell = 0; // its run (PaneProcess::shellRun)
        QVector<quint64> shells;
        QVector<QString> folders;
        bool operator==(const Seen&) const = default;
    };
    Seen current() const;

    const TabList& tabs_;
    TabBars& bars_;
    QPointer<QWidget> window_;
    QTimer settle_;
    Seen seen_;
    bool shown_ = false;
    bool stopped_ = false;
};
