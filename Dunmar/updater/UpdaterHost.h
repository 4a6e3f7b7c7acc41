#pragma once

#include "localisation/LocText.h"

#include <QColor>
#include <QString>
#include <functional>
#include <limits>

// What the updater needs of the controller: its toasts, the setting, the state of the editor tabs,
// and the steps of handing over to a new copy of the program.
class UpdaterHost {
public:
    virtual ~UpdaterHost() = default;

    // A display time for a toast that stays until it is clicked away.
    static constexpr double kUntilClicked = std::numeric_limits<double>::infinity();

    // A toast under the identifier of the update toasts, which replaces the one on show.
    virtual void showUpdateToast(const LocText& badge, const LocText& text, const QColor& badgeColor,
                                 double dismissAfter, std::function<void()> onClick = {}) = 0;
    // Takes the update toast on show away at once.
    virtual void dismissUpdateToast() = 0;
    // The download's progress toast; `fraction` from 0 to 1.
    virtual void showDownloadProgressToast(double fraction) = 0;
    virtual void dismissDownloadProgressToast() = 0;

    virtual bool autoCheckUpdates() const = 0;
    // The version of a release that was installed here and undone because its copy failed to come
    // up; empty when none was. Kept across starts: that release is not offered again.
    virtual QString undoneUpdateVersion() const = 0;
    virtual void setUndoneUpdateVersion(const QString& version) = 0;
    // Whether the program's window is on the screen: a new copy counts as up only then.
    virtual bool isWindowShown() const = 0;
    // An editor tab holds changes that are not saved: the update must not end the program.
    virtual bool hasUnsavedEditorTabs() const = 0;

    // The hand-over ends the programs that run in the terminal tabs, as quitting does: the user is
    // asked first (naming them, Cancel the default) unless nothing runs. Asked when the install is
    // chosen (`beforeDownload`), and again right before the restart only about what started since
    // (`beforeRestart`). `proceed` runs once they may end, `cancelled` when the user keeps them.
    enum class HandOverStep { beforeDownload, beforeRestart };
    virtual void confirmHandOver(HandOverStep step, std::function<void()> proceed,
                                 std::function<void()> cancelled) = 0;

    // The hand-over to the new copy: the tabs saved and the settings written, the single-instance
    // lock let go (and taken back when the new copy could not start), and the normal way out.
    virtual void saveSessionForRelaunch() = 0;
    virtual void releaseInstanceLock() = 0;
    virtual void retakeInstanceLock() = 0;
    virtual void quitForRelaunch() = 0;
};
