#pragma once

#include <QString>
#include <optional>

// What the controller and the command palette ask of the updater.
class UpdaterService {
public:
    virtual ~UpdaterService() = default;

    // The launch is complete: what the previous version left behind is dealt with (its backup, a
    // failure to report, a copy of the former name to move over).
    virtual void applicationDidFinishLaunching() = 0;
    // The program ends because the user or the session asked (a Quit, SIGTERM): a copy that an
    // update has just installed keeps the update, however early that comes.
    virtual void applicationWillTerminate() = 0;

    // Stops a running check timer; then, while the automatic check is on, checks silently after
    // `initialDelaySeconds` and again on a timer.
    virtual void scheduleUpdateCheck(double initialDelaySeconds) = 0;
    // A check on the user's demand, with a toast for every outcome.
    virtual void manualCheckForUpdate() = 0;
    // Installs the release the last check found; says so when there is none.
    virtual void installPendingUpdate() = 0;
    // The tag of the release the last check found ("v1.2.0"), none before one was found.
    virtual std::optional<QString> pendingReleaseTag() const = 0;
};
