#include "editor/RecoveryKeeper.h"

#include "editor/EditorView.h"
#include "editor/RecoveryJournal.h"
#include "editor/RecoveryStore.h"
#include "platform/StateFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <set>

RecoveryKeeper::RecoveryKeeper(QObject* parent) : QObject(parent) {
    folder_ = recovery::folderIn(statefolder::path());
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { writeNow(); });
}

int RecoveryKeeper::nextDelayMs() const {
    qint64 cost = 0;
    // A text with a journal has its next change appended, which costs next to nothing.
    for (const auto& [id, where] : written_)
        if (where.journal.isEmpty()) cost = std::max(cost, where.costMs);
    return int(std::clamp<qint64>(cost * kCostShare, intervalMs_, 60'000));
}

void RecoveryKeeper::noteChange() {
    if (finished_) return;
    // Started by the first change only: typing on does not put the write off.
    if (!timer_.isActive()) timer_.start(nextDelayMs());
}

void RecoveryKeeper::removeRecord(const QString& id, const Written& where) {
    recovery::remove(where.inFallback ? fallbackFolder_ : folder_, id);
}

RecoveryKeeper::Failure RecoveryKeeper::writeNow() {
    timer_.stop();
    Failure failure;
    if (finished_) return failure;
    std::set<QString> live;
    const QList<Tab> current = tabs ? tabs() : QList<Tab>();
    for (const Tab& tab : current) {
        if (!tab.view || !tab.view->hasUnsavedText()) continue;
        const QString id = tab.view->recoveryId();
        live.insert(id);
        const quint64 edits = tab.view->editCount();
        const auto it = written_.find(id);
        if (it != written_.end() && it->second.edits == edits) continue;
        // Taken at every write, so that each change is in the journal once.
        const std::optional<std::vector<recovery::Edit>> changes = tab.view->takeEdits();
        // Half a file under way has nothing to keep yet; what the tab held before stays recorded.
        if (tab.view->isLoading()) continue;
        QElapsedTimer clock;
        clock.start();
        // A large text already written whole: only its changes are added.
        if (it != written_.end() && !it->second.journal.isEmpty() && changes) {
            qint64 size = 0;
            for (const recovery::Edit& change : *changes) size += change.inserted.size() + 16;
            Written& where = it->second;
            if (where.journalSize + size <= std::max(journalLimit_, where.wholeSize) &&
                recovery::appendEdits(where.inFallback ? fallbackFolder_ : folder_, id, where.journal,
                                      *changes)) {
                where.edits = edits;
                where.journalSize += size;
                where.costMs = clock.elapsed();
                continue;
            }
        }
        recovery::Record record{id, tab.path, tab.name, tab.view->text()};
        const QList<jsontext::Part> kept =
            it != written_.end() ? it->second.keptMembers : QList<jsontext::Part>();
        record.keptMembers = kept;
        if (tab.path) record.disk = tab.view->diskStampOf(*tab.path);
        const bool large = record.text.size() >= journalFrom_;
        if (large) record.journal = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Written whole: the journal of the version before is of no use any more, and a new one
        // must not be appended to it.
        const auto wrote = [&](const QString& folder, bool inFallback) {
            recovery::removeJournal(folder, id);
            const bool journal =
                large && !QFileInfo::exists(QDir(folder).filePath(id + QStringLiteral(".journal")));
            written_[id] = {edits, inFallback, clock.elapsed(), journal ? record.journal : QString(),
                            0,     record.text.size(), kept};
        };
        QString error;
        if (recovery::write(folder_, record, &error)) {
            if (it != written_.end() && it->second.inFallback) recovery::remove(fallbackFolder_, id);
            wrote(folder_, false);
            continue;
        }
        // The folder cannot take it (a full disk, a read-only home): somewhere else can, until
        // the folder takes records again. An older record of it in the folder stays as it was.
        QString fallbackError;
        if (!fallbackFolder_.isEmpty() && recovery::write(fallbackFolder_, record, &fallbackError)) {
            wrote(fallbackFolder_, true);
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
    if (onWritten) onWritten(failure);
    return failure;
}

void RecoveryKeeper::adopt(const EditorView& view, bool inFallback,
                           const QList<jsontext::Part>& keptMembers) {
    // Its text is rewritten at the next write: the record holds what the view started from.
    written_.insert_or_assign(view.recoveryId(),
                              Written{~quint64(0), inFallback, 0, QString(), 0, 0, keptMembers});
    noteChange();
}

void RecoveryKeeper::finish() {
    timer_.stop();
    finished_ = true;
}

void RecoveryKeeper::discardOwn() {
    timer_.stop();
    for (const auto& [id, where] : written_) removeRecord(id, where);
    written_.clear();
}
