/*
 * Parses an install's JSON manifest and judges folders by it. Checking wholeness rereads the
 * manifest, then demands the executable and each listed file as regular, non-link files, hashing
 * each with SHA-256 against its digest. Finding an install goes either up from a running
 * executable, which its folder's manifest must name, or down a folder tree level by level until a
 * manifest appears.
 */
#include "updater/InstallManifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <unistd.h>

namespace {

bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && name != QStringLiteral(".") &&
           name != QStringLiteral("..");
}

} // namespace

std::optional<InstallManifest> readInstallManifest(const QString& folder) {
    QFile file(folder + u'/' + kManifestName);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Only the first 64 KiB is parsed; a longer manifest is cut short, fails as JSON and gives
    // none.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(64 * 1024));
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();
    InstallManifest manifest;
    manifest.identifier = object.value(QStringLiteral("identifier")).toString();
    const QString executable = object.value(QStringLiteral("executable")).toString();
    manifest.executable = isPlainFileName(executable) ? executable : kDefaultExecutableName;
    manifest.version = object.value(QStringLiteral("version")).toString();
    const QJsonObject files = object.value(QStringLiteral("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it)
        manifest.files.insert(it.key(), it.value().toString().toLower().toLatin1());
    return manifest;
}

std::optional<QString> installFault(const QString& folder) {
    const QFileInfo info(folder);
    // A symlinked folder counts as no folder, so a link cannot pass for an install.
    if (!info.isDir() || info.isSymLink()) return QStringLiteral("no folder");
    const std::optional<InstallManifest> manifest = readInstallManifest(folder);
    // An empty identifier fails here, though reading the manifest accepts it.
    if (!manifest || manifest->identifier.isEmpty()) return kManifestName + QStringLiteral(" does not read");
    const QFileInfo executable(folder + u'/' + manifest->executable);
    if (!executable.isFile() || executable.isSymLink() || !executable.isExecutable())
        return manifest->executable + QStringLiteral(" is missing");
    for (auto it = manifest->files.begin(); it != manifest->files.end(); ++it) {
        // A listed path is a path inside the install, never one that leaves it.
        const QString& path = it.key();
        // For example "a/../../x" splits into a, .., .., x and is refused, while "a..b" is a plain
        // name and passes.
        if (path.isEmpty() || path.startsWith(u'/') || path.split(u'/').contains(QStringLiteral("..")))
            return path + QStringLiteral(" is no path inside the install");
        const QString file = folder + u'/' + path;
        const QFileInfo listed(file);
        if (!listed.isFile() || listed.isSymLink()) return path + QStringLiteral(" is missing");
        QFile content(file);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // A file that cannot be opened or read counts as damaged, like a digest mismatch.
        if (!content.open(QIODevice::ReadOnly) || !hash.addData(&content) || hash.result().toHex() != *it)
            return path + QStringLiteral(" is damaged");
    }
    return std::nullopt;
}

std::optional<RunningInstall> runningInstallOf(const QString& executablePath) {
    const QFileInfo exe(executablePath);
    if (!exe.isAbsolute()) return std::nullopt;
    const QString root = exe.absolutePath();
    const std::optional<InstallManifest> manifest = readInstallManifest(root);
    if (!manifest || manifest->identifier.isEmpty() || manifest->executable != exe.fileName())
        return std::nullopt;
    // The folder must also be writable by this process.
    if (::access(QFile::encodeName(root).constData(), W_OK) != 0) return std::nullopt;
    return RunningInstall{root, exe.absoluteFilePath(), manifest->identifier};
}

std::optional<QString> findInstallFolder(const QString& folder) {
    if (QFileInfo::exists(folder + u'/' + kManifestName)) return folder;
    // Breadth inside one folder does not matter; what matters is that an install is found before
    // anything inside it, which walking level by level guarantees.
    QStringList level{folder};
    while (!level.isEmpty()) {
        QStringList next;
        for (const QString& dir : level) {
            // NoSymLinks keeps the search from following links out of the tree or round in a loop.
            const QFileInfoList children =
                QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
            for (const QFileInfo& child : children) {
                // The shallowest hit in name order wins: with a/b/bundle.json and c/bundle.json, c
                // is returned at depth one before b is reached.
                if (QFileInfo::exists(child.absoluteFilePath() + u'/' + kManifestName))
                    return child.absoluteFilePath();
                next.append(child.absoluteFilePath());
            }
        }
        level = next;
    }
    return std::nullopt;
}
