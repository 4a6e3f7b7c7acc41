#include "updater/Updater.h"

#include "DunmarVersion.h"
#include "localisation/Loc.h"
#include "localisation/LocFormat.h"
#include "platform/FetchData.h"
#include "platform/OffThread.h"
#include "updater/DownloadedArchive.h"
#include "updater/HandOverRecord.h"
#include "updater/HandOverVerdict.h"
#include "updater/ProcessIdentity.h"
#include "updater/UpdateWatcher.h"
#include "updater/UpdaterHost.h"
#include "updater/VersionCompare.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <cmath>

namespace {

const QColor kGreen = QColor::fromRgbF(0.18f, 0.55f, 0.34f);
const QColor kRed = QColor::fromRgbF(0.6f, 0.2f, 0.18f);
const QColor kGrey = QColor::fromRgbF(0.35f, 0.35f, 0.35f);
const QColor kMigrationBlue = QColor::fromRgbF(0.18f, 0.45f, 0.8f);
// The migration's toasts stay as long as the toast of a found update: the retry one asks to be
// clicked and must stay long enough for that.
constexpr double kUpdateToastSeconds = 12.0;

// A text whose format the caller fills (its "%@"), read in the language of the moment it shows.
LocText formatted(std::string (*format)(), const QString& argument) {
    return [format, value = argument.toStdString()] {
        return dunmar::loc::fillFormat(format(), {std::string_view(value)});
    };
}

} // namespace

Updater::Updater(std::unique_ptr<UpdaterHost> host, UpdaterOptions options, QObject* parent)
    : QObject(parent), host_(std::move(host)), options_(std::move(options)),
      updateChecker_(std::make_unique<UpdateChecker>(options_.checker)) {
    updateChecker_->onBeforeInstall = [this] { return refusalBeforeInstall(); };
    updateCheckTimer_.setInterval(options_.checkIntervalMs);
    connect(&updateCheckTimer_, &QTimer::timeout, this, &Updater::silentUpdateCheck);
    firstCheck_.setSingleShot(true);
    connect(&firstCheck_, &QTimer::timeout, this, &Updater::silentUpdateCheck);
    healthCheck_.setInterval(kHealthPollMs);
    connect(&healthCheck_, &QTimer::timeout, this, &Updater::checkHealth);
    failureToast_.setInterval(kHealthPollMs);
    connect(&failureToast_, &QTimer::timeout, this, [this] {
        if (!host_->isWindowShown()) return;
        failureToast_.stop();
        // It stays until the user has read it and clicks it away.
        host_->showUpdateToast(Loc::toastError, *options_.previousUpdateFailure, kRed,
                               UpdaterHost::kUntilClicked, [] {});
    });
    leftoverToast_.setInterval(kHealthPollMs);
    connect(&leftoverToast_, &QTimer::timeout, this, [this] {
        // Not over the reason of an undone update, which the user must read first.
        if (!host_->isWindowShown() || failureToast_.isActive()) return;
        leftoverToast_.stop();
        host_->showUpdateToast(Loc::toastUpdate, options_.leftoverNotice, kGrey, kUpdateToastSeconds);
    });
}

Updater::~Updater() = default;

void Updater::applicationDidFinishLaunching() {
    // A download cut short by a kill in an earlier run may have left its archive in the temporary
    // folder where that could not be without a name. The folder may be large: read off this thread.
    offthread::run(
        this, [folder = options_.checker.temporaryDirectory] { return clearDownloadLeftovers(folder); },
        [](int) {});
    // The backup is this copy's way back: it goes only once this copy has shown that it runs, which
    // it says to the watcher of the hand-over.
    if (options_.previousInstallBackup && options_.install) {
        windowSeen_ = false;
        upForMs_ = 0;
        healthCheck_.start();
    }
    // Said once the window is up, placed for its size, and on show for its whole time.
    if (options_.previousUpdateFailure)
        failureToast_.start();
    else if (!options_.leftoverNotice.isEmpty())
        leftoverToast_.start();
    if (options_.previousUpdateUndoneVersion && !options_.previousUpdateUndoneVersion->isEmpty())
        host_->setUndoneUpdateVersion(*options_.previousUpdateUndoneVersion);
    if (options_.install && options_.install->identifier == kLegacyAppIdentifier)
        QTimer::singleShot(options_.migrationDelayMs, this, &Updater::startMigrationToDunmar);
}

void Updater::checkHealth() {
    // Well means: the window came up, and the loop went on turning for a while after. Counted in
    // turns of the loop, so a copy whose loop stalls is not yet well. Once the window has been on
    // the screen it need not stay there: a drop-down terminal is often put away at once, and the
    // copy that does so runs as well as one that stays in front.
    windowSeen_ = windowSeen_ || host_->isWindowShown();
    if (!windowSeen_) return;
    upForMs_ += kHealthPollMs;
    if (upForMs_ < options_.healthyAfterMs) return;
    keepUpdate();
}

bool Updater::keepUpdate() {
    if (updateKept_ || !options_.previousInstallBackup || !options_.install) {
        healthCheck_.stop();
        return true;
    }
    if (options_.handOverReport) {
        // Written once; a verdict made before (the watcher gave up on this copy) stands. A file that
        // cannot be written yet is tried again at the next look.
        if (reportCameUp(*options_.handOverReport, options_.install->root) == VerdictClaim::failed)
            return false;
    } else {
        removeUpdateBackup(*options_.previousInstallBackup, options_.install->root);
    }
    updateKept_ = true;
    healthCheck_.stop();
    return true;
}

void Updater::applicationWillTerminate() {
    // A Quit or a session's end in the new copy's first seconds says nothing against the update,
    // even before the window came: only a crash, an end nobody asked for, or a window that never
    // comes undo it. Should the watcher have given up on this copy already, it holds the backup,
    // and nothing is removed.
    keepUpdate();
}

bool Updater::wasUndone(const GitHubRelease& release) const {
    const QString undone = host_->undoneUpdateVersion();
    return !undone.isEmpty() && !isNewerVersion(release.tagName, undone);
}

void Updater::scheduleUpdateCheck(double initialDelaySeconds) {
    updateCheckTimer_.stop();
    firstCheck_.stop();
    if (!host_->autoCheckUpdates() || !options_.install) return;
    firstCheck_.start(static_cast<int>(std::max(0.0, initialDelaySeconds) * 1000));
    updateCheckTimer_.start();
}

void Updater::silentUpdateCheck() {
    if (!host_->autoCheckUpdates()) return;
    const QPointer<Updater> self(this);
    updateChecker_->checkForUpdate([self](UpdateChecker::CheckResult result) {
        if (!self) return;
        const auto* release = std::get_if<std::optional<GitHubRelease>>(&result);
        if (!release || !*release || self->wasUndone(**release)) return;
        self->pendingRelease_ = **release;
        self->showUpdateToast((*release)->tagName);
    });
}

void Updater::manualCheckForUpdate() {
    if (!options_.install) return showNotAnInstallToast();
    host_->showUpdateToast(Loc::toastUpdate, Loc::checking, kGrey, 3.0);
    const QPointer<Updater> self(this);
    updateChecker_->checkForUpdate([self](UpdateChecker::CheckResult result) {
        if (!self) return;
        if (const auto* release = std::get_if<std::optional<GitHubRelease>>(&result)) {
            if (*release && self->wasUndone(**release)) {
                self->host_->showUpdateToast(
                    Loc::toastUpdate, formatted(Loc::updUndoneNotOffered, (*release)->tagName), kGrey, 8.0);
            } else if (*release) {
                self->pendingRelease_ = **release;
                self->showUpdateToast((*release)->tagName);
            } else {
                self->host_->showUpdateToast(
                    Loc::toastUpdate, formatted(Loc::alreadyUpToDate, QString::fromLatin1(kAppVersion)),
                    kGreen, 6.0);
            }
            return;
        }
        // A missing network module is not a check that may work later: its own words say what is wrong.
        const auto& error = std::get<UpdateError>(result);
        const bool noModule =
            error.domain == UpdateError::kNetworkDomain && error.code == fetcherror::kModuleUnavailable;
        self->host_->showUpdateToast(Loc::toastUpdate, noModule ? error.message : LocText(Loc::checkFailed),
                                     kRed, noModule ? 8.0 : 6.0);
    });
}

void Updater::installPendingUpdate() {
    if (!pendingRelease_) {
        host_->showUpdateToast(Loc::toastUpdate, Loc::noUpdateAvailable, kGrey, 6.0);
        return;
    }
    startUpdateDownload(*pendingRelease_);
}

std::optional<QString> Updater::pendingReleaseTag() const {
    if (!pendingRelease_) return std::nullopt;
    return pendingRelease_->tagName;
}

void Updater::showUpdateToast(const QString& version) {
    const QString shown = version.startsWith(u'v') ? version : u'v' + version;
    const QPointer<Updater> self(this);
    host_->showUpdateToast(Loc::toastUpdate, formatted(Loc::updateAvailable, shown), kGreen,
                           kUpdateToastSeconds, [self] {
                               if (self && self->pendingRelease_)
                                   self->startUpdateDownload(*self->pendingRelease_);
                           });
}

void Updater::showNotAnInstallToast() {
    host_->showUpdateToast(Loc::toastUpdate, Loc::onlyWithAppBundle, kRed, 6.0);
}

std::optional<UpdateError> Updater::refusalBeforeInstall() const {
    if (!host_->hasUnsavedEditorTabs()) return std::nullopt;
    return UpdateError::checker(updatecode::kUnsavedEditors, Loc::updSaveEditorsFirst);
}

void Updater::startUpdateDownload(const GitHubRelease& release) {
    if (!options_.install) return showNotAnInstallToast();
    // Refused before anything is fetched; asked again right before the swap, since the user may
    // edit while the archive downloads.
    if (const std::optional<UpdateError> refusal = refusalBeforeInstall()) {
        host_->showUpdateToast(Loc::toastError, refusal->message, kRed, 8.0);
        return;
    }
    if (updateChecker_->isUpdateInFlight()) {
        host_->showUpdateToast(Loc::toastError, Loc::updInProgress, kRed, 8.0);
        return;
    }
    // The new version starts in place of this one: what runs in the terminal tabs ends with it,
    // so the user is asked first, as quitting asks. Keeping the programs installs nothing.
    const QPointer<Updater> self(this);
    host_->confirmHandOver(
        UpdaterHost::HandOverStep::beforeDownload,
        [self, release] {
            if (self) self->downloadAndInstall(release);
        },
        [] {});
}

void Updater::downloadAndInstall(const GitHubRelease& release) {
    // The question may have waited a while: another install may have begun meanwhile.
    if (updateChecker_->isUpdateInFlight()) {
        host_->showUpdateToast(Loc::toastError, Loc::updInProgress, kRed, 8.0);
        return;
    }
    host_->showDownloadProgressToast(0);
    // The toast follows whole percents; every network chunk would redraw it for nothing.
    auto shownPercent = std::make_shared<int>(0);
    const QPointer<Updater> self(this);
    updateChecker_->downloadAndInstall(
        release, *options_.install,
        [self, shownPercent](double fraction) {
            const int percent = static_cast<int>(std::trunc(fraction * 100));
            if (!self || percent == *shownPercent) return;
            *shownPercent = percent;
            self->host_->showDownloadProgressToast(fraction);
        },
        [self](UpdateChecker::InstallResult result) {
            if (!self) return;
            self->host_->dismissDownloadProgressToast();
            if (const auto* error = std::get_if<UpdateError>(&result)) {
                self->host_->showUpdateToast(Loc::toastError, error->message, kRed, 8.0);
                return;
            }
            self->host_->showUpdateToast(Loc::toastSuccess, Loc::updateInstalled, kGreen, 3.0);
            const InstalledUpdate installed = std::get<InstalledUpdate>(result);
            QTimer::singleShot(self->options_.relaunchDelayMs, self, [self, installed] {
                if (self) self->relaunch(installed);
            });
        });
}

void Updater::undoUpdate(const InstalledUpdate& installed, std::string (*message)()) {
    const std::optional<QString> problem = rollBackUpdate(installed);
    host_->retakeInstanceLock();
    updateChecker_->endUpdate();
    const LocText said = problem ? LocText([message, problem = problem->toStdString()] {
        return Loc::textWithDetail(message(), problem);
    })
                                 : LocText(message);
    host_->showUpdateToast(Loc::toastError, said, kRed, 8.0);
}

void Updater::relaunch(const InstalledUpdate& installed) {
    // Ending the program now would lose what an editor tab holds; the old version goes back.
    if (host_->hasUnsavedEditorTabs()) return undoUpdate(installed, Loc::updUndoneUnsaved);
    // A program started while the archive came in was not part of the user's answer: they are
    // asked about it now, and keeping it puts the old version back.
    const QPointer<Updater> self(this);
    host_->confirmHandOver(
        UpdaterHost::HandOverStep::beforeRestart,
        [self, installed] {
            if (self) self->handOver(installed);
        },
        [self, installed] {
            if (self) self->undoUpdate(installed, Loc::updUndoneProgramsKept);
        });
}

void Updater::handOver(const InstalledUpdate& installed) {
    const auto fail = [this, &installed](std::string (*message)()) { undoUpdate(installed, message); };

    // The new copy waits for the lock a little while; this one lets it go first, so that the new
    // copy is not turned away as a second instance.
    host_->releaseInstanceLock();
    host_->saveSessionForRelaunch();
    // The new copy is started by a watcher that outlives this copy: it puts this version back
    // should the new one fail to come up.
    UpdateWatch watch;
    watch.installRoot = installed.installRoot;
    watch.newExecutable = installed.executablePath;
    watch.backupPath = installed.backupPath;
    watch.oldExecutableName = QFileInfo(options_.install->executablePath).fileName();
    watch.healthTimeoutMs = options_.healthTimeoutMs;
    const QString watcher =
        options_.watcherExecutable.value_or(installed.backupPath + u'/' + watch.oldExecutableName);
    qint64 watcherPid = 0;
    if (!QFileInfo(installed.executablePath).isExecutable() ||
        !QProcess::startDetached(watcher, watcherArguments(watch), installed.installRoot, &watcherPid))
        return fail(Loc::updRelaunchFailed);
    // The watcher sees the hand-over through from now on: the record names it before this copy
    // goes, so that at no moment does it name a process that has ended while the hand-over runs.
    const std::optional<HandOverOfBackup> ofBackup =
        handOverOfBackup(installed.installRoot, installed.backupPath);
    if (const std::optional<ProcessIdentity> identity = processIdentity(pid_t(watcherPid));
        identity && ofBackup)
        handOverTo(installed.installRoot, ofBackup->id, *identity);
    host_->quitForRelaunch();
}

void Updater::startMigrationToDunmar() {
    if (!options_.install) return;
    host_->showUpdateToast(Loc::toastRenamed, Loc::updMigrationInstalling, kMigrationBlue,
                           kUpdateToastSeconds);
    const QPointer<Updater> self(this);
    updateChecker_->checkForUpdate([self](UpdateChecker::CheckResult result) {
        if (!self) return;
        if (const auto* release = std::get_if<std::optional<GitHubRelease>>(&result)) {
            // Nothing to install: the toast must not go on saying that something is installing.
            if (!*release || self->wasUndone(**release)) return self->host_->dismissUpdateToast();
            self->pendingRelease_ = **release;
            self->startUpdateDownload(**release);
            return;
        }
        self->host_->showUpdateToast(Loc::toastRenamed, Loc::updMigrationRetry, kRed, kUpdateToastSeconds,
                                     [self] {
                                         if (self) self->startMigrationToDunmar();
                                     });
    });
}
