#pragma once

#include "platform/JsonText.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>

class EditorView;

// Keeps the text of every editor tab with unsaved changes in a recovery record (see RecoveryStore)
// while it is unsaved: about a second after the typing, so that even an end that cannot be seen
// coming (SIGKILL, the power going) loses little, and at once when the program is ended without
// being asked. A large text is written whole once, then only its changes (see RecoveryJournal). A tab saved,
// reverted or closed gives its record up at the next write. Records of an earlier run are left alone until
// they are offered.
class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    // Unsaved text is kept at most about this long behind the typing: the first change after a
    // write asks for the next one this much later, and the changes meanwhile do not put it off.
    // Nothing runs while nothing changes.
    static constexpr int kIntervalMs = 1000;
    // A write takes at most about this share of the time: a large text, whose whole copy costs
    // more, is written less often than every second (the exits the program sees still write it
    // at once).
    static constexpr int kCostShare = 10;
    // From this many characters on (1 M) a text is written whole only now and then; the changes
    // between go to its record's journal, up to about kJournalLimit characters of them or the
    // text's own size when it was last written whole, whichever is more. A text that grows fast (a
    // large paste going in) is so written whole each time it has about doubled, not at every few
    // megabytes: the whole writes then cost about twice the final text, not its square.
    static constexpr qsizetype kJournalFrom = 1 << 20;
    static constexpr qint64 kJournalLimit = 4 << 20;

    struct Tab {
        QPointer<EditorView> view;
        std::optional<QString> path; // the file it edits
        QString name;                // its title
    };

    // What a write could not keep.
    struct Failure {
        QStringList names; // the titles of the tabs whose text is not kept
        QString error;     // why, as the system said it
        QString folder;    // where it was to go
        bool operator==(const Failure&) const = default;
    };

    explicit RecoveryKeeper(QObject* parent = nullptr);

    // Where the records go; the state folder's recovery folder unless set.
    void setFolder(const QString& folder) { folder_ = folder; }
    QString folder() const { return folder_; }
    // Where a record goes when the folder cannot take it (a full disk, a read-only home); none
    // unless set. Records there are offered at the next start like the others.
    void setFallbackFolder(const QString& folder) { fallbackFolder_ = folder; }
    QString fallbackFolder() const { return fallbackFolder_; }
    // The shortest delay between a change and its write, kIntervalMs unless set.
    void setInterval(int ms) { intervalMs_ = ms; }
    int interval() const { return intervalMs_; }
    // The size from which a text's changes go to a journal, kJournalFrom unless set.
    void setJournalFrom(qsizetype characters) { journalFrom_ = characters; }
    // The least a journal may grow to before the text is written whole again, kJournalLimit unless set.
    void setJournalLimit(qint64 characters) { journalLimit_ = characters; }

    // The editor tabs as they stand, read at every write.
    std::function<QList<Tab>()> tabs;
    // After every write, the timed ones included: what it could not keep anywhere (empty names
    // when everything was kept), so that the user hears of it while the text can still be saved.
    std::function<void(const Failure&)> onWritten;

    // A tab's text or its modified state changed: a write follows within the delay.
    void noteChange();
    // Writes a record for each dirty tab whose text changed since its last record, and removes the
    // records of this run whose tabs are clean or gone. What could not be written anywhere is
    // returned (empty names when everything was kept).
    Failure writeNow();
    // Takes over an earlier run's record for the tab that now holds its text (the view's recovery
    // id is the record's, found in the fallback folder when `inFallback`): it is replaced and
    // removed like the records of this run. The members of its first line that this version does
    // not read (`keptMembers`, as the record held them) go into every record written for it.
    void adopt(const EditorView& view, bool inFallback = false,
               const QList<jsontext::Part>& keptMembers = {});
    // Removes every record of this run: ending as the user chose throws the unsaved text away.
    void discardOwn();
    // The program's end has kept or thrown away the text: nothing is written or removed after it.
    // The tabs are torn down next, and a write then would take every record for one whose tab
    // has gone.
    void finish();

    bool isTimerRunning() const { return timer_.isActive(); }
    // The delay the next change waits for its write: kIntervalMs, or longer after costly writes.
    int nextDelayMs() const;

private:
    struct Written {
        quint64 edits = 0;
        bool inFallback = false;           // the record is in the fallback folder
        qint64 costMs = 0;                 // what reading and writing its text took
        QString journal;                   // the record's journal, for a large text written whole
        qint64 journalSize = 0;            // about how much has gone into the journal since
        qint64 wholeSize = 0;              // the text's size when it was written whole
        QList<jsontext::Part> keptMembers; // of the earlier run's record it took over
    };
    void removeRecord(const QString& id, const Written& where);

    QString folder_;
    QString fallbackFolder_;
    QTimer timer_;
    int intervalMs_ = kIntervalMs;
    qsizetype journalFrom_ = kJournalFrom;
    qint64 journalLimit_ = kJournalLimit;
    // The records of this run: recovery id to the view's edit count when it was written.
    std::map<QString, Written> written_;
    bool finished_ = false;
};
