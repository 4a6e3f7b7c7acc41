#include "editor/RecoveryKeeper.h"

#include "editor/EditorView.h"
#include "editor/RecoveryStore.h"
#include "platform/StateFolder.h"

#include <QElapsedTimer>
#include <algorithm>
#include <set>

RecoveryKeeper::RecoveryKeeper(QObject* parent) : QObject(parent) {
    folder_ = recovery::folderIn(statefolder::path());
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { writeNow(); });
}

int RecoveryKeeper::nextDelayMs() const {
    qint64 cost = 0;
    for (const auto& [id, where] : written_) cost = std::max(cost, where.costMs);
    return int(std::clamp<qint64>(cost * kCostShare, intervalMs_, 60'000));
}

void RecoveryKeeper::noteChange() {
    // Started by the first change only: typing on does not put the write off.
    if (!timer_.isActive()) timer_.start(nextDelayMs());
}

void RecoveryKeeper::removeRecord(const QString& id, const Written& where) {
    recovery::remove(where.inFallback ? fallbackFolder_ : folder_, id);
}

RecoveryKeeper::Failure RecoveryKeeper::writeNow() {
    timer_.stop();
    Failure failure;
    std::set<QString> live;
    const QList<Tab> current = tabs ? tabs() : QList<Tab>();
    for (const Tab& tab : current) {
        if (!tab.view || !tab.view->hasUnsavedText()) continue;
        const QString id = tab.view->recoveryId();
        live.insert(id);
        const quint64 edits = tab.view->editCount();
        const auto it = written_.find(id);
        if (it != written_.end() && it->second.edits == edits) continue;
        // Half a file under way has nothing to keep yet; what the tab held before stays recorded.
        if (tab.view->isLoading()) continue;
        QElapsedTimer clock;
        clock.start();
        recovery::Record record{id, tab.path, tab.name, tab.view->text()};
        if (tab.path) record.disk = tab.view->diskStampOf(*tab.path);
        QString error;
        if (recovery::write(folder_, record, &error)) {
            if (it != written_.end() && it->second.inFallback) recovery::remove(fallbackFolder_, id);
            written_[id] = {edits, false, clock.elapsed()};
            continue;
        }
        // The folder cannot take it (a full disk, a read-only home): somewhere else can, until
        // the folder takes records again. An older record of it in the folder stays as it was.
        QString fallbackError;
        if (!fallbackFolder_.isEmpty() && recovery::write(fallbackFolder_, record, &fallbackError)) {
            written_[id] = {edits, true, clock.elapsed()};
            continue;
        }
        failure.names << tab.name;
        failure.error = error;
        failure.folder = folder_;
    }
    for (auto it = written_.begin(); it != written_.end();) {
        if (live.count(it->first)) {
            ++it;
            continue;
        }
        removeRecord(it->first, it->second);
        it = written_.erase(it);
    }
    return failure;
}

void RecoveryKeeper::adopt(const EditorView& view, bool inFallback) {
    // Its text is rewritten at the next write: the record holds what the view started from.
    written_.insert_or_assign(view.recoveryId(), Written{~quint64(0), inFallback, 0});
    noteChange();
}

void RecoveryKeeper::discardOwn() {
    timer_.stop();
    for (const auto& [id, where] : written_) removeRecord(id, where);
    written_.clear();
}
