/*
 * Helpers that build throwaway git repositories for the tests. A Sandbox points HOME and
 * XDG_CONFIG_HOME of this process at its own folder and writes the identity git commits with, so
 * it has to exist before any other helper runs git. Setup commands go through runIn, which starts
 * git in a folder and waits up to a minute. git() fails the test on a nonzero exit, while
 * gitStatus() only returns the code. makeRepo, makeClonedRepo, cloneOf and pushFile chain
 * commitFile and git() into repositories with history on main, and HangingReader swaps the kept
 * readers' start function for one that launches sleep, clearing it again when destroyed.
 */
#include "GitTestSupport.h"

#include "git/KeptReaders.h"
#include "platform/OwnFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace gittest {

// Sets the variables for the whole process, so every git started later, by tests or program, reads
// this home; defaultBranch main is what the helpers push and check out.
Sandbox::Sandbox() {
    QDir().mkpath(home());
    QDir().mkpath(home() + QStringLiteral("/.config"));
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home() + QStringLiteral("/.config")));
    writeFile(home() + QStringLiteral("/.gitconfig"),
              "[user]\n\tname = Test Person\n\temail = test@example.org\n[init]\n\tdefaultBranch = main\n");
}

namespace {
// Blocks for up to 60 s; the caller owns the returned process.
QProcess* runIn(const QString& dir, const QStringList& args) {
    auto* p = new QProcess;
    p->setWorkingDirectory(dir);
    p->start(QStringLiteral("git"), args);
    p->waitForFinished(60000);
    return p;
}
} // namespace

QString git(const QString& dir, const QStringList& args) {
    std::unique_ptr<QProcess> p(runIn(dir, args));
    // EXPECT rather than ASSERT, so setup continues and the message shows git's error output.
    EXPECT_EQ(p->exitCode(), 0) << "git " << args.join(' ').toStdString() << ": "
                                << p->readAllStandardError().toStdString();
    // trimmed() drops git's closing line feed, so callers compare bare values.
    return QString::fromUtf8(p->readAllStandardOutput()).trimmed();
}

int gitStatus(const QString& dir, const QStringList& args) {
    std::unique_ptr<QProcess> p(runIn(dir, args));
    return p->exitCode();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
}

ByteNamedFiles::~ByteNamedFiles() {
    // Removes by the raw bytes, the only form in which these names can be given.
    for (const QByteArray& path : paths_) ::unlink(path.constData());
}

void ByteNamedFiles::write(const QByteArray& path, const QByteArray& content) {
    // O_CLOEXEC keeps the descriptor from leaking into git children started meanwhile.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    // A path is recorded only after its open succeeded, so the destructor unlinks only files made
    // here.
    paths_.push_back(path);
    EXPECT_EQ(::write(fd, content.constData(), static_cast<size_t>(content.size())), content.size());
    ::close(fd);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // An unreadable file reads as an empty array, not an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void commitFile(const QString& repo, const QString& name, const QByteArray& content, const QString& message) {
    writeFile(repo + QLatin1Char('/') + name, content);
    // "--" keeps a name that starts with a dash from being taken as an option.
    git(repo, {"add", "--", name});
    git(repo, {"commit", "-q", "-m", message});
}

QString makeRepo(const Sandbox& box, const QString& name) {
    const QString dir = box.path(name);
    QDir().mkpath(dir);
    git(dir, {"init", "-q"});
    commitFile(dir, QStringLiteral("README.md"), "hello\n", QStringLiteral("first"));
    return dir;
}

void pointOriginAt(const QString& repo, const QUrl& server) {
    git(repo, {"remote", "set-url", "origin", server.toString() + "/r.git"});
}

QString makeClonedRepo(const Sandbox& box, const QString& name, QString* bare) {
    const QString origin = box.path(name + QStringLiteral(".git"));
    // The bare repository is made from the sandbox root, where the relative path resolves inside
    // the sandbox.
    git(box.path(QString()), {"init", "-q", "--bare", origin});
    const QString seed = makeRepo(box, name + QStringLiteral("-seed"));
    // The seed's one commit pushed to main gives the clone its history.
    git(seed, {"push", "-q", origin, "main"});
    if (bare) *bare = origin;
    return cloneOf(box, origin, name);
}

QString cloneOf(const Sandbox& box, const QString& bare, const QString& name) {
    const QString clone = box.path(name);
    git(box.path(QString()), {"clone", "-q", bare, clone});
    return clone;
}

void pushFile(const QString& repo, const QString& name, const QByteArray& content, const QString& message) {
    commitFile(repo, name, content, message);
    git(repo, {"push", "-q", "origin", "main"});
}

HangingReader::HangingReader() {
    keptreaders::startForTests([](QString& error) -> std::unique_ptr<ReaderProcess> {
        QFile sleep(QStringLiteral("/usr/bin/sleep"));
        if (!sleep.open(QIODevice::ReadOnly)) return nullptr;
        // The digest is taken from sleep's bytes as they are now, so sealOwnFile's check matches
        // the file it opens.
        const std::string digest =
            QCryptographicHash::hash(sleep.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
        const ModuleDigest digests[] = {{"sleep", digest}};
        SealedOpening sealed = sealOwnFile(std::string("/usr/bin"), "sleep", digests);
        if (!sealed.file) return nullptr;
        // Sleeping 60 s outlasts the tests' waits, so the reader stays silent for the test.
        return ReaderProcess::start(*sealed.file, {QByteArrayLiteral("60")}, {}, error);
    });
}

HangingReader::~HangingReader() {
    keptreaders::startForTests(nullptr);
}

} // namespace gittest
