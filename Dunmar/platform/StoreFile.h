#pragma once

#include "platform/StoreMerge.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <optional>

// The one door every write of a store's file goes through. A save reads the file as it is on disk
// at that moment and applies to it only the members the program changed since it last agreed with
// the file (storemerge): a hand edit, or a second instance sharing the configuration, keeps what it
// wrote. Where both changed one member the program's value is written and the file's is kept in
// this run's copy beside the file ("<file>.conflict-<time>": one JSON object, each member listing
// the values that lost, oldest first), and the owner is told.
//
// A file that cannot be read as a whole (no JSON object, not a regular file, too large) is never
// written over: the program's values go to a file beside it ("<file>.new-<time>") instead, and the
// owner is told where. Writers of the same file in this program and in another instance take turns
// (a lock on the file's folder), so that one's read and write never straddle the other's.
class StoreFile {
public:
    explicit StoreFile(QString path, qint64 maxBytes);

    QString path() const { return path_; }

    // How a member's value holds records; a member without a rule is one value.
    void setRule(const QString& key, const storemerge::RecordRule& rule);
    std::optional<storemerge::RecordRule> rule(const QString& key) const;

    // The members as the program last agreed with the file: read at load, written, or taken in.
    void setBase(const QMap<QString, QByteArray>& members);
    std::optional<QByteArray> base(const QString& key) const;
    QMap<QString, QByteArray> base() const;
    void setBase(const QString& key, const std::optional<QByteArray>& text);

    // The file is not written over in this run; `reason` says why.
    void refuse(const QString& reason);
    QString refusedReason() const;
    // Where the program's values go while the file is not written over.
    QString besidePath() const { return besidePath_; }

    // What a save found, for the owner on its own thread.
    struct News {
        // Members of one value that the file changed and the program had not (as far as the save's
        // view knew): (their base then, the file's text now; none: removed). The owner takes each
        // in where its value is still the base, and then calls setBase.
        QMap<QString, std::pair<std::optional<QByteArray>, std::optional<QByteArray>>> outside;
        QStringList conflicts; // members whose outside value lost and is kept in conflictPath
        QString conflictPath;
        QList<QPair<QString, QString>> setAside; // values that cannot be read, renamed (name, new name)
        QString besideReason;                    // set when this save went beside the file, not into it
    };

    // Saves `ours`, the program's members as it holds them now (name and value text). Runs on any
    // thread; false, with `error` saying why, when nothing could be written.
    bool save(const QMap<QString, QByteArray>& ours, News* news, QString* error);

    // The members of `bytes` as a reader takes them; none when they cannot be read as a whole.
    static std::optional<QMap<QString, QByteArray>> membersOf(QByteArrayView bytes);

    static constexpr int kKeptPerMember = 50;

private:
    bool saveBeside(const QMap<QString, QByteArray>& ours, const QString& reason, News* news, QString* error);
    void keepLost(const QList<storemerge::Conflict>& conflicts, News* news);

    const QString path_;
    const qint64 maxBytes_;
    mutable QMutex mutex_;
    QMap<QString, QByteArray> base_;
    QMap<QString, storemerge::RecordRule> rules_;
    QString refused_;
    QString besidePath_;
    // This run's copy of the values that lost, by member, oldest first.
    QString conflictPath_;
    QMap<QString, QList<QByteArray>> lost_;
};
