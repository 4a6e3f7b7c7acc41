#pragma once

#include "support/FakeUpdaterHost.h"
#include "updater/GitHubRelease.h"
#include "updater/InstallManifest.h"
#include "updater/ProcessIdentity.h"
#include "updater/UpdateChecker.h"
#include "updater/UpdaterHost.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <functional>

namespace updatertest {

// A certificate authority of the test run and a server certificate for 127.0.0.1 signed by it,
// made once per process with openssl.
struct TestCertificates {
    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;
};
const TestCertificates& testCertificates();

// An HTTPS server on 127.0.0.1 that answers fixed routes, one request per connection.
class ReleaseServer : public QTcpServer {
public:
    struct Route {
        Route(int status = 200, QByteArray body = {}, bool announceLength = true, QByteArray headers = {},
              bool stall = false)
            : status(status), body(std::move(body)), announceLength(announceLength),
              headers(std::move(headers)), stall(stall) {}
        int status;
        QByteArray body;
        bool announceLength;
        QByteArray headers; // further header lines, each ending in "\r\n" ("Location: ...")
        bool stall;         // announces more than the body and then sends nothing, connection open
    };
    ReleaseServer();
    QUrl url(const QString& path) const;
    void setRoute(const QString& path, Route route) { routes_[path] = std::move(route); }
    QStringList requests() const { return requests_; }
    QMap<QString, QByteArray> lastHeaders() const { return lastHeaders_; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    QMap<QString, Route> routes_;
    QStringList requests_;
    QMap<QString, QByteArray> lastHeaders_;
};

// Options that point a checker at `server` and trust its authority, with `tempDir` for archives.
UpdateCheckerOptions checkerOptions(const ReleaseServer& server, const QString& tempDir,
                                    const QString& localVersion = QStringLiteral("1.0.0"));

// The answer of the service for a release `tag` whose assets are named in `assetNames`, each served
// by `server` under "/download/<name>".
QByteArray releaseJson(const ReleaseServer& server, const QString& tag, const QStringList& assetNames);
inline const QString kAsset = QStringLiteral("dunmar-linux-test.tar.gz");
inline const QString kSuffix = QStringLiteral("-linux-test.tar.gz");

// A minisign key pair made for the test run; `sign` writes the file's signature and returns it.
struct SigningKey {
    QString secretKeyPath;
    QByteArray publicKey; // the .pub file's text
};
const SigningKey& signingKey();
const SigningKey& otherSigningKey();
QByteArray sign(const QString& filePath, const SigningKey& key = signingKey());

// One entry of a test archive.
struct TarEntry {
    enum class Kind { file, directory, symlink, hardlink } kind = Kind::file;
    QString path;
    QByteArray content; // a file's bytes
    int mode = 0644;
    QString linkTarget;    // a link's target
    qint64 sparseSize = 0; // a file's size, when it is a hole but for its content at the end
};
void writeTarGz(const QString& path, const QList<TarEntry>& entries);

// The entries of an install named `folder` inside the archive: its manifest and an executable
// script with `script` as its body, which answers the updater's check that it runs (as the program
// does) before it does anything else, unless `answersCheck` is false.
QList<TarEntry> installEntries(const QString& folder, const QString& identifier, const QString& version,
                               const QByteArray& script, bool answersCheck = true);
// `script` with the answer to the updater's check that it runs put after its first line.
QByteArray answeringRunCheck(const QByteArray& script, const QString& version);
// A manifest naming `files` (path inside the install, content) with their digests.
QByteArray manifestJson(const QString& identifier, const QString& version,
                        const QMap<QString, QByteArray>& files);
// An install on disk at `root` (created), in the same shape.
void makeInstall(const QString& root, const QString& identifier, const QString& version,
                 const QByteArray& script = "#!/bin/sh\nexit 0\n");
RunningInstall runningInstall(const QString& root, const QString& identifier = kAppIdentifier);

// Every file, folder and link below `root` with its kind, mode and bytes: two equal snapshots mean
// a byte-identical tree.
QMap<QString, QByteArray> snapshot(const QString& root);
// Names in `folder` that start with `prefix`.
QStringList entriesStartingWith(const QString& folder, const QString& prefix);

// The identity a process had, once it has ended.
ProcessIdentity endedProcess();

QByteArray sha256Hex(const QString& path);
void writeFile(const QString& path, const QByteArray& content);
QByteArray readFile(const QString& path);

using RecordingHost = testsupport::FakeUpdaterHost;

} // namespace updatertest
