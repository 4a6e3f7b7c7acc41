#include "platform/Defaults.h"

#include "platform/AtomicFile.h"
#include "platform/DefaultsFormat.h"
#include "platform/JsonText.h"
#include "platform/PrivateFolder.h"
#include "platform/RegularFile.h"
#include "platform/StoreMerge.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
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

Defaults::Defaults(const QString& filePath, QObject* parent)
    : QObject(parent), path_(filePath), file_(std::make_unique<StoreFile>(filePath, kMaxFileBytes)) {
    writeTimer_.setSingleShot(true);
    writeTimer_.setInterval(kWriteDelayMs);
    // The debounced write does not wait for the disk: a sync behind a large file coming in held the
    // window for a tenth of a second and more.
    connect(&writeTimer_, &QTimer::timeout, this, [this] { submitChanges(); });
    // The state handed to the writer is this program's view of the file, in the file's own form;
    // the writer applies what changed in it to the file as it is on disk then.
    const auto write = [this, file = file_.get()](const QByteArray& view, QString* error) {
        QMap<QString, QByteArray> ours;
        if (const std::optional<storemerge::File> own = storemerge::read(view))
            for (const storemerge::Member& member : own->members) ours.insert(member.writtenKey, member.text);
        StoreFile::News news;
        const bool ok = file->save(ours, &news, error);
        QMutexLocker lock(&newsMutex_);
        news_.append(news);
        return ok;
    };
    const auto written = [this](const BackgroundWriter::Result& result) {
        if (!answering_) return;
        QMetaObject::invokeMethod(
            this, [this, result] { takeResult(result); }, Qt::QueuedConnection);
    };
    writer_ = std::make_unique<BackgroundWriter>(write, written);
    load();
    watchFile();
}

Defaults::~Defaults() {
    // What is pending is written and waited for here; nothing is posted to a store that is going.
    answering_ = false;
    delete watcher_.data();
    synchronize();
    writer_.reset();
}

namespace {

QString elementName(const QString& key, const jsonscan::Item& item, qsizetype index) {
    if (item.name.isEmpty()) return key + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    return key + QLatin1Char('[') + QString::fromUtf8(item.name) + QLatin1Char(']');
}

// The value of a list or dictionary whose elements do not all read: those that do as usual, each
// other one as its text (written back as it stands); each of those is named into `unread`.
QVariant tolerantValue(const QString& key, const QByteArray& text, QStringList* unread) {
    const std::optional<jsonscan::Container> container = jsonscan::scan(text);
    if (!container) return {};
    QVariantList list;
    QVariantMap map;
    for (size_t i = 0; i < container->items.size(); ++i) {
        const jsonscan::Item& item = container->items[i];
        const QByteArray itemText = text.mid(item.valueStart, item.end - item.valueStart);
        QVariant value;
        if (item.problem == jsonscan::Problem::none) {
            if (const std::optional<QJsonValue> json = jsontext::parse(itemText))
                value = defaultsformat::fromJson(*json);
        } else {
            value = QVariant::fromValue(jsontext::RawJson{itemText});
            *unread << elementName(key, item, qsizetype(i)) + QStringLiteral(" (") +
                           QLatin1String(jsonscan::describe(item.problem)) + QLatin1Char(')');
        }
        if (container->open == '[') {
            list << (value.isValid() ? value : QVariant::fromValue(jsontext::RawJson{"null"}));
        } else if (const std::optional<QJsonValue> name = jsontext::parse(item.name);
                   name && name->isString()) {
            map.insert(name->toString(), value);
        }
    }
    return container->open == '[' ? QVariant(list) : QVariant(map);
}

} // namespace

void Defaults::load() {
    // A store written before it was kept private becomes private before anything is read from it
    // or copied.
    const QString folder = QFileInfo(path_).absolutePath();
    if (QFileInfo(folder).isDir()) privatefolder::ensure(folder);
    privatefolder::restrictTree(path_);
    struct stat st {};
    if (::lstat(QFile::encodeName(path_).constData(), &st) != 0 && errno == ENOENT) return; // a first start
    // The path is the user's to point anywhere: a FIFO there held the start for good, a device never
    // ended. What cannot be read as a small regular file is left as it is, never replaced by a save;
    // the settings of this run go beside it, and the owner says why and where.
    const auto refuse = [this](const QString& why) {
        refused_ = why;
        file_->refuse(why);
        qWarning("Settings: %s not read (%s); this run's changes go to %s", qUtf8Printable(path_),
                 qUtf8Printable(why), qUtf8Printable(file_->besidePath()));
    };
    QString why;
    const std::optional<QByteArray> bytes = regularfile::read(path_, &why, kMaxFileBytes);
    if (!bytes) return refuse(why);
    const std::optional<storemerge::File> file = storemerge::read(*bytes);
    if (!file) return refuse(storemerge::unreadableReason(*bytes));

    // Values whose bytes are not UTF-8 cannot be taken as text: the others are, a list or
    // dictionary keeps its elements that read, and the file as it was stays in a copy beside it.
    // Where no copy can be made, a save would lose them: the file is left alone instead.
    std::map<QString, jsontext::Part> mended;
    const bool anyNotUtf8 = std::any_of(file->members.begin(), file->members.end(), [](const auto& m) {
        return m.problem == jsonscan::Problem::notUtf8;
    });
    if (anyNotUtf8) {
        QStringList unreadable;
        if (std::optional<std::vector<jsontext::Part>> members = defaultsformat::members(*bytes, &unreadable))
            for (jsontext::Part& member : *members) mended.insert_or_assign(member.key, std::move(member));
        const QString stamp = QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss");
        QString aside = path_ + ".broken-" + stamp;
        for (int n = 1; QFile::exists(aside); ++n)
            aside = path_ + ".broken-" + stamp + "-" + QString::number(n);
        QString error;
        if (!atomicfile::write(aside, *bytes, &error, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return refuse(QStringLiteral("not all UTF-8, and no copy kept: %1").arg(error));
        unreadable_ = unreadable;
        unreadableCopy_ = aside;
    }

    QMap<QString, QByteArray> base;
    for (const storemerge::Member& member : file->members) base.insert(member.key, member.text);
    file_->setBase(base);
    // Every value keeps the text it was written in until the program changes it, so that a save
    // gives back byte for byte what it did not touch, a null or a value no reader understood
    // included.
    for (const storemerge::Member& member : file->members) {
        if (member.problem == jsonscan::Problem::notUtf8) {
            // Written without it (or without its elements that are no UTF-8) at the next save.
            const auto it = mended.find(member.writtenKey);
            if (it == mended.end() || member.key != member.writtenKey) continue;
            raw_.insert(member.key, it->second.text);
            stored_.insert(member.key, defaultsformat::fromJson(it->second.value));
            continue;
        }
        raw_.insert(member.key, member.text);
        if (storemerge::isUnreadableWhole(member)) {
            // Kept as written under a name of its own; the key reads as its default.
            if (member.key != member.writtenKey) setAside_.append({member.writtenKey, member.key});
            continue;
        }
        const QVariant v = member.problem == jsonscan::Problem::none
                               ? defaultsformat::fromJson(jsontext::parse(member.text).value_or(QJsonValue()))
                               : tolerantValue(member.key, member.text, &unreadInPlace_);
        if (v.isValid()) stored_.insert(member.key, v);
    }
    // The file gets the values set aside under their own names, and loses the bytes that are no
    // UTF-8, at the next save; until then it is as it was.
    if (!setAside_.isEmpty() || anyNotUtf8) ++changes_;
    for (const auto& [key, aside] : setAside_)
        qWarning("Settings: %s in %s could not be read; kept as %s", qUtf8Printable(key),
                 qUtf8Printable(path_), qUtf8Printable(aside));
}

void Defaults::watchFile() {
    // Only where there is an event loop to tell: a store on another thread, or before the
    // application, is merged at its saves alone.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || !refused_.isEmpty()) return;
    fileChangedTimer_.setSingleShot(true);
    fileChangedTimer_.setInterval(50);
    connect(&fileChangedTimer_, &QTimer::timeout, this, [this] { fileChanged(); });
    // Owned by the application, so that it goes with the event loop it needs, before this store
    // (which lives to the end of the process) does.
    auto* watcher = new QFileSystemWatcher(app);
    watcher_ = watcher;
    const QString folder = QFileInfo(path_).absolutePath();
    // Editors and this program replace the file by renaming a new one over it, which ends a watch
    // of the file: the folder's changes bring it back.
    const auto rewatch = [this, watcher, folder] {
        if (!watcher->directories().contains(folder) && QFileInfo(folder).isDir()) watcher->addPath(folder);
        if (!watcher->files().contains(path_) && QFileInfo(path_).isFile()) watcher->addPath(path_);
    };
    rewatch();
    const auto changed = [this, rewatch] {
        rewatch();
        fileChangedTimer_.start();
    };
    connect(watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, changed);
}

void Defaults::fileChanged() {
    // A file that cannot be read now (half written by an editor, replaced by something else) is
    // left for the next change or save: nothing is taken from it.
    const std::optional<QByteArray> bytes = regularfile::read(path_, nullptr, kMaxFileBytes);
    const std::optional<QMap<QString, QByteArray>> now =
        bytes ? StoreFile::membersOf(*bytes) : std::optional<QMap<QString, QByteArray>>();
    if (!now) return;
    const QMap<QString, QByteArray> base = file_->base();
    QMap<QString, std::pair<std::optional<QByteArray>, std::optional<QByteArray>>> outside;
    QSet<QString> keys(base.keyBegin(), base.keyEnd());
    for (auto it = now->keyBegin(); it != now->keyEnd(); ++it) keys.insert(*it);
    for (const QString& key : keys) {
        if (file_->rule(key)) continue;
        const auto b = base.constFind(key);
        const auto t = now->constFind(key);
        const std::optional<QByteArray> before = b == base.constEnd() ? std::nullopt : std::optional(*b);
        const std::optional<QByteArray> file = t == now->constEnd() ? std::nullopt : std::optional(*t);
        if (before != file) outside.insert(key, {before, file});
    }
    takeIn(outside);
    // Values the file now holds that cannot be read go under their own names at the next save.
    if (const std::optional<storemerge::File> file = storemerge::read(*bytes)) {
        bool renamed = false;
        for (const storemerge::Member& member : file->members) {
            if (member.key == member.writtenKey) continue;
            renamed = true;
            {
                QMutexLocker lock(&mutex_);
                setAside_.append({member.writtenKey, member.key});
            }
            emit valueSetAside(member.writtenKey, member.key);
        }
        if (renamed) {
            {
                QMutexLocker lock(&mutex_);
                ++changes_;
            }
            scheduleWrite();
        }
    }
}

void Defaults::takeText(const QString& key, const std::optional<QByteArray>& text) {
    stored_.remove(key);
    raw_.remove(key);
    if (!text) return;
    raw_.insert(key, *text);
    const std::optional<storemerge::File> one = storemerge::read("{\"v\":" + *text + "}");
    if (!one || one->members.size() != 1 || storemerge::isUnreadableWhole(one->members.front())) return;
    const storemerge::Member& member = one->members.front();
    QStringList unread;
    const QVariant v = member.problem == jsonscan::Problem::none
                           ? defaultsformat::fromJson(jsontext::parse(*text).value_or(QJsonValue()))
                           : tolerantValue(key, *text, &unread);
    if (v.isValid()) stored_.insert(key, v);
}

void Defaults::takeIn(
    const QMap<QString, std::pair<std::optional<QByteArray>, std::optional<QByteArray>>>& outside) {
    QStringList taken;
    {
        QMutexLocker lock(&mutex_);
        for (auto it = outside.begin(); it != outside.end(); ++it) {
            const auto& [before, file] = *it;
            // Changed here since: the next save merges the two.
            if (textOf(it.key()) != before) continue;
            takeText(it.key(), file);
            file_->setBase(it.key(), file);
            taken << it.key();
        }
    }
    for (const QString& key : taken) emit valueChanged(key);
}

void Defaults::registerDefaults(const QVariantMap& values) {
    QMutexLocker lock(&mutex_);
    for (auto it = values.begin(); it != values.end(); ++it) registered_.insert(it.key(), it.value());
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
        const QMap<QString, QByteArray> file = file_->base();
        aside = storemerge::asideName(key, [&](const QString& name) {
            return stored_.contains(name) || raw_.contains(name) || file.contains(name);
        });
        raw_.insert(aside, *text);
        if (stored_.contains(key)) stored_.insert(aside, stored_.take(key));
        raw_.remove(key);
        setAside_.append({key, aside});
        ++changes_;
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
        ++changes_;
    }
    scheduleWrite();
    emit valueChanged(key);
}

void Defaults::removeObject(const QString& key) {
    {
        QMutexLocker lock(&mutex_);
        const bool had = stored_.remove(key) + raw_.remove(key) > 0;
        if (!had) return;
        ++changes_;
    }
    scheduleWrite();
    emit valueChanged(key);
}

void Defaults::scheduleWrite() {
    // The timer belongs to the store's thread; a write from elsewhere is posted there.
    QMetaObject::invokeMethod(&writeTimer_, qOverload<>(&QTimer::start), Qt::AutoConnection);
}

std::optional<quint64> Defaults::submitChanges() {
    QMutexLocker submitting(&submitting_);
    QMap<QString, QByteArray> members;
    quint64 version = 0;
    {
        QMutexLocker lock(&mutex_);
        if (changes_ == savedChanges_) return std::nullopt;
        if (changes_ == submittedChanges_ && handledTicket_ < submittedTicket_) return submittedTicket_;
        for (const QString& key : stored_.keys() + raw_.keys())
            if (const std::optional<QByteArray> text = textOf(key)) members.insert(key, *text);
        version = changes_;
    }
    const quint64 ticket = writer_->submit(defaultsformat::document(members), version);
    QMutexLocker lock(&mutex_);
    submittedChanges_ = version;
    submittedTicket_ = ticket;
    return ticket;
}

void Defaults::setRecordRule(const QString& key, const storemerge::RecordRule& rule) {
    file_->setRule(key, rule);
}

void Defaults::takeResult(const BackgroundWriter::Result& result) {
    QList<StoreFile::News> news;
    {
        QMutexLocker lock(&newsMutex_);
        news.swap(news_);
    }
    for (const StoreFile::News& found : news) {
        takeIn(found.outside);
        for (const auto& [key, aside] : found.setAside) emit valueSetAside(key, aside);
        if (!found.conflicts.isEmpty()) emit valuesKeptBeside(found.conflicts, found.conflictPath);
        const bool beside = !found.besideReason.isEmpty();
        if (beside && !savingBeside_) emit savedBeside(file_->besidePath(), found.besideReason);
        savingBeside_ = beside;
    }
    {
        QMutexLocker lock(&mutex_);
        // Answered already, by a synchronize() that waited for this write or a later one.
        if (result.ticket <= handledTicket_) return;
        handledTicket_ = result.ticket;
        if (result.ok) savedChanges_ = std::max(savedChanges_, result.version);
    }
    if (result.ok) {
        writeFailing_ = false;
        return;
    }
    // The changes stay pending for the next attempt; the user hears once per run of failures, not
    // at every debounced write.
    const bool first = !writeFailing_;
    writeFailing_ = true;
    if (first) emit writeFailed(result.error);
}

bool Defaults::synchronize() {
    const std::optional<quint64> ticket = submitChanges();
    if (!ticket) {
        QMutexLocker lock(&mutex_);
        return changes_ == savedChanges_;
    }
    const BackgroundWriter::Result result = writer_->wait(*ticket);
    takeResult(result);
    return result.ok;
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
