#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>

class EditorView;

// Keeps the text of every editor tab with unsaved changes in a recovery record (see RecoveryStore)
// while it is unsaved: on a timer that runs only while some tab is dirty, and at once when the
// program is ended without being asked (SIGTERM). A tab saved, reverted or closed gives its record
// up at the next write. Records of an earlier run are left alone until they are offered.
class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    // Unsaved text is kept at most this long behind the typing.
    static constexpr int kIntervalMs = 10000;

    struct Tab {
        QPointer<EditorView> view;
        std::optional<QString> path; // the file it edits
        QString name;                // its title
    };

    explicit RecoveryKeeper(QObject* parent = nullptr);

    // Where the records go; the state folder's recovery folder unless set.
    void setFolder(const QString& folder) { folder_ = folder; }
    QString folder() const { return folder_; }
    // The timer's period, kIntervalMs unless set.
    void setInterval(int ms) { timer_.setInterval(ms); }

    // The editor tabs as they stand, read at every write.
    std::function<QList<Tab>()> tabs;

    // A tab's text or its modified state changed: the timer runs while any tab is dirty.
    void noteChange();
    // Writes a record for each dirty tab whose text changed since its last record, and removes the
    // records of this run whose tabs are clean or gone. The timer stops once nothing is dirty.
    void writeNow();
    // Takes over an earlier run's record for the tab that now holds its text (the view's recovery
    // id is the record's): it is replaced and removed like the records of this run.
    void adopt(const EditorView& view);
    // Removes every record of this run: ending as the user chose throws the unsaved text away.
    void discardOwn();

    bool isTimerRunning() const { return timer_.isActive(); }

private:
    QString folder_;
    QTimer timer_;
    // The records of this run: recovery id to the view's edit count when it was written.
    std::map<QString, quint64> written_;
};
