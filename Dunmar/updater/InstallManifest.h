#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

// A self-contained install: a folder the user can write, holding the executable, its resources and
// "bundle.json" ({"identifier": ..., "executable": ..., "version": ..., "files": {path: SHA-256}}).
// Only such an install updates itself; a copy from a distribution package or a build folder is the
// package manager's. "files" lists every other file of the install with its digest, so that an
// install cut short (a copy, a removal or a power loss part way) is told from a whole one.
inline const QString kManifestName = QStringLiteral("bundle.json");
inline const QString kAppIdentifier = QStringLiteral("com.k9rt.dunmar");
inline const QString kLegacyAppIdentifier = QStringLiteral("com.k9rt.dunmar-legacy");
inline const QString kDefaultExecutableName = QStringLiteral("Dunmar");

struct InstallManifest {
    QString identifier; // empty when the manifest names none
    QString executable; // the executable's file name inside the install
    QString version;
    // Every file of the install but the manifest, by its path inside the install, with its SHA-256
    // (lower-case hexadecimal). Empty for an install made before the list was kept.
    QMap<QString, QByteArray> files;
};

// The manifest in `folder`, or none when it is missing or not a JSON object. An executable that
// is absent or not a plain file name ("../x", "a/b") gives the default name.
std::optional<InstallManifest> readInstallManifest(const QString& folder);

// Whether `folder` is a whole install: its manifest reads and names an identifier, its executable
// is there, and every file the manifest lists is there with its digest. None when it is whole, else
// what is wrong, in a few words ("themes/prompt.sh is missing").
std::optional<QString> installFault(const QString& folder);

// The running program's install.
struct RunningInstall {
    QString root;           // absolute, without a trailing slash
    QString executablePath; // absolute path of the running executable, taken at launch
    QString identifier;
};

// The install `executablePath` runs from: its folder holds a manifest with an identifier that
// names this executable, and the user may write the folder. None otherwise.
std::optional<RunningInstall> runningInstallOf(const QString& executablePath);

// The first install folder below `folder` (depth first, a folder before its contents, so the
// outermost one wins), or none.
std::optional<QString> findInstallFolder(const QString& folder);
