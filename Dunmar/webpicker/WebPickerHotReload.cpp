#include "webpicker/WebPickerHotReload.h"

#include "localisation/Loc.h"
#include "platform/Defaults.h"
#include "webpicker/ChromeCDPClient.h"
#include "webpicker/DevToolsTargets.h"
#include "webpicker/WebPickerConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// Key in Defaults for the folder the user chose: `watchFolder` writes it and a later detection
// reads it.
const QString kWatchFolderKey = QStringLiteral("webPickerWatchFolder");

} // namespace

WebPickerHotReload::WebPickerHotReload(Defaults& defaults, WebPickerConnection& connection, QObject* parent)
    : QObject(parent), defaults_(defaults), connection_(connection) {
    watcher_.onChange = [this] { triggerHotReload(); };
    // The watched file went away: the row stays, with the cannot-open text and without the folder
    // button.
    watcher_.onFileLost = [this] {
        setStatus(Loc::hotReloadCannotOpen);
        emit rowShown(false);
    };
}

void WebPickerHotReload::setStatus(const LocText& text) {
    status_ = text;
    emit statusChanged(text());
}

void WebPickerHotReload::toggle() {
    enabled_ = !enabled_;
    // A detection still on its way from the previous switch now carries an old number and is
    // dropped when it answers.
    ++watchDetection_;
    emit enabledChanged(enabled_);
    if (!enabled_) {
        stopWatching();
        emit rowHidden();
        return;
    }
    startAutoDetectWatch();
}

void WebPickerHotReload::stop() {
    // Same bump as in `toggle`, so a detection started before the connection ended cannot start a
    // watcher afterwards.
    ++watchDetection_;
    stopWatching();
    enabled_ = false;
    emit enabledChanged(false);
    emit rowHidden();
}

void WebPickerHotReload::startAutoDetectWatch() {
    const QPointer<WebPickerHotReload> self(this);
    const quint64 detection = watchDetection_;
    // The QPointer lets the answer find out whether this object was destroyed meanwhile; the
    // answer is also ignored when it is late, missing, or comes while hot reload is off.
    connection_.cdp().listTargets(kDetectTimeoutMs, [self, detection](std::optional<QByteArray> body) {
        if (!self || !body || detection != self->watchDetection_ || !self->enabled_) return;
        const std::optional<QString> address =
            devtools::targetUrl(*body, self->connection_.currentTargetId());
        if (!address) return;
        const QUrl url(*address);
        if (address->startsWith(QLatin1String("file://")) && url.isValid()) {
            self->startFileWatcher(url.toLocalFile());
            return;
        }
        const QString folder = self->defaults_.string(kWatchFolderKey);
        // A remembered folder that has since been removed is not polled; the row then offers the
        // folder button instead.
        if (!folder.isEmpty() && QFileInfo::exists(folder)) {
            self->startPollingWatcher(folder);
            return;
        }
        emit self->rowShown(true);
    });
}

void WebPickerHotReload::watchFolder(const QString& directory) {
    defaults_.setValue(kWatchFolderKey, directory);
    startPollingWatcher(directory);
}

void WebPickerHotReload::startFileWatcher(const QString& path) {
    if (!watcher_.watchFile(path)) {
        setStatus(Loc::hotReloadCannotOpen);
        emit rowShown(false);
        return;
    }
    // The status becomes a dot and the file name, e.g. "/home/u/site/index.html" gives "●
    // index.html".
    setStatus(QStringLiteral("● ") + QFileInfo(path).fileName());
    emit rowShown(false);
}

void WebPickerHotReload::startPollingWatcher(const QString& directory) {
    watcher_.watchFolder(directory);
    // The file count and folder name are captured now, and the text is built from them by a
    // function. For "/home/u/proj/", cleanPath drops the trailing slash, so the name is "proj" and
    // not empty.
    setStatus([count = static_cast<std::int64_t>(watcher_.snapshot().size()),
               folder = QFileInfo(QDir::cleanPath(directory)).fileName().toStdString()] {
        return Loc::hotReloadFiles(count, folder);
    });
    emit rowShown(true);
}

void WebPickerHotReload::triggerHotReload() {
    // Changes that come while hot reload is off or the tab is not connected reload nothing.
    if (!enabled_ || !connection_.isConnected()) return;
    connection_.cdp().cdpCommand(QStringLiteral("Page.reload"), {{QStringLiteral("ignoreCache"), true}},
                                 [](std::optional<QJsonObject>) {});
    // A reload during the note keeps the status from before the first one.
    if (!reloadNoteShown_) statusBeforeNote_ = status_;
    reloadNoteShown_ = true;
    setStatus(Loc::hotReloadReloaded);
    // Each reload takes a new number, and only the newest timer puts the status back. Three
    // reloads 500 ms apart restore once, 1500 ms after the third.
    const quint64 note = ++reloadNote_;
    QTimer::singleShot(kReloadNoteMs, this, [this, note] {
        if (note != reloadNote_) return;
        reloadNoteShown_ = false;
        setStatus(statusBeforeNote_);
    });
}

void WebPickerHotReload::stopWatching() {
    watcher_.stop();
    // The pending note timer is made stale and the earlier text is put back, so stopping never
    // leaves "reloaded" in the row.
    if (reloadNoteShown_) {
        ++reloadNote_;
        reloadNoteShown_ = false;
        setStatus(statusBeforeNote_);
    }
}
