#pragma once

// The program as the updater sees it: plain answers a test sets, what it was asked to show and do,
// and a real lock.

#include "updater/UpdaterHost.h"

#include <QColor>
#include <QFile>
#include <QList>
#include <QString>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace testsupport {

class FakeUpdaterHost : public UpdaterHost {
public:
    struct Toast {
        QString badge;
        QString text;
        QColor color;
        double dismissAfter = 0;
        std::function<void()> onClick;
    };
    // Holds a real lock on `lockPath` (none: no lock), which the hand-over lets go and takes back.
    explicit FakeUpdaterHost(const QString& lockPath = {}) {
        if (lockPath.isEmpty()) return;
        lockFd = ::open(QFile::encodeName(lockPath).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ::flock(lockFd, LOCK_EX | LOCK_NB);
    }
    ~FakeUpdaterHost() override {
        if (lockFd >= 0) ::close(lockFd);
    }
    FakeUpdaterHost(const FakeUpdaterHost&) = delete;
    FakeUpdaterHost& operator=(const FakeUpdaterHost&) = delete;

    void showUpdateToast(const LocText& badge, const LocText& text, const QColor& badgeColor,
                         double dismissAfter, std::function<void()> onClick) override {
        toasts.append({badge(), text(), badgeColor, dismissAfter, std::move(onClick)});
    }
    void showDownloadProgressToast(double fraction) override { progress.append(fraction); }
    void dismissDownloadProgressToast() override { ++progressDismissed; }
    void dismissUpdateToast() override { ++toastsDismissed; }
    bool autoCheckUpdates() const override { return autoCheck; }
    QString undoneUpdateVersion() const override { return undoneVersion; }
    void setUndoneUpdateVersion(const QString& version) override { undoneVersion = version; }
    bool isWindowShown() const override { return windowShown; }
    bool hasUnsavedEditorTabs() const override { return unsavedEditors; }
    void saveSessionForRelaunch() override { ++sessionSaves; }
    void releaseInstanceLock() override {
        if (lockFd >= 0) ::flock(lockFd, LOCK_UN);
    }
    void retakeInstanceLock() override {
        if (lockFd >= 0) ::flock(lockFd, LOCK_EX | LOCK_NB);
    }
    void quitForRelaunch() override { ++quits; }
    // Answers as `endsAgreed` says: the user lets the programs end, or keeps them.
    void confirmHandOver(HandOverStep step, std::function<void()> proceed,
                         std::function<void()> cancelled) override {
        handOverSteps << step;
        if (endsAgreed)
            proceed();
        else
            cancelled();
    }

    QList<Toast> toasts;
    QList<double> progress;
    int progressDismissed = 0;
    int toastsDismissed = 0;
    QString undoneVersion;
    bool autoCheck = true;
    bool windowShown = true;
    bool unsavedEditors = false;
    int sessionSaves = 0;
    int quits = 0;
    bool endsAgreed = true;
    QList<HandOverStep> handOverSteps;
    int lockFd = -1;
};

} // namespace testsupport
