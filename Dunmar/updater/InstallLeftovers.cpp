#include "updater/InstallLeftovers.h"

#include "localisation/Loc.h"
#include "updater/InstallLock.h"
#include "updater/InstallManifest.h"
#include "updater/InstallSteps.h"
#include "updater/Installer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A start waits this long for a swap or a rollback under way; then it leaves the leftovers for the
// next start rather than hold the window back.
constexpr int kStartLockPatienceMs = 2000;

bool isLeftoverName(const QString& name) {
    for (const QString& prefix : {kExtractPrefix, kBackupPrefix, kDiscardPrefix, kRollbackPrefix})
        if (name.startsWith(prefix)) return true;
    return false;
}

bool ownedBySelf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::geteuid();
}

bool mayHoldInstall(const QString& name) {
    return name.startsWith(kBackupPrefix) || name.startsWith(kRollbackPrefix);
}

} // namespace

LocText LeftoverReport::notice() const {
    if (!anything()) return {};
    const LeftoverReport report = *this;
    return [report] {
        std::string text;
        const auto add = [&text](const std::string& line) { text += (text.empty() ? "" : "; ") + line; };
        if (report.restoredVersion)
            add(Loc::updLeftoverRestored(report.fault.toStdString(), report.restoredVersion->toStdString()));
        if (report.brokenWithoutBackup) add(Loc::updLeftoverBroken(report.fault.toStdString()));
        if (!report.removed.isEmpty())
            add(Loc::updLeftoversRemoved(report.removed.join(QStringLiteral(", ")).toStdString()));
        if (!report.kept.isEmpty())
            add(Loc::updLeftoversKept(report.kept.join(QStringLiteral(", ")).toStdString()));
        return text;
    };
}

LeftoverReport resolveInstallLeftovers(const QString& installRoot, const std::optional<QString>& handedOver) {
    LeftoverReport report;
    const QString root = QDir::cleanPath(QFileInfo(installRoot).absoluteFilePath());
    const QFileInfo rootInfo(root);
    // A backup started by hand is not the install; its leftovers are the install's to resolve.
    if (isLeftoverName(rootInfo.fileName())) return report;
    const QString parent = rootInfo.absolutePath();
    const QString kept = handedOver ? QDir::cleanPath(QFileInfo(*handedOver).absoluteFilePath()) : QString();

    const auto leftovers = [&] {
        QStringList names;
        for (const QString& name : QDir(parent).entryList(
                 QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            if (isLeftoverName(name) && parent + u'/' + name != kept) names << name;
        return names;
    };
    if (leftovers().isEmpty()) return report;

    const InstallLock lock(root, kStartLockPatienceMs);
    if (lock.busy()) return report;
    QStringList names = leftovers();
    if (names.isEmpty()) return report;

    if (const std::optional<QString> fault = installFault(root)) {
        report.fault = *fault;
        // The newest whole backup of this program takes the install's place.
        QStringList whole;
        for (const QString& name : names) {
            const QString path = parent + u'/' + name;
            const std::optional<InstallManifest> manifest = readInstallManifest(path);
            // Only a backup of this user's own: one somebody else put beside a shared install is
            // never started in its place.
            if (mayHoldInstall(name) && ownedBySelf(path) && !installFault(path) && manifest &&
                (manifest->identifier == kAppIdentifier || manifest->identifier == kLegacyAppIdentifier))
                whole << name;
        }
        std::sort(whole.begin(), whole.end(), [&parent](const QString& a, const QString& b) {
            return QFileInfo(parent + u'/' + a).lastModified() > QFileInfo(parent + u'/' + b).lastModified();
        });
        bool restored = false;
        if (!whole.isEmpty()) {
            const QString backup = parent + u'/' + whole.first();
            const QString version = readInstallManifest(backup)->version;
            if (!QFileInfo(root).exists() && !rootInfo.isSymLink()) {
                restored = installsteps::rename(backup, root);
                if (restored) names.removeAll(whole.first());
            } else if (installsteps::exchange(backup, root) == installsteps::Exchange::done) {
                restored = true;
                // The broken install now lies under the backup's name: it goes, but is not named as
                // a leftover, since the backup itself now is the install.
                names.removeAll(whole.first());
                if (!installsteps::discard(backup)) report.kept << whole.first();
            }
            if (restored) report.restoredVersion = version;
        }
        report.brokenWithoutBackup = !restored;
        // Without a whole install to fall back on, nothing that may hold one is removed.
        if (!restored) names.erase(std::remove_if(names.begin(), names.end(), mayHoldInstall), names.end());
    }
    for (const QString& name : names) {
        if (installsteps::discard(parent + u'/' + name))
            report.removed << name;
        else
            report.kept << name;
    }
    return report;
}
