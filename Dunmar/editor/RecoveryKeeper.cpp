#include "editor/RecoveryKeeper.h"

#include "editor/EditorView.h"
#include "editor/RecoveryStore.h"
#include "platform/StateFolder.h"

#include <set>

RecoveryKeeper::RecoveryKeeper(QObject* parent) : QObject(parent) {
    folder_ = recovery::folderIn(statefolder::path());
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &RecoveryKeeper::writeNow);
}

void RecoveryKeeper::noteChange() {
    if (!timer_.isActive()) timer_.start();
}

void RecoveryKeeper::writeNow() {
    std::set<QString> live;
    const QList<Tab> current = tabs ? tabs() : QList<Tab>();
    for (const Tab& tab : current) {
        if (!tab.view || !tab.view->hasUnsavedText()) continue;
        const QString id = tab.view->recoveryId();
        live.insert(id);
        const quint64 edits = tab.view->editCount();
        if (const auto it = written_.find(id); it != written_.end() && it->second == edits) continue;
        // Half a file under way has nothing to keep yet; what the tab held before stays recorded.
        if (tab.view->isLoading()) continue;
        const recovery::Record record{id, tab.path, tab.name, tab.view->text()};
        if (recovery::write(folder_, record)) written_[id] = edits;
    }
    for (auto it = written_.begin(); it != written_.end();) {
        if (live.count(it->first)) {
            ++it;
            continue;
        }
        recovery::remove(folder_, it->first);
        it = written_.erase(it);
    }
    if (live.empty()) timer_.stop();
}

void RecoveryKeeper::adopt(const EditorView& view) {
    // Its text is rewritten at the next write: the record holds what the view started from.
    written_.emplace(view.recoveryId(), ~quint64(0));
    noteChange();
}

void RecoveryKeeper::discardOwn() {
    timer_.stop();
    for (const auto& [id, edits] : written_) recovery::remove(folder_, id);
    written_.clear();
}
