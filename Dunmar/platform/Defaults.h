#pragma once

#include "platform/BackgroundWriter.h"
#include "platform/StoreFile.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <atomic>
#include <memory>
#include <optional>

// The user's settings and the program's remembered state, kept in one JSON file.
//
// Values keep their type across a save and a load: strings, integers, doubles, Booleans, arrays and
// dictionaries. Registered defaults live in memory only and answer for keys the user never wrote.
// Writes are atomic and happen after a short debounce, or at once through synchronize(). The file is
// written on a thread of its own, newest state last; synchronize() waits for it.
//
// The file is the user's too: every write goes through StoreFile, which applies to the file as it
// is on disk at that moment only the values this program changed, so that a hand edit or a second
// instance sharing the configuration keeps what it wrote. An edit of the file while the program runs
// is taken in when it happens (the file is watched): a value the program has not changed since
// becomes the file's, and valueChanged says so. A value of records (setRecordRule) is merged record
// by record instead, and never taken in while running: its owner holds the records it saves.
class Defaults : public QObject {
    Q_OBJECT
public:
    // The store at $XDG_CONFIG_HOME/dunmar/defaults.json, created on first use.
    static Defaults& standard();
    static QString standardPath();

    explicit Defaults(const QString& filePath, QObject* parent = nullptr);
    ~Defaults() override;

    QString filePath() const { return path_; }
    // Why the file was not read at load (no JSON object as a whole, not a regular file, larger than
    // kMaxFileBytes, not readable); empty when it was read or did not exist. Such a file is left as
    // it is for the whole run: the program runs on its defaults, and its values go to `besidePath`.
    QString refusedReason() const { return refused_; }
    QString besidePath() const { return file_->besidePath(); }
    // Values that could not be read where they stand (an element of a list holding a number out of
    // range or nested too deep), each as "key[3] (why)": kept as written, their readers pass them by.
    QStringList unreadInPlace() const { return unreadInPlace_; }
    // The values that could not be read at load (bytes that are not UTF-8 in their name or value):
    // each is left out, the other values are read, and the file as it was is kept in a copy beside
    // it (`unreadableCopyPath`). Empty when every value read.
    QStringList unreadableValues() const { return unreadable_; }
    QString unreadableCopyPath() const { return unreadableCopy_; }

    // The value under `key` holds records: a save merges it with the file's record by record.
    void setRecordRule(const QString& key, const storemerge::RecordRule& rule);

    void registerDefaults(const QVariantMap& values);
    QVariant registeredValue(const QString& key) const;

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant object(const QString& key) const;
    // True when the user wrote a value (registered defaults do not count).
    bool hasStoredValue(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void removeObject(const QString& key);
    // Every key written to the store, values it could not hold (a null) included.
    QStringList storedKeys() const;

    // The value's JSON text: as it stood in the file while the program has not changed it, else as
    // the store writes it; none when there is no stored value. Stores of records read their lists
    // from it, so that what they cannot read can be written back exactly as it was.
    std::optional<QByteArray> jsonText(const QString& key) const;
    // Moves a value that its reader cannot read at all to a key of its own ("sshProfiles" to
    // "sshProfiles.unreadable", then "-2", "-3"...), where it stays as it was, and tells through
    // valueSetAside. Answers the new key; empty when there was no value.
    QString setAside(const QString& key);
    // The values set aside in this run, as (key, new key).
    QList<QPair<QString, QString>> setAsideValues() const;

    // Typed reads. An absent or wrongly typed value reads as the registered default, and when that
    // is missing or of another type too, as the type's empty value.
    QString string(const QString& key) const;
    qint64 integer(const QString& key) const;
    double doubleValue(const QString& key) const;
    bool boolean(const QString& key) const;
    QVariantList array(const QString& key) const;
    QVariantMap dictionary(const QString& key) const;

    // Whether a stored value is a number of any width, integral or floating point.
    static bool isNumber(const QVariant& value);
    // Whether a stored value is an integral number (not a double, even one with an integral value).
    static bool isInteger(const QVariant& value);

    // Writes pending changes now and waits until they are on disk (a write under way included);
    // false when the file could not be written (a full disk): the old file is kept and the changes
    // stay pending for the next write. Also false, writing nothing, when the file was refused at load.
    bool synchronize();

    static constexpr int kWriteDelayMs = 300;
    // The store holds settings, profiles, a few picks and the session's tabs: far below this.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

signals:
    void valueChanged(const QString& key);
    // A write failed after the last one succeeded; `error` says why.
    void writeFailed(const QString& error);
    // A value that could not be read was moved to `aside`.
    void valueSetAside(const QString& key, const QString& aside);
    // Values changed both in the file and by the program: the program's were written, the file's
    // are kept in `copy`.
    void valuesKeptBeside(const QStringList& keys, const QString& copy);
    // The file could not be read at a save (`reason`): it was left as it is and the program's values
    // went to `beside`. Once per run of such saves.
    void savedBeside(const QString& beside, const QString& reason);

private:
    void load();
    // Takes in what another writer changed in the file, where this program has not changed it.
    void
    takeIn(const QMap<QString, std::pair<std::optional<QByteArray>, std::optional<QByteArray>>>& outside);
    void watchFile();
    void fileChanged();
    // Sets the value of `key` from its text as the file holds it; none removes it.
    void takeText(const QString& key, const std::optional<QByteArray>& text);
    void scheduleWrite();
    std::optional<QByteArray> textOf(const QString& key) const;
    // Hands the present state to the writer, unless the write under way already holds it; the
    // ticket to wait on, none when nothing is to be written.
    std::optional<quint64> submitChanges();
    void takeResult(const BackgroundWriter::Result& result);

    QString path_;
    std::unique_ptr<StoreFile> file_;
    QString refused_;
    QStringList unreadInPlace_;
    QStringList unreadable_;
    QString unreadableCopy_;
    mutable QMutex mutex_;
    QVariantMap stored_;
    // The text of each value as the file held it, while the program has not changed the value.
    QMap<QString, QByteArray> raw_;
    QList<QPair<QString, QString>> setAside_;
    QVariantMap registered_;
    // Changes are counted: the state of count `changes_` is the newest, that of `savedChanges_` is
    // on disk, and the writer last took that of `submittedChanges_` (under `submittedTicket_`).
    quint64 changes_ = 0;
    quint64 savedChanges_ = 0;
    quint64 submittedChanges_ = 0;
    quint64 submittedTicket_ = 0;
    quint64 handledTicket_ = 0;
    // Held from reading the state to handing it over, so that an older state never follows a newer.
    QMutex submitting_;
    bool writeFailing_ = false;
    bool savingBeside_ = false;
    QTimer writeTimer_;
    // What the writer's saves found, for the owner's thread.
    QMutex newsMutex_;
    QList<StoreFile::News> news_;
    QTimer fileChangedTimer_;
    QPointer<QObject> watcher_;
    // Cleared when the store is going: the writer's answers are no longer posted to it.
    std::atomic<bool> answering_{true};
    std::unique_ptr<BackgroundWriter> writer_;
};
