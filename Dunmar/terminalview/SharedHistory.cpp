/*
 * Loads a home directory's zsh and bash history once and shares the index among the callers that
 * ask for it. A stamp of both files' sizes and modification times decides whether a held index is
 * still current. When it is not, a background load runs, and callers wait in the entry until it
 * finishes.
 */
#include "terminalview/SharedHistory.h"

#include "platform/OffThread.h"
#include "terminalview/ShellHistory.h"

#include <QDateTime>
#include <QFileInfo>

SharedHistory& SharedHistory::instance() {
    static SharedHistory* shared = new SharedHistory; // lives until the process ends
    return *shared;
}

QString SharedHistory::stampOf(const QString& homeDirectory) const {
    QString stamp;
    for (const char* name : {"/.zsh_history", "/.bash_history"}) {
        const QFileInfo info(homeDirectory + QLatin1String(name));
        // A 5000-byte zsh history and no bash history give "5000@<ms>;-;", so any change to either
        // file's size or time changes the stamp.
        stamp += info.exists()
                     ? QStringLiteral("%1@%2;").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch())
                     : QStringLiteral("-;");
    }
    return stamp;
}

void SharedHistory::request(const QString& homeDirectory, QObject* context, std::function<void(Index)> done) {
    Entry& entry = entries_[homeDirectory];
    const QString stamp = stampOf(homeDirectory);
    // The index is held weakly, so it is reused only while some caller still keeps it and the
    // stamp is unchanged.
    if (Index held = entry.index.lock(); held && entry.stamp == stamp) {
        done(std::move(held));
        return;
    }
    entry.waiters.push_back({QPointer<QObject>(context), std::move(done)});
    // A load already running for this stamp will answer this waiter too.
    if (entry.loading && entry.loadingStamp == stamp) return;

    entry.loading = true;
    entry.loadingStamp = stamp;
    ++loads_;
    offthread::run(
        this,
        [homeDirectory]() -> Index {
            return std::make_shared<const HistoryIndex>(
                shellhistory::loadShellHistory(homeDirectory, HistoryIndex::kMaxEntries));
        },
        [this, homeDirectory, stamp](Index index) {
            Entry& finished = entries_[homeDirectory];
            // A newer read (a file changed meanwhile) answers its own waiters.
            if (finished.loadingStamp != stamp) return;
            finished.loading = false;
            finished.stamp = stamp;
            finished.index = index;
            std::vector<Waiter> waiters;
            // Swapping the list out first means a callback that calls request again adds to a
            // fresh list, not to the one being walked; waiters whose context is gone are skipped.
            waiters.swap(finished.waiters);
            for (Waiter& waiter : waiters)
                if (waiter.context) waiter.done(index);
        });
}
