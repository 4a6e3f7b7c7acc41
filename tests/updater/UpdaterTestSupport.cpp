/*
 * Provides the shared fixtures of the updater tests: a local HTTPS release server, options that
 * point an update checker at it, release JSON, minisign keys and signatures, tar.gz archives and
 * installs on disk, and helpers that compare trees and read or write files. Certificates and
 * signing keys are made once per process by running openssl and minisign into one temporary folder
 * that lives until the process exits. The server trusts nothing itself; the checker is made to
 * trust it through the generated authority, which `checkerOptions` adds. Archive and on-disk
 * installs share `installFiles`, so their manifests list the same digests.
 */
#include "UpdaterTestSupport.h"

#include "updater/RunCheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslSocket>
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace updatertest {

namespace {

// A function-local static, so the folder is created on first use and removed only when the process
// ends, after every certificate and key file in it has been read.
QTemporaryDir& fixtureDir() {
    static QTemporaryDir dir;
    return dir;
}

// Output is merged into one channel so that a failed exit shows stderr in the assertion message;
// each tool gets up to 30 seconds.
void run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    ASSERT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAll().toStdString();
}

TestCertificates makeCertificates() {
    const QString dir = fixtureDir().path();
    const auto at = [&dir](const char* name) { return dir + u'/' + QLatin1String(name); };
    writeFile(at("server.ext"), "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    // "-nodes" leaves the keys unencrypted so QSslKey can load them without a passphrase; the
    // authority is self-signed and valid for two days.
    run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", at("ca.key"), "-out",
                    at("ca.pem"), "-days", "2", "-subj", "/CN=Dunmar test authority"});
    run("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", at("server.key"), "-out",
                    at("server.csr"), "-subj", "/CN=127.0.0.1"});
    // The server certificate is signed by the authority's key, so trusting only the authority's
    // PEM is enough for a client to accept the server.
    run("openssl", {"x509", "-req", "-in", at("server.csr"), "-CA", at("ca.pem"), "-CAkey", at("ca.key"),
                    "-CAcreateserial", "-out", at("server.pem"), "-days", "2", "-extfile", at("server.ext")});
    TestCertificates certs;
    certs.authority = QSslCertificate(readFile(at("ca.pem")));
    certs.server = QSslCertificate(readFile(at("server.pem")));
    certs.serverKey = QSslKey(readFile(at("server.key")), QSsl::Rsa);
    return certs;
}

SigningKey makeSigningKey(const QString& name) {
    const QString base = fixtureDir().path() + u'/' + name;
    // "-W" writes the secret key without a password so `sign` can run unattended, and "-f"
    // overwrites files of the same name.
    run("minisign", {"-G", "-W", "-f", "-p", base + ".pub", "-s", base + ".key"});
    return {base + ".key", readFile(base + ".pub")};
}

} // namespace

// Built on the first call and shared by every later one, so all servers and checkers of a run use
// one authority.
const TestCertificates& testCertificates() {
    static const TestCertificates certs = makeCertificates();
    return certs;
}

ReleaseServer::ReleaseServer() {
    // With no port given, the system picks a free one; `url` reads it back through serverPort().
    listen(QHostAddress::LocalHost);
}

QUrl ReleaseServer::url(const QString& path) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path));
}

void ReleaseServer::incomingConnection(qintptr socketDescriptor) {
    // Parented to the server, and deleted later on disconnect, so a socket never outlives the
    // server.
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    // The certificate and key must be set before startServerEncryption, which begins the handshake
    // with them.
    socket->setLocalCertificate(testCertificates().server);
    socket->setPrivateKey(testCertificates().serverKey);
    // Shared with the lambda so bytes from several readyRead signals gather until the blank line
    // that ends the headers arrives.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        // The request line "GET /download/a HTTP/1.1" yields "/download/a"; a line without a space
        // gives an empty path.
        const QString path = QString::fromLatin1(lines.value(0).split(' ').value(1));
        requests_.append(path);
        // Only the most recent request's headers are kept; names are lowercased, and trimmed()
        // also drops the "\r" left because lines were split on "\n" alone.
        lastHeaders_.clear();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                lastHeaders_[QString::fromLatin1(lines[i].left(colon)).toLower()] =
                    lines[i].mid(colon + 1).trimmed();
        }
        buffer->clear();
        // A path with no route answers 404 with the body "Not Found".
        const Route route = routes_.value(path, Route{404, "Not Found"});
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " Answer\r\nConnection: close\r\n";
        // A stalling route announces 1000 bytes beyond its body: a 10-byte body announces 1010, so
        // a client waits for bytes that never come.
        const qsizetype announced = route.body.size() + (route.stall ? 1000 : 0);
        if (route.announceLength) head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        socket->write(head + route.headers + "\r\n" + route.body);
        // Every other route ends the connection after one answer, matching the "Connection: close"
        // header.
        if (!route.stall) socket->disconnectFromHost();
    });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    socket->startServerEncryption();
}

UpdateCheckerOptions checkerOptions(const ReleaseServer& server, const QString& tempDir,
                                    const QString& localVersion) {
    UpdateCheckerOptions options;
    // An empty path makes the API base the bare origin, to which the checker's release path is
    // added.
    options.apiBase = server.url(QString());
    options.releasePath = QStringLiteral("/repos/KASPELL/Dunmar/releases/latest");
    // Only the server's own address is allowed, which is the host every download URL from
    // `releaseJson` carries.
    options.allowedUpdateHosts = {QStringLiteral("127.0.0.1")};
    options.localVersion = localVersion;
    options.assetSuffix = kSuffix;
    options.publicKey = signingKey().publicKey;
    // Adds the test authority to what the checker trusts, so the local server's certificate is
    // accepted.
    options.tls.extraCaCertificatesPem = {testCertificates().authority.toPem()};
    // No test here has the server fall silent (the download tests that do set their own bound): a
    // busy machine can leave the local server without a turn for seconds, which is no stall.
    options.checkTimeoutMs = 60000;
    options.assetTimeoutMs = 60000;
    options.temporaryDirectory = tempDir;
    return options;
}

QByteArray releaseJson(const ReleaseServer& server, const QString& tag, const QStringList& assetNames) {
    QJsonArray assets;
    for (const QString& name : assetNames)
        assets.append(QJsonObject{
            {"name", name},
            {"browser_download_url", server.url(QStringLiteral("/download/") + name).toString()}});
    // Carries the fields a GitHub release answer has: the tag, a name and assets with their
    // download URLs.
    return QJsonDocument(QJsonObject{{"tag_name", tag}, {"name", "Release " + tag}, {"assets", assets}})
        .toJson();
}

const SigningKey& signingKey() {
    // Made once per run; `otherSigningKey` is a second, unrelated pair whose signatures the
    // checker's public key should not verify.
    static const SigningKey key = makeSigningKey(QStringLiteral("release"));
    return key;
}

const SigningKey& otherSigningKey() {
    static const SigningKey key = makeSigningKey(QStringLiteral("other"));
    return key;
}

QByteArray sign(const QString& filePath, const SigningKey& key) {
    // "-x" names the signature file beside the signed file, replacing any earlier one.
    run("minisign", {"-S", "-s", key.secretKeyPath, "-m", filePath, "-x", filePath + ".minisig"});
    return readFile(filePath + ".minisig");
}

void writeTarGz(const QString& path, const QList<TarEntry>& entries) {
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    // The pax format can hold the sparse map and long paths that the entries may need.
    archive_write_set_format_pax_restricted(writer);
    ASSERT_EQ(archive_write_open_filename(writer, QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const TarEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, QFile::encodeName(e.path).constData());
        archive_entry_set_perm(entry, e.mode);
        switch (e.kind) {
        case TarEntry::Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            // The declared size is the full sparse size; with sparseSize 1073741824 and 4 bytes of
            // content, the data region starts at offset 1073741820 with length 4.
            archive_entry_set_size(entry, e.sparseSize ? e.sparseSize : e.content.size());
            // A hole up to the content, which ends the file: only the content is in the archive.
            if (e.sparseSize)
                archive_entry_sparse_add_entry(entry, e.sparseSize - e.content.size(), e.content.size());
            break;
        case TarEntry::Kind::directory:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case TarEntry::Kind::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, QFile::encodeName(e.linkTarget).constData());
            break;
        case TarEntry::Kind::hardlink:
            // A hard link is written as a regular-file entry naming its target, with no data of
            // its own.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, QFile::encodeName(e.linkTarget).constData());
            break;
        }
        archive_write_header(writer, entry);
        // Only regular files carry data; directories and links are headers alone.
        if (e.kind == TarEntry::Kind::file)
            archive_write_data(writer, e.content.constData(), e.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

QByteArray manifestJson(const QString& identifier, const QString& version,
                        const QMap<QString, QByteArray>& files) {
    QJsonObject manifest{{"executable", "Dunmar"}, {"version", version}};
    // An empty identifier leaves the key out, so a manifest without one can be produced.
    if (!identifier.isEmpty()) manifest["identifier"] = identifier;
    QJsonObject digests;
    // Each path maps to the lowercase hex SHA-256 of its bytes; the same bytes must be written
    // into the install for the digests to match.
    for (auto it = files.begin(); it != files.end(); ++it)
        digests.insert(
            it.key(), QString::fromLatin1(QCryptographicHash::hash(*it, QCryptographicHash::Sha256).toHex()));
    manifest["files"] = digests;
    return QJsonDocument(manifest).toJson();
}

namespace {

// The files of a test install besides its manifest.
QMap<QString, QByteArray> installFiles(const QString& version, const QByteArray& script) {
    // These must stay equal to the files `installEntries` and `makeInstall` write, or the manifest
    // digests stop matching the tree.
    return {{"Dunmar", script}, {"themes/prompt.sh", "echo " + version.toUtf8() + "\n"}};
}
} // namespace

QByteArray answeringRunCheck(const QByteArray& script, const QString& version) {
    // Only scripts that start with "#!" get the answer; anything else is returned as given.
    if (!script.startsWith("#!")) return script;
    // With no newline, indexOf gives -1, so lineEnd is 0 and the answer goes before the whole
    // script.
    const qsizetype lineEnd = script.indexOf('\n') + 1;
    // Newlines in the answer become the two characters "\n" so the printf argument stays on one
    // line; printf turns them back into newlines.
    const QByteArray answer = "[ \"$1\" = " + QByteArray(kCheckRunsFlag) + " ] && { printf '" +
                              runCheckAnswer(version).replace("\n", "\\n") + "'; exit 0; }\n";
    return script.left(lineEnd) + answer + script.mid(lineEnd);
}

QList<TarEntry> installEntries(const QString& folder, const QString& identifier, const QString& version,
                               const QByteArray& given, bool answersCheck) {
    // The manifest is computed from the same script that goes into the archive, so its digest for
    // "Dunmar" matches.
    const QByteArray script = answersCheck ? answeringRunCheck(given, version) : given;
    // Each folder comes before the entries inside it.
    return {
        {TarEntry::Kind::directory, folder, {}, 0755, {}},
        {TarEntry::Kind::file,
         folder + "/bundle.json",
         manifestJson(identifier, version, installFiles(version, script)),
         0644,
         {}},
        {TarEntry::Kind::file, folder + "/Dunmar", script, 0755, {}},
        {TarEntry::Kind::directory, folder + "/themes", {}, 0755, {}},
        {TarEntry::Kind::file, folder + "/themes/prompt.sh", "echo " + version.toUtf8() + "\n", 0644, {}},
    };
}

void makeInstall(const QString& root, const QString& identifier, const QString& version,
                 const QByteArray& script) {
    // mkpath creates `root` and its "themes" folder together; unlike `installEntries`, the script
    // is written as given, without the answer.
    QDir().mkpath(root + "/themes");
    writeFile(root + "/bundle.json", manifestJson(identifier, version, installFiles(version, script)));
    writeFile(root + "/Dunmar", script);
    // Gives the script mode 0755 so it can be executed.
    QFile::setPermissions(root + "/Dunmar", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                QFile::ExeOther);
    writeFile(root + "/themes/prompt.sh", "echo " + version.toUtf8() + "\n");
}

RunningInstall runningInstall(const QString& root, const QString& identifier) {
    // The executable is always "<root>/Dunmar".
    return {root, root + "/Dunmar", identifier};
}

QMap<QString, QByteArray> snapshot(const QString& root) {
    QMap<QString, QByteArray> result;
    // Without FollowSymlinks the iterator does not descend through links, and links are recorded
    // before the dir test so a link to a folder stays a link.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = QDir(root).relativeFilePath(info.filePath());
        // The owner, group and other bits; the "user" bits say what this process may do, which a
        // read-only mount changes without touching the tree.
        const QByteArray mode = QByteArray::number(static_cast<int>(info.permissions()) & 0x7077, 16);
        if (info.isSymLink())
            result[name] = "link " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            result[name] = "dir " + mode;
        else
            result[name] = "file " + mode + " " + readFile(info.filePath());
    }
    return result;
}

QStringList entriesStartingWith(const QString& folder, const QString& prefix) {
    return QDir(folder).entryList({prefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

ProcessIdentity endedProcess() {
    QProcess process;
    // A long sleep keeps the process alive while its identity is read; it is then killed and
    // reaped, so the identity belongs to a process that no longer exists.
    process.start("sleep", {"600"});
    EXPECT_TRUE(process.waitForStarted(10000));
    // If the identity cannot be read, a default-constructed one is returned.
    const ProcessIdentity identity = processIdentity(pid_t(process.processId())).value_or(ProcessIdentity{});
    process.kill();
    process.waitForFinished(10000);
    return identity;
}

QByteArray sha256Hex(const QString& path) {
    QFile file(path);
    // If opening fails, readAll gives nothing and the result is the digest of empty input.
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    // Truncate replaces any earlier content of the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

} // namespace updatertest
