#include "platform/Defaults.h"

#include "platform/AtomicFile.h"
#include "platform/DefaultsFormat.h"
#include "platform/JsonText.h"
#include "platform/PrivateFolder.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>

bool Defaults::isNumber(const QVariant& value) {
    return defaultsformat::isNumber(value);
}
bool Defaults::isInteger(const QVariant& value) {
    return defaultsformat::isInteger(value);
}

Defaults& Defaults::standard() {
    // Destroyed at exit, which writes anything still pending.
    static Defaults store(standardPath());
    return store;
}

QString Defaults::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/dunmar/defaults.json";
}

Defaults::Defaults(const QString& filePath, QObject* parent) : QObject(parent), path_(filePath) {
    writeTimer_.setSingleShot(true);
    writeTimer_.setInterval(kWriteDelayMs);
    connect(&writeTimer_, &QTimer::timeout, this, [this] { synchronize(); });
    load();
}

Defaults::~Defaults() {
    synchronize();
}

void Defaults::load() {
    // A store written before it was kept private becomes private before anything is read from it
    // or moved aside.
    const QString folder = QFileInfo(path_).absolutePath();
    if (QFileInfo(folder).isDir()) privatefolder::ensure(folder);
    privatefolder::restrictTree(path_);
    struct stat st {};
    if (::lstat(QFile::encodeName(path_).constData(), &st) != 0 && errno == ENOENT) return; // a first start
    // The path is the user's to point anywhere: a FIFO there held the start for good, a device never
    // ended. What cannot be read as a small regular file is left as it is, never replaced by a save;
    // the settings of this run live in memory only, and the owner says why.
    QString why;
    const std::optional<QByteArray> bytes = regularfile::read(path_, &why, kMaxFileBytes);
    if (!bytes) {
        refused_ = why;
        qWarning("Settings: %s not read (%s); this run's changes are not saved", qUtf8Printable(path_),
                 qUtf8Printable(why));
        return;
    }
    QStringList unreadable;
    const std::optional<std::vector<jsontext::Part>> members = defaultsformat::members(*bytes, &unreadable);
    const auto asidePath = [this] {
        const QString stamp = QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss");
        QString aside = path_ + ".broken-" + stamp;
        for (int n = 1; QFile::exists(aside); ++n)
            aside = path_ + ".broken-" + stamp + "-" + QString::number(n);
        return aside;
    };
    if (members && !unreadable.isEmpty()) {
        // The values that read are used; the file as it was, the others with it, stays in a copy.
        // Where no copy can be made, a save would lose them: the file is left alone instead.
        const QString aside = asidePath();
        QString error;
        if (!atomicfile::write(aside, *bytes, &error, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            refused_ = QStringLiteral("not all UTF-8, and no copy kept: %1").arg(error);
            qWarning("Settings: %s %s", qUtf8Printable(path_), qUtf8Printable(refused_));
            return;
        }
        unreadable_ = unreadable;
        unreadableCopy_ = aside;
        // Written without them at the next save; until then the file is as it was.
        dirty_ = true;
    }
    if (!members) {
        // Keep the unreadable file for the user instead of overwriting it with defaults.
        const QString aside = asidePath();
        QFile file(path_);
        if (file.rename(aside)) {
            quarantined_ = aside;
        } else {
            // Where it cannot be moved aside, a save would write over it: it is left alone instead.
            refused_ = QStringLiteral("not JSON, and not moved aside: %1").arg(file.errorString());
            qWarning("Settings: %s %s", qUtf8Printable(path_), qUtf8Printable(refused_));
        }
        return;
    }
    // Every value keeps the text it was written in until the program changes it, so that a save
    // gives back byte for byte what it did not touch, a null or a value no reader understood
    // included.
    for (const jsontext::Part& member : *members) {
        raw_.insert(member.key, member.text);
        const QVariant v = defaultsformat::fromJson(member.value);
        if (v.isValid())
            stored_.insert(member.key, v);
        else
            stored_.remove(member.key);
    }
}

void Defaults::registerDefaults(const QVariantMap& values) {
    QMutexLocker lock(&mutex_);
    for (auto it = values.begin(); it != values.end(); ++it) registered_.insert(it.key(), it.value());
}

QVariantMap Defaults::registeredDefaults() const {
    QMutexLocker lock(&mutex_);
    return registered_;
}

QVariant Defaults::registeredValue(const QString& key) const {
    QMutexLocker lock(&mutex_);
    return registered_.value(key);
}

QVariant Defaults::object(const QString& key) const {
    QMutexLocker lock(&mutex_);
    auto it = stored_.constFind(key);
    if (it != stored_.constEnd()) return *it;
    return registered_.value(key);
}

bool Defaults::hasStoredValue(const QString& key) const {
    QMutexLocker lock(&mutex_);
    return stored_.contains(key);
}

QStringList Defaults::storedKeys() const {
    QMutexLocker lock(&mutex_);
    QStringList keys = stored_.keys();
    for (auto it = raw_.begin(); it != raw_.end(); ++it)
        if (!stored_.contains(it.key())) keys << it.key();
    keys.sort();
    return keys;
}

std::optional<QByteArray> Defaults::jsonText(const QString& key) const {
    QMutexLocker lock(&mutex_);
    return textOf(key);
}

std::optional<QByteArray> Defaults::textOf(const QString& key) const {
    if (const auto raw = raw_.constFind(key); raw != raw_.constEnd()) return *raw;
    if (const auto it = stored_.constFind(key); it != stored_.constEnd()) return defaultsformat::text(*it, 1);
    return std::nullopt;
}

QString Defaults::setAside(const QString& key) {
    QString aside;
    {
        QMutexLocker lock(&mutex_);
        const std::optional<QByteArray> text = textOf(key);
        if (!text) return {};
        const QString base = key + QStringLiteral(".unreadable");
        aside = base;
        for (int n = 2; stored_.contains(aside) || raw_.contains(aside); ++n)
            aside = base + QLatin1Char('-') + QString::number(n);
        raw_.insert(aside, *text);
        if (stored_.contains(key)) stored_.insert(aside, stored_.take(key));
        raw_.remove(key);
        setAside_.append({key, aside});
        dirty_ = true;
    }
    scheduleWrite();
    emit valueChanged(key);
    emit valueChanged(aside);
    emit valueSetAside(key, aside);
    return aside;
}

QList<QPair<QString, QString>> Defaults::setAsideValues() const {
    QMutexLocker lock(&mutex_);
    return setAside_;
}

void Defaults::setValue(const QString& key, const QVariant& value) {
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    {
        QMutexLocker lock(&mutex_);
        auto it = stored_.find(key);
        if (it != stored_.end() && *it == value && it->typeId() == value.typeId()) return;
        stored_.insert(key, value);
        raw_.remove(key);
        dirty_ = true;
    }
    scheduleWrite();
    emit valueChanged(key);
}

void Defaults::removeObject(const QString& key) {
    {
        QMutexLocker lock(&mutex_);
        const bool had = stored_.remove(key) + raw_.remove(key) > 0;
        if (!had) return;
        dirty_ = true;
    }
    scheduleWrite();
    emit valueChanged(key);
}

void Defaults::scheduleWrite() {
    // The timer belongs to the store's thread; a write from elsewhere is posted there.
    QMetaObject::invokeMethod(&writeTimer_, qOverload<>(&QTimer::start), Qt::AutoConnection);
}

bool Defaults::synchronize() {
    QMap<QString, QByteArray> members;
    {
        QMutexLocker lock(&mutex_);
        if (!dirty_) return true;
        // The file that was refused at load stays as it is: the changes are kept in memory.
        if (!refused_.isEmpty()) return false;
        for (const QString& key : stored_.keys() + raw_.keys())
            if (const std::optional<QByteArray> text = textOf(key)) members.insert(key, *text);
    }
    // The store holds connection profiles, folders and commands: the user's eyes only.
    privatefolder::ensure(QFileInfo(path_).absolutePath());
    QString error;
    if (!atomicfile::write(path_, defaultsformat::document(members), &error,
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // The changes stay pending (dirty) for the next attempt; the user hears once per run of
        // failures, not at every debounced write.
        const bool first = !writeFailing_;
        writeFailing_ = true;
        if (first) emit writeFailed(error);
        return false;
    }
    writeFailing_ = false;
    QMutexLocker lock(&mutex_);
    dirty_ = false;
    return true;
}

namespace {
template <typename Accept, typename Convert>
auto typedRead(const Defaults& d, const QString& key, Accept accept, Convert convert)
    -> decltype(convert(QVariant())) {
    QVariant v = d.object(key);
    if (v.isValid() && accept(v)) return convert(v);
    QVariant r = d.registeredValue(key);
    if (r.isValid() && accept(r)) return convert(r);
    return convert(QVariant());
}
} // namespace

QString Defaults::string(const QString& key) const {
    return typedRead(
        *this, key, [](const QVariant& v) { return v.typeId() == QMetaType::QString; },
        [](const QVariant& v) { return v.toString(); });
}

qint64 Defaults::integer(const QString& key) const {
    return typedRead(
        *this, key, [](const QVariant& v) { return isNumber(v) || v.typeId() == QMetaType::Bool; },
        [](const QVariant& v) -> qint64 {
            if (!v.isValid()) return 0;
            double d = v.toDouble();
            if (!std::isfinite(d)) return 0;
            return isInteger(v) ? v.toLongLong() : qint64(d);
        });
}

double Defaults::doubleValue(const QString& key) const {
    return typedRead(
        *this, key, [](const QVariant& v) { return isNumber(v); },
        [](const QVariant& v) { return v.isValid() ? v.toDouble() : 0.0; });
}

bool Defaults::boolean(const QString& key) const {
    return typedRead(
        *this, key, [](const QVariant& v) { return v.typeId() == QMetaType::Bool || isNumber(v); },
        [](const QVariant& v) {
            return v.isValid() && (v.typeId() == QMetaType::Bool ? v.toBool() : v.toDouble() != 0);
        });
}

QVariantList Defaults::array(const QString& key) const {
    return typedRead(
        *this, key,
        [](const QVariant& v) {
            return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
        },
        [](const QVariant& v) { return v.toList(); });
}

QVariantMap Defaults::dictionary(const QString& key) const {
    return typedRead(
        *this, key, [](const QVariant& v) { return v.typeId() == QMetaType::QVariantMap; },
        [](const QVariant& v) { return v.toMap(); });
}
