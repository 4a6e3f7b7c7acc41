// The client's HTTP half: the DevTools endpoints on the debugging port and our browser process.
#include "localisation/Loc.h"
#include "localisation/PlatformTexts.h"
#include "platform/Defaults.h"
#include "platform/FetchData.h"
#include "platform/OffThread.h"
#include "webpicker/BrowserLauncher.h"
#include "webpicker/BrowserProfile.h"
#include "webpicker/ChromeCDPClient.h"
#include "webpicker/DevToolsPort.h"
#include "webpicker/DevToolsTargets.h"
#include "webpicker/PageWorld.h"
#include "webpicker/PointerWindow.h"
#include "webpicker/ProcessEndWatch.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

ChromeCDPClient::ChromeCDPClient(Defaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), world_(new PageWorld(*this)) {}

ChromeCDPClient::~ChromeCDPClient() {
    onDisconnected = nullptr;
    disconnect();
}

int ChromeCDPClient::debugPort() const {
    return portOverride_ ? *portOverride_ : devtools::debugPort(defaults_);
}

void ChromeCDPClient::get(const QString& path, int timeoutMs,
                          std::function<void(std::optional<QByteArray>)> done, const QByteArray& verb) {
    // Target ids go into the path as the browser gave them.
    const QUrl url(devtools::httpBase(debugPort()) + path, QUrl::StrictMode);
    if (!url.isValid()) {
        QTimer::singleShot(0, this, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    HttpRequest request(url);
    request.verb = verb;
    request.transferTimeoutMs = timeoutMs;
    // Whatever listens on the port answers: another local program may stream into it without end.
    // The whole answer has to come within the time-out, and within kMaxAnswerBytes.
    FetchOptions options;
    options.limits = FetchLimits{kMaxAnswerBytes, timeoutMs};
    const QPointer<ChromeCDPClient> self(this);
    fetchData(
        request, this,
        [self, port = debugPort(), done = std::move(done)](FetchResult result) {
            if (self && result.error && result.error->cutOff()) {
                self->lastCutOff_ =
                    QStringLiteral("port %1: %2").arg(port).arg(fetchErrorText(*result.error));
                qWarning("DevTools: %s", qUtf8Printable(self->lastCutOff_));
            } else if (self && result.ok()) {
                self->lastCutOff_.clear();
            }
            if (!result.ok()) return done(std::nullopt);
            done(std::move(result.data));
        },
        std::move(options));
}

void ChromeCDPClient::isAvailable(std::function<void(bool)> done) {
    get(QStringLiteral("/json"), kAvailableTimeoutMs,
        [done = std::move(done)](std::optional<QByteArray> body) { done(body.has_value()); });
}

void ChromeCDPClient::getActiveTabWS(const std::optional<QString>& preferredTargetId,
                                     std::function<void(std::optional<QString>)> done) {
    get(QStringLiteral("/json/list"), kRequestTimeoutMs,
        [preferredTargetId, done = std::move(done)](std::optional<QByteArray> body) {
            done(body ? devtools::chooseTargetWebSocket(*body, preferredTargetId) : std::nullopt);
        });
}

void ChromeCDPClient::getTabHostname(const QString& targetId,
                                     std::function<void(std::optional<QString>)> done) {
    get(QStringLiteral("/json/list"), kRequestTimeoutMs,
        [targetId, done = std::move(done)](std::optional<QByteArray> body) {
            done(body ? devtools::targetHost(*body, targetId) : std::nullopt);
        });
}

void ChromeCDPClient::listTargets(int timeoutMs, std::function<void(std::optional<QByteArray>)> done) {
    get(QStringLiteral("/json/list"), timeoutMs, std::move(done));
}

void ChromeCDPClient::createBlankTab(std::function<void(std::optional<QString>)> done) {
    get(
        QStringLiteral("/json/new?about:blank"), kRequestTimeoutMs,
        [done = std::move(done)](std::optional<QByteArray> body) {
            done(body ? devtools::newTargetWebSocket(*body) : std::nullopt);
        },
        QByteArrayLiteral("PUT"));
}

void ChromeCDPClient::activateTarget(const QString& targetId, std::function<void()> done) {
    get(QStringLiteral("/json/activate/") + targetId, kActivateTimeoutMs,
        [done = std::move(done)](std::optional<QByteArray>) {
            if (done) done();
        });
}

void ChromeCDPClient::closeTab(const QString& targetId, std::function<void()> done) {
    get(QStringLiteral("/json/close/") + targetId, kRequestTimeoutMs,
        [done = std::move(done)](std::optional<QByteArray>) {
            if (done) done();
        });
}

void ChromeCDPClient::openChrome() {
    // A browser that cannot be found or started is simply not there: the wait that follows runs out.
    const int port = debugPort();
    const std::optional<qint64> pid = browser::launch(port);
    const std::optional<QString> profile = browser::profileFolder(port);
    if (!pid || !profile) return;
    // What the browser left in its temporary folder goes when it ends, unless another browser of
    // ours runs on the profile still (this one may only have handed its start over to that one).
    const QString temporary = browser::temporaryFolder(port);
    new ProcessEndWatch(
        *pid,
        [this, temporary, profile = *profile] {
            offthread::run(
                this,
                [temporary, profile] { return browser::removeTemporaryFolderIfUnused(temporary, profile); },
                [](bool) {});
        },
        this);
}

void ChromeCDPClient::launchChrome(std::function<void(LocText)> onStatus, std::function<void()> done) {
    // Before starting: another program on the port, or a browser on our profile without the port,
    // would leave ours unreachable however long we waited. The picker then takes a free port,
    // whose profile folder is a fresh one too, and says why. Reading the processes takes a while:
    // it runs in the background.
    const int port = debugPort();
    const std::optional<QString> profile = browser::profileFolder(port);
    offthread::run(
        this,
        [profile, port] {
            if (!profile) return browser::ProfileHolders{};
            const browser::ProfileHolders holders = browser::profileHolders(*profile, port);
            // A browser of ours killed in an earlier run left its temporary files behind: they go
            // before the next one starts.
            if (!holders.withPort && !holders.withoutPort)
                browser::removeTemporaryFolderIfUnused(browser::temporaryFolder(port), *profile);
            return holders;
        },
        [this, port, onStatus = std::move(onStatus), done = std::move(done)](
            browser::ProfileHolders holders) { startOnAFreePort(port, holders, onStatus, done); });
}

void ChromeCDPClient::startOnAFreePort(int port, const browser::ProfileHolders& holders,
                                       std::function<void(LocText)> onStatus, std::function<void()> done) {
    LocText note;
    // A browser of ours already on the port is still starting: it is waited for, not replaced.
    const bool portTaken = !holders.withPort && !devtools::portIsFree(port);
    if (portTaken || (holders.withoutPort && !holders.withPort)) {
        if (const std::optional<int> free = devtools::freePort()) {
            note = portTaken ? LocText([port, to = *free] { return Loc::pickerPortTaken(port, to); })
                             : LocText([to = *free] { return Loc::pickerProfileTaken(to); });
            qWarning("DevTools: %s", qUtf8Printable(note()));
            portOverride_ = *free;
        }
    }
    openChrome();
    if (!note.isEmpty() && onStatus) onStatus(note);
    // The reason stays in front of every waiting text, so that it is not gone with the next one.
    auto status = [note, onStatus = std::move(onStatus)](const LocText& waiting) {
        if (!onStatus) return;
        if (note.isEmpty()) return onStatus(waiting);
        onStatus(LocText([note, waiting] { return note() + QStringLiteral(" — ") + waiting(); }));
    };
    pollUntilAvailable(14, launchPollIntervalMs_, std::move(status), std::move(done));
}

void ChromeCDPClient::forceRelaunchChrome(std::function<void(LocText)> onStatus, std::function<void()> done) {
    if (const std::optional<QString> profile = browser::profileFolder(debugPort()))
        browser::terminateProcessesWithProfile(*profile);
    if (onStatus) onStatus(LocText(Loc::stoppingChrome));
    QTimer::singleShot(relaunchPauseMs_, this,
                       [this, onStatus = std::move(onStatus), done = std::move(done)] {
                           openChrome();
                           pollUntilAvailable(16, relaunchPollIntervalMs_, onStatus, done);
                       });
}

void ChromeCDPClient::pollUntilAvailable(int attempts, int intervalMs, std::function<void(LocText)> onStatus,
                                         std::function<void()> done) {
    if (attempts < 1) {
        if (done) done();
        return;
    }
    // Each ask that fails shows a status and waits one interval; after the last failed ask the
    // wait still runs once before giving up.
    const QPointer<ChromeCDPClient> self(this);
    isAvailable(
        [self, attempts, intervalMs, onStatus = std::move(onStatus), done = std::move(done)](bool up) {
            if (!self) return;
            if (up) {
                if (done) done();
                return;
            }
            if (onStatus) onStatus(LocText([attempts] { return devtools::waitingStatusText(attempts); }));
            QTimer::singleShot(intervalMs, self, [self, attempts, intervalMs, onStatus, done] {
                if (attempts < 2) {
                    if (done) done();
                    return;
                }
                self->pollUntilAvailable(attempts - 1, intervalMs, onStatus, done);
            });
        });
}

void ChromeCDPClient::findManagedApp() {
    const std::optional<QString> profile = browser::profileFolder(debugPort());
    offthread::run(
        this,
        [profile]() -> std::optional<pid_t> {
            const std::vector<pid_t> ours =
                profile ? browser::processesWithProfile(*profile) : std::vector<pid_t>();
            if (!ours.empty()) return ours.front();
            // A browser started by hand: taken only when it is the one browser running.
            const std::vector<pid_t> running = browser::runningBrowsers();
            if (running.size() == 1) return running.front();
            return std::nullopt;
        },
        [this](std::optional<pid_t> pid) {
            if (pid) managedApp_ = pid;
        });
}

void ChromeCDPClient::activateManagedApp() {
    if (managedApp_) pointerwindow::activateProcessWindow(*managedApp_);
}
