#pragma once

#include "localisation/LocText.h"

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace browser {
struct ProfileHolders;
}
namespace pagescripts {
class PageScript;
}

class Defaults;
class PageWorld;

class QTimer;
class WebSocketLink;

// The picker's DevTools client: the browser's HTTP endpoints on the debugging port (is it there,
// which tab to attach to, new, activate and close tabs, a tab's host), starting our own browser and
// waiting for it, and one websocket channel to a tab that carries numbered protocol commands.
//
// Everything runs on the thread that owns the client and every completion runs there, exactly once,
// unless the client is destroyed first. Failures end in an empty result (false, none); the owner
// shows its own status text.
class ChromeCDPClient : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<QJsonObject>)>;

    explicit ChromeCDPClient(Defaults& defaults, QObject* parent = nullptr);
    ~ChromeCDPClient() override;

    // --- HTTP endpoints and the browser process -------------------------------------------------

    // The port every request uses, read afresh at each use: the setting's port unless overridden.
    int debugPort() const;
    void setPortOverride(std::optional<int> port) { portOverride_ = port; }

    // GET "/json" answers at all (any body, any status).
    void isAvailable(std::function<void(bool)> done);
    // GET "/json/list": the websocket URL of the preferred page, else of the first usable one.
    void getActiveTabWS(const std::optional<QString>& preferredTargetId,
                        std::function<void(std::optional<QString>)> done);
    // GET "/json/list": the host of the target's page, "" for a blank page, none when not listed.
    void getTabHostname(const QString& targetId, std::function<void(std::optional<QString>)> done);
    // PUT "/json/new?about:blank" (the browser refuses GET): the new tab's websocket URL.
    void createBlankTab(std::function<void(std::optional<QString>)> done);
    // GET "/json/list": the raw body, or none.
    void listTargets(int timeoutMs, std::function<void(std::optional<QByteArray>)> done);
    // GET "/json/activate/<id>" and "/json/close/<id>"; the answer is not looked at.
    void activateTarget(const QString& targetId, std::function<void()> done = {});
    void closeTab(const QString& targetId, std::function<void()> done = {});

    // Starts our browser and waits until it answers or the asks are spent; `onStatus` gets the
    // progress texts, read again in a new language. The owner asks isAvailable() again to learn the outcome.
    // When another program holds the port, or another browser our profile, the browser starts on a free port
    // instead (debugPort() then answers it) and the texts say why.
    void launchChrome(std::function<void(LocText)> onStatus, std::function<void()> done);
    // Ends our own browser (never one the user started), waits a moment, starts it again and waits.
    void forceRelaunchChrome(std::function<void(LocText)> onStatus, std::function<void()> done);

    // Looks for the browser process on our port in the background and remembers it in managedApp.
    void findManagedApp();
    // The browser process found last; kept when a later search finds none.
    std::optional<pid_t> managedApp() const { return managedApp_; }
    // Brings the remembered browser's window to the front (X11); nothing when none is known.
    void activateManagedApp();

    // --- the command channel ---------------------------------------------------------------------

    // Opens the websocket (dropping any earlier one) and reports whether it answered a ping in time.
    void connect(const QString& wsUrl, std::function<void(bool)> done);
    // Closes the channel (going away); waiting commands are dropped without a call.
    void disconnect();
    bool isOpen() const { return socket_ != nullptr; }
    // The id of the last command sent on the channel; 0 for a fresh one.
    qint64 messageId() const { return messageId_; }

    // Sends a command; the completion gets the answer's "result" object, or none when nothing could
    // be sent or the answer carries no result (a protocol error).
    void cdpCommand(const QString& method, const QJsonObject& params, Completion completion);
    // Runtime.evaluate of `script`, by value, in the page's own world (the console's lines).
    void evaluate(const QString& script, Completion completion);
    // A script of the picker's, by value, in the picker's own world of the page (PageWorld).
    void runPageScript(const pagescripts::PageScript& script, Completion completion);
    PageWorld& world() { return *world_; }
    // Opens what the user typed in the tab, when it reads as an http(s) address.
    void navigate(const QString& typed);
    // Places the browser window that shows the target.
    void setChromeWindowBounds(int width, int height, int left, int top, const QString& targetId);
    // A PNG of the content box of the element marked with the pick's attribute, at most
    // kMaxScreenshotPixels whatever the page's pixel ratio; none when the element is missing or has
    // no size.
    void captureElementScreenshot(qint64 pickId, std::function<void(std::optional<QByteArray>)> done);

    // Run when the open channel breaks (the browser closed it, the network went).
    std::function<void()> onDisconnected;

signals:
    // A protocol event of the channel (a message without an id), in the order the browser sent it
    // among the answers.
    void eventReceived(const QString& method, const QJsonObject& params);
    // The channel went (closed, replaced, or being opened again after a refused answer): whatever
    // the browser kept for its session (an inspect mode, enabled domains) went with it.
    void channelDropped();

public:
    // Time-outs, shortened by tests.
    void setPingTimeoutMs(int ms) { pingTimeoutMs_ = ms; }
    void setLaunchPollIntervalMs(int ms) { launchPollIntervalMs_ = ms; }
    void setRelaunchPollIntervalMs(int ms) { relaunchPollIntervalMs_ = ms; }
    void setRelaunchPauseMs(int ms) { relaunchPauseMs_ = ms; }

    static constexpr int kAvailableTimeoutMs = 2000;
    static constexpr int kRequestTimeoutMs = 3000;
    static constexpr int kActivateTimeoutMs = 60000;
    // The browser's target lists are a few hundred bytes a tab.
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
    // One message on the channel. The page scripts cut what they send far below it and a screenshot
    // is scaled to kMaxScreenshotPixels; what comes larger (a page that changed the scripts'
    // built-ins) is refused unread, and the channel opened again.
    static constexpr qint64 kMaxMessageBytes = 16 * 1024 * 1024;
    static constexpr double kMaxScreenshotPixels = 2.0 * 1024 * 1024;
    // Messages from this many characters on are decoded off the GUI thread.
    static constexpr qsizetype kDecodeOnWorkerChars = 256 * 1024;

    // Why the last answer on the port was cut off ("port 9222: answer larger than 1 MiB"), while no
    // whole answer has come since; empty otherwise.
    QString lastCutOff() const { return lastCutOff_; }

private:
    void get(const QString& path, int timeoutMs, std::function<void(std::optional<QByteArray>)> done,
             const QByteArray& verb = QByteArrayLiteral("GET"));
    void pollUntilAvailable(int attempts, int intervalMs, std::function<void(LocText)> onStatus,
                            std::function<void()> done);
    void openChrome();
    void startOnAFreePort(int port, const browser::ProfileHolders& holders,
                          std::function<void(LocText)> onStatus, std::function<void()> done);
    void takeMessage(const QString& text);
    void handleDecoded();
    void handleMessage(const QJsonDocument& doc);
    void reopenAfterRefusedAnswer();
    void fail(Completion completion);

    Defaults& defaults_;
    std::optional<int> portOverride_;

    // The channel. Each connection has its own generation, and whatever an earlier one still
    // reports (a late failure, its ping timer, its close) is ignored once it is no longer current.
    WebSocketLink* socket_ = nullptr;
    QUrl url_;
    quint64 generation_ = 0;
    std::function<void(bool)> pendingConnect_;
    qint64 messageId_ = 0;
    QHash<qint64, Completion> pendingCallbacks_;
    // Messages in the order they came, until each is decoded: a large one decoded on a worker holds
    // back the small ones after it, so that an answer is never taken before an event sent ahead
    // of it (the world's documents are counted by those events).
    std::deque<std::optional<QJsonDocument>> inbox_;
    quint64 inboxFirst_ = 0;
    PageWorld* world_ = nullptr;
    // While the channel is opened again after a refused answer, commands wait for it.
    struct HeldCommand {
        QString method;
        QJsonObject params;
        Completion completion;
    };
    bool reopening_ = false;
    std::vector<HeldCommand> heldWhileReopening_;

    std::optional<pid_t> managedApp_;
    QString lastCutOff_;

    int pingTimeoutMs_ = 3000;
    int launchPollIntervalMs_ = 700;
    int relaunchPollIntervalMs_ = 800;
    int relaunchPauseMs_ = 1800;
};
