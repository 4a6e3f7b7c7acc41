#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <vector>

namespace gittest {

// A home folder of the test's own (identity, configuration), set as HOME and XDG_CONFIG_HOME of
// this process, and so of every git the program starts; plus a scratch folder for repositories.
class Sandbox {
public:
    Sandbox();
    QString path(const QString& name) const { return root_.filePath(name); }
    QString home() const { return root_.filePath(QStringLiteral("home")); }

private:
    QTemporaryDir root_;
};

// Runs git in `dir` for the test's own setup; fails the test when git does.
QString git(const QString& dir, const QStringList& args);
// Same, without failing: the exit code.
int gitStatus(const QString& dir, const QStringList& args);

// A work tree with one commit ("first") on "main", optionally cloned from a new bare repository.
QString makeRepo(const Sandbox& box, const QString& name);
// A bare repository and a clone of it with one pushed commit; returns the clone.
QString makeClonedRepo(const Sandbox& box, const QString& name, QString* bare = nullptr);
// Points `repo`'s origin at a repository on `server` (a local HTTP server, often one that never
// answers).
void pointOriginAt(const QString& repo, const QUrl& server);
// Another clone of `bare`, as a second person's; returns it.
QString cloneOf(const Sandbox& box, const QString& bare, const QString& name);
// Commits a file in `repo` and pushes it to its origin.
void pushFile(const QString& repo, const QString& name, const QByteArray& content, const QString& message);

void writeFile(const QString& path, const QByteArray& content);

// Files whose names hold bytes that are not UTF-8, which Qt can neither name nor so remove: made
// from their bytes, and removed by them when this goes.
class ByteNamedFiles {
public:
    ByteNamedFiles() = default;
    ByteNamedFiles(const ByteNamedFiles&) = delete;
    ByteNamedFiles& operator=(const ByteNamedFiles&) = delete;
    ~ByteNamedFiles();
    void write(const QByteArray& path, const QByteArray& content);

private:
    std::vector<QByteArray> paths_;
};
QByteArray readFile(const QString& path);
// Writes, stages and commits a file.
void commitFile(const QString& repo, const QString& name, const QByteArray& content, const QString& message);

// For its life the panel's repository reader is a program that never answers (sleep), started the
// way the reader is; the readers kept before are ended.
class HangingReader {
public:
    HangingReader();
    ~HangingReader();
    HangingReader(const HangingReader&) = delete;
    HangingReader& operator=(const HangingReader&) = delete;
};

// Waits for `condition`, processing events, for at most `timeoutMs`.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace gittest
