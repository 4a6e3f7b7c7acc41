#include "platform/StoreFile.h"

#include "platform/AtomicFile.h"
#include "platform/JsonText.h"
#include "platform/PrivateFolder.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr int kRereads = 3;

// Held while one writer reads the file and writes it back. Another instance's writer takes turns
// on the same folder; a lock that cannot be had within a few seconds (a folder on a file system
// without locks, a writer stuck) is done without rather than holding the save for good.
class FolderLock {
public:
    explicit FolderLock(const QString& folder) {
        fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        for (int tries = 0; tries < 300; ++tries) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
            if (errno != EWOULDBLOCK && errno != EINTR) break;
            QThread::msleep(10);
        }
        ::close(fd_);
        fd_ = -1;
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_); // closing lets the lock go
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

QString stampedBeside(const QString& path, const char* kind) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QLatin1Char('.') + QLatin1String(kind) + QLatin1Char('-') + stamp;
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

QByteArray objectOf(const QMap<QString, QByteArray>& members) {
    QList<QByteArray> items;
    for (auto it = members.begin(); it != members.end(); ++it)
        items << "    " + jsontext::quote(it.key()) + ": " + *it;
    if (items.isEmpty()) return "{\n}\n";
    return "{\n" + items.join(",\n") + "\n}\n";
}

} // namespace

StoreFile::StoreFile(QString path, qint64 maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}

void StoreFile::setRule(const QString& key, const storemerge::RecordRule& rule) {
    QMutexLocker lock(&mutex_);
    rules_.insert(key, rule);
}

std::optional<storemerge::RecordRule> StoreFile::rule(const QString& key) const {
    QMutexLocker lock(&mutex_);
    const auto it = rules_.constFind(key);
    if (it == rules_.constEnd()) return std::nullopt;
    return *it;
}

void StoreFile::setBase(const QMap<QString, QByteArray>& members) {
    QMutexLocker lock(&mutex_);
    base_ = members;
}

std::optional<QByteArray> StoreFile::base(const QString& key) const {
    QMutexLocker lock(&mutex_);
    const auto it = base_.constFind(key);
    if (it == base_.constEnd()) return std::nullopt;
    return *it;
}

QMap<QString, QByteArray> StoreFile::base() const {
    QMutexLocker lock(&mutex_);
    return base_;
}

void StoreFile::setBase(const QString& key, const std::optional<QByteArray>& text) {
    QMutexLocker lock(&mutex_);
    if (text)
        base_.insert(key, *text);
    else
        base_.remove(key);
}

void StoreFile::refuse(const QString& reason) {
    QMutexLocker lock(&mutex_);
    refused_ = reason;
    if (besidePath_.isEmpty()) besidePath_ = stampedBeside(path_, "new");
}

QString StoreFile::refusedReason() const {
    QMutexLocker lock(&mutex_);
    return refused_;
}

std::optional<QMap<QString, QByteArray>> StoreFile::membersOf(QByteArrayView bytes) {
    const std::optional<storemerge::File> file = storemerge::read(bytes);
    if (!file) return std::nullopt;
    QMap<QString, QByteArray> members;
    for (const storemerge::Member& member : file->members) members.insert(member.key, member.text);
    return members;
}

bool StoreFile::saveBeside(const QMap<QString, QByteArray>& ours, const QString& reason, News* news,
                           QString* error) {
    QString beside;
    {
        QMutexLocker lock(&mutex_);
        if (besidePath_.isEmpty()) besidePath_ = stampedBeside(path_, "new");
        beside = besidePath_;
    }
    news->besideReason = reason;
    return atomicfile::write(beside, objectOf(ours), error, kPrivate);
}

void StoreFile::keepLost(const QList<storemerge::Conflict>& conflicts, News* news) {
    if (conflicts.isEmpty()) return;
    QMap<QString, QByteArray> members;
    QString path;
    {
        QMutexLocker lock(&mutex_);
        if (conflictPath_.isEmpty()) conflictPath_ = stampedBeside(path_, "conflict");
        path = conflictPath_;
        for (const storemerge::Conflict& conflict : conflicts) {
            QList<QByteArray>& kept = lost_[conflict.key];
            kept.append(conflict.theirs);
            // A member that loses again and again in one run (two instances both changing it)
            // keeps its latest outside values.
            while (kept.size() > kKeptPerMember) kept.removeFirst();
            if (!news->conflicts.contains(conflict.key)) news->conflicts << conflict.key;
        }
        for (auto it = lost_.begin(); it != lost_.end(); ++it)
            members.insert(it.key(), "[\n        " + it->join(",\n        ") + "\n    ]");
    }
    news->conflictPath = path;
    QString error;
    if (!atomicfile::write(path, objectOf(members), &error, kPrivate))
        qWarning("Settings: the values changed outside could not be kept in %s: %s", qUtf8Printable(path),
                 qUtf8Printable(error));
}

bool StoreFile::save(const QMap<QString, QByteArray>& ours, News* news, QString* error) {
    const QString folder = QFileInfo(path_).absolutePath();
    // The store holds connection profiles, folders and commands: the user's eyes only.
    privatefolder::ensure(folder);
    if (const QString refused = refusedReason(); !refused.isEmpty())
        return saveBeside(ours, refused, news, error);

    const FolderLock lock(folder);
    QMap<QString, QByteArray> base;
    QMap<QString, storemerge::RecordRule> rules;
    {
        QMutexLocker locked(&mutex_);
        base = base_;
        rules = rules_;
    }
    QList<storemerge::Change> changes;
    QSet<QString> keys(base.keyBegin(), base.keyEnd());
    for (auto it = ours.keyBegin(); it != ours.keyEnd(); ++it) keys.insert(*it);
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();
    for (const QString& key : sorted) {
        const auto o = ours.constFind(key);
        const auto b = base.constFind(key);
        const std::optional<QByteArray> own = o == ours.constEnd() ? std::nullopt : std::optional(*o);
        const std::optional<QByteArray> before = b == base.constEnd() ? std::nullopt : std::optional(*b);
        if (own == before) continue;
        const auto r = rules.constFind(key);
        changes.append({key, before, own, r == rules.constEnd() ? std::nullopt : std::optional(*r)});
    }

    // The changes are applied to the file as it is at this moment; should it change before the new
    // one takes its place, they are applied again to what it holds then.
    std::optional<storemerge::Merged> merged;
    QString besideReason;
    int unreadable = 0;
    const auto compose = [&](const atomicfile::Reading& reading) -> atomicfile::Composed {
        merged.reset();
        besideReason.clear();
        if (!reading.error.isEmpty()) {
            besideReason = reading.error;
            return {atomicfile::Composed::Step::leave, {}, {}};
        }
        const QByteArray bytes = reading.bytes.value_or(QByteArray());
        merged = storemerge::apply(bytes, changes);
        if (!merged) {
            // An editor that writes the file in place may be caught halfway: what does not read is
            // read again a moment later before it counts as a file that cannot be read.
            if (++unreadable <= kRereads) return {atomicfile::Composed::Step::again, {}, {}};
            besideReason = storemerge::unreadableReason(bytes);
            return {atomicfile::Composed::Step::leave, {}, {}};
        }
        if (merged->bytes == bytes) return {atomicfile::Composed::Step::leave, {}, {}};
        return {atomicfile::Composed::Step::write, merged->bytes, {}};
    };
    const atomicfile::Outcome outcome = atomicfile::update(path_, maxBytes_, compose, error, kPrivate);
    if (outcome != atomicfile::Outcome::written) return false;
    if (!besideReason.isEmpty()) return saveBeside(ours, besideReason, news, error);
    if (!merged) {
        if (error) *error = QStringLiteral("the file did not settle");
        return false;
    }

    keepLost(merged->conflicts, news);
    news->setAside = merged->setAside;
    QMutexLocker locked(&mutex_);
    // What the program changed is now what it last agreed with the file: its own value, which for a
    // value of records is the list it holds (the file's may hold other instances' records too).
    for (const storemerge::Change& change : changes) {
        if (change.ours)
            base_.insert(change.key, *change.ours);
        else
            base_.remove(change.key);
    }
    // Values the file changed and the program did not: the owner takes them in.
    QSet<QString> changed;
    for (const storemerge::Change& change : changes) changed.insert(change.key);
    QSet<QString> all(merged->members.keyBegin(), merged->members.keyEnd());
    for (auto it = base.keyBegin(); it != base.keyEnd(); ++it) all.insert(*it);
    for (const QString& key : all) {
        if (changed.contains(key) || rules_.contains(key)) continue;
        const auto now = merged->members.constFind(key);
        const std::optional<QByteArray> file =
            now == merged->members.constEnd() ? std::nullopt : std::optional(*now);
        const auto b = base.constFind(key);
        const std::optional<QByteArray> before = b == base.constEnd() ? std::nullopt : std::optional(*b);
        if (file != before) news->outside.insert(key, {before, file});
    }
    return true;
}
