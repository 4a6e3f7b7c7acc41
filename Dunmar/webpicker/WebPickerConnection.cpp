#include "webpicker/WebPickerConnection.h"

#include "localisation/Loc.h"
#include "localisation/PlatformTexts.h"
#include "platform/Defaults.h"
#include "platform/NetworkBackend.h"
#include "webpicker/ChromeCDPClient.h"
#include "webpicker/DevToolsTargets.h"
#include "webpicker/PageScripts.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace {

const QString kLastTargetKey = QStringLiteral("webPickerLastTargetId");

// A text of the tables, read again whenever it is shown.
LocText loc(const char* key) {
    return [key] { return Loc::t(key); };
}

void clearTimer(QTimer*& timer) {
    if (!timer) return;
    timer->stop();
    timer->deleteLater();
    timer = nullptr;
}

} // namespace

WebPickerConnection::WebPickerConnection(Defaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), cdp_(new ChromeCDPClient(defaults, this)) {
    QObject::connect(cdp_, &ChromeCDPClient::eventReceived, this, &WebPickerConnection::takeEvent);
}

WebPickerConnection::~WebPickerConnection() {
    ++attempt_;
    stopTimers();
    cdp_->onDisconnected = nullptr;
    cdp_->disconnect();
    // The client cancels its requests as it goes, and their answers call back here: it goes now,
    // while the connection is still whole, rather than among the children after it.
    delete cdp_;
    cdp_ = nullptr;
}

void WebPickerConnection::stopTimers() {
    clearTimer(tabSearchTimer_);
    clearTimer(titlePollTimer_);
}

void WebPickerConnection::connect() {
    // A connect that is still on its way when the user connects again or disconnects is dropped:
    // its answers belong to an attempt that is no longer current.
    const quint64 attempt = ++attempt_;
    isConnected_ = false;
    currentTargetId_.reset();
    stopTimers();
    emit attemptStarted();
    // Without the network module no browser can be reached: said as such, and none is started
    // only to be found unreachable.
    emit connecting(loc("connecting"));
    const QPointer<WebPickerConnection> self(this);
    if (const std::optional<ModuleFault>& fault = networkModule().fault) {
        QTimer::singleShot(0, this, [self, attempt, fault = *fault] {
            if (self && attempt == self->attempt_)
                emit self->ended(LocText([fault] { return Loc::netUnavailable(moduleFaultText(fault)); }));
        });
        return;
    }
    cdp_->isAvailable([self, attempt](bool available) {
        if (!self || attempt != self->attempt_) return;
        if (available) return self->connectToTab();
        self->cdp_->launchChrome(
            [self, attempt](const LocText& status) {
                if (self && attempt == self->attempt_) emit self->connecting(status);
            },
            [self, attempt] {
                if (self && attempt == self->attempt_) self->connectToTab();
            });
    });
}

void WebPickerConnection::connectToTab() {
    const quint64 attempt = attempt_;
    std::optional<QString> preferred;
    const QVariant stored = defaults_.object(kLastTargetKey);
    if (stored.typeId() == QMetaType::QString) preferred = stored.toString();
    const QPointer<WebPickerConnection> self(this);
    cdp_->getActiveTabWS(preferred, [self, attempt](std::optional<QString> ws) {
        if (!self || attempt != self->attempt_) return;
        if (ws) return self->doConnect(*ws);
        emit self->connecting(loc("openingTab"));
        self->cdp_->createBlankTab([self, attempt](std::optional<QString> fresh) {
            if (!self || attempt != self->attempt_) return;
            if (fresh) {
                if (const auto id = devtools::targetIdOfWebSocket(*fresh)) self->openedTargetIds_.insert(*id);
                return self->doConnect(*fresh);
            }
            // Something else on the port that answers without end is named, not taken for a
            // browser that is merely missing.
            const QString cutOff = self->cdp_->lastCutOff();
            emit self->ended(cutOff.isEmpty() ? loc("chromeNotReachable") : LocText([cutOff] {
                return Loc::chromeNotReachable() + " — " + cutOff.toStdString();
            }));
        });
    });
}

void WebPickerConnection::doConnect(const QString& url) {
    const quint64 attempt = attempt_;
    currentTargetId_ = devtools::targetIdOfWebSocket(url);
    if (currentTargetId_) defaults_.setValue(kLastTargetKey, *currentTargetId_);
    clearTimer(tabSearchTimer_);
    const QPointer<WebPickerConnection> self(this);
    cdp_->onDisconnected = [self] {
        if (self) self->handleUnexpectedDisconnect(loc("connectionLost"));
    };
    cdp_->connect(url, [self, attempt](bool ok) {
        if (!self || attempt != self->attempt_) return;
        if (!ok) {
            emit self->ended(loc("connectionFailed"));
            self->scheduleTabSearch();
            return;
        }
        self->isConnected_ = true;
        self->cdp_->findManagedApp();
        if (const std::optional<QString> target = self->currentTargetId_) {
            const QScreen* screen = QGuiApplication::primaryScreen();
            const int height = screen ? screen->geometry().height() : 900;
            QTimer::singleShot(kWindowPlacementDelayMs, self, [self, height, target] {
                self->cdp_->setChromeWindowBounds(kBrowserWindowWidth, height, 0, 0, *target);
            });
        }
        emit self->opened();
        if (!self) return;
        self->followAddress();
        if (self->currentTargetId_) self->refreshTabTitle(*self->currentTargetId_);
        self->startTitlePolling();
    });
}

void WebPickerConnection::refreshTabTitle(const QString& targetId) {
    const QPointer<WebPickerConnection> self(this);
    const quint64 attempt = attempt_;
    cdp_->listTargets(ChromeCDPClient::kRequestTimeoutMs,
                      [self, attempt, targetId](std::optional<QByteArray> list) {
                          if (!self || attempt != self->attempt_ || !self->isConnected_) return;
                          // Only the browser's list without the tab says the tab was closed. A list that did
                          // not come in time (a busy browser or machine) says nothing: a browser that went
                          // away ends the channel, and the channel reports that itself.
                          if (!list) return;
                          const std::optional<QString> host = devtools::targetHost(*list, targetId);
                          if (!host) return self->handleUnexpectedDisconnect(loc("tabClosed"));
                          emit self->pageShown(*host);
                      });
}

void WebPickerConnection::followAddress() {
    mainFrameId_.clear();
    const QPointer<WebPickerConnection> self(this);
    const quint64 attempt = attempt_;
    cdp_->cdpCommand(QStringLiteral("Page.enable"), {}, {});
    cdp_->cdpCommand(
        QStringLiteral("Page.getFrameTree"), {}, [self, attempt](std::optional<QJsonObject> tree) {
            if (!self || attempt != self->attempt_ || !self->isConnected_ || !tree) return;
            const QJsonObject frame =
                tree->value(QLatin1String("frameTree")).toObject().value(QLatin1String("frame")).toObject();
            // A navigation reported meanwhile has the newer address.
            if (!self->mainFrameId_.isEmpty()) return;
            self->mainFrameId_ = frame.value(QLatin1String("id")).toString();
            emit self->addressChanged(devtools::frameAddress(frame));
        });
}

void WebPickerConnection::takeEvent(const QString& method, const QJsonObject& params) {
    if (!isConnected_) return;
    if (method == QLatin1String("Page.frameNavigated")) {
        const QJsonObject frame = params.value(QLatin1String("frame")).toObject();
        // Frames inside the page navigate on their own; only the main frame's address is the page's.
        if (frame.contains(QLatin1String("parentId"))) return;
        mainFrameId_ = frame.value(QLatin1String("id")).toString();
        emit addressChanged(devtools::frameAddress(frame));
    } else if (method == QLatin1String("Page.navigatedWithinDocument")) {
        // A fragment or the history API: the same document at another address.
        if (mainFrameId_.isEmpty() || params.value(QLatin1String("frameId")).toString() != mainFrameId_)
            return;
        emit addressChanged(params.value(QLatin1String("url")).toString());
    }
}

void WebPickerConnection::startTitlePolling() {
    clearTimer(titlePollTimer_);
    titlePollTimer_ = new QTimer(this);
    titlePollTimer_->setInterval(titlePollIntervalMs_);
    QObject::connect(titlePollTimer_, &QTimer::timeout, this, [this] {
        if (currentTargetId_) refreshTabTitle(*currentTargetId_);
    });
    titlePollTimer_->start();
}

void WebPickerConnection::scheduleTabSearch() {
    clearTimer(tabSearchTimer_);
    tabSearchTimer_ = new QTimer(this);
    tabSearchTimer_->setSingleShot(true);
    QObject::connect(tabSearchTimer_, &QTimer::timeout, this, [this] {
        if (!isConnected_) connectToTab();
    });
    tabSearchTimer_->start(tabSearchDelayMs_);
}

void WebPickerConnection::handleUnexpectedDisconnect(const LocText& message) {
    // A second report of the same loss changes nothing.
    if (!isConnected_) return;
    end(Farewell::none, message);
}

void WebPickerConnection::disconnect() {
    end(Farewell::closeOwnTab, LocText());
}

void WebPickerConnection::softDisconnect() {
    end(Farewell::keepTab, LocText());
}

void WebPickerConnection::end(Farewell farewell, const LocText& message) {
    const quint64 attempt = ++attempt_;
    stopTimers();
    isConnected_ = false;
    cdp_->onDisconnected = nullptr;
    if (farewell == Farewell::none) {
        // The channel is already gone: nothing can reach the page.
        currentTargetId_.reset();
        cdp_->disconnect();
    } else {
        // The page is cleaned up first; then the tab goes when the picker opened it itself (a tab of
        // the user's that the picker attached to stays open), and the channel closes. A connect begun
        // meanwhile has a channel of its own, which is left alone.
        const std::optional<QString> target = currentTargetId_;
        const bool closeTab =
            farewell == Farewell::closeOwnTab && target && openedTargetIds_.contains(*target);
        const QPointer<WebPickerConnection> self(this);
        auto closeChannel = [self, attempt] {
            if (self && attempt == self->attempt_) self->cdp_->disconnect();
        };
        cdp_->runPageScript(pagescripts::cleanupScript(), [self, target, closeTab, closeChannel](auto) {
            if (!self) return;
            if (!closeTab) return closeChannel();
            self->openedTargetIds_.remove(*target);
            self->cdp_->closeTab(*target, closeChannel);
        });
        if (farewell == Farewell::closeOwnTab) {
            currentTargetId_.reset();
            defaults_.removeObject(kLastTargetKey);
        }
    }
    emit ended(message);
}

void WebPickerConnection::switchTo(const QString& webSocketUrl) {
    // Answers still on their way for the page left behind belong to an attempt that is over.
    ++attempt_;
    stopTimers();
    emit attemptStarted();
    cdp_->disconnect();
    isConnected_ = false;
    doConnect(webSocketUrl);
}

void WebPickerConnection::openInspector() {
    if (isConnected_ && currentTargetId_) {
        const QPointer<WebPickerConnection> self(this);
        cdp_->activateTarget(*currentTargetId_, [self] {
            if (self) self->cdp_->activateManagedApp();
        });
        cdp_->runPageScript(pagescripts::inspectScript(), {});
        return;
    }
    QDesktopServices::openUrl(QUrl(QStringLiteral("chrome://inspect")));
}
