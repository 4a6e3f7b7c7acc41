#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <optional>

// The user's settings and the program's remembered state, kept in one JSON file.
//
// Values keep their type across a save and a load: strings, integers, doubles, Booleans, arrays and
// dictionaries. Registered defaults live in memory only and answer for keys the user never wrote.
// Writes are atomic and happen after a short debounce, or at once through synchronize().
class Defaults : public QObject {
    Q_OBJECT
public:
    // The store at $XDG_CONFIG_HOME/dunmar/defaults.json, created on first use.
    static Defaults& standard();
    static QString standardPath();

    explicit Defaults(const QString& filePath, QObject* parent = nullptr);
    ~Defaults() override;

    QString filePath() const { return path_; }
    // The file a broken store was moved to at load, or empty when the file parsed.
    QString quarantinedPath() const { return quarantined_; }
    // Why the file was not read at load (not a regular file, larger than kMaxFileBytes, not
    // readable); empty when it was read or did not exist. Such a file is never written: the values
    // of this run are kept in memory only.
    QString refusedReason() const { return refused_; }
    // The values that could not be read at load (bytes that are not UTF-8 in their name or value):
    // each is left out, the other values are read, and the file as it was is kept in a copy beside
    // it (`unreadableCopyPath`). Empty when every value read.
    QStringList unreadableValues() const { return unreadable_; }
    QString unreadableCopyPath() const { return unreadableCopy_; }

    void registerDefaults(const QVariantMap& values);
    QVariantMap registeredDefaults() const;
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

    // Writes pending changes now; false when the file could not be written (a full disk): the old
    // file is kept and the changes stay pending for the next write. Also false, writing nothing,
    // when the file was refused at load.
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

private:
    void load();
    void scheduleWrite();
    std::optional<QByteArray> textOf(const QString& key) const;

    QString path_;
    QString quarantined_;
    QString refused_;
    QStringList unreadable_;
    QString unreadableCopy_;
    mutable QMutex mutex_;
    QVariantMap stored_;
    // The text of each value as the file held it, while the program has not changed the value.
    QMap<QString, QByteArray> raw_;
    QList<QPair<QString, QString>> setAside_;
    QVariantMap registered_;
    bool dirty_ = false;
    bool writeFailing_ = false;
    QTimer writeTimer_;
};
