#include "updater/InstallLeftovers.h"

#include "localisation/Loc.h"
#include "platform/PendingFile.h"
#include "updater/HandOverRecord.h"
#include "updater/InstallLock.h"
#include "updater/InstallManifest.h"
#include "updater/InstallSteps.h"
#include "updater/Installer.h"
#include "updater/UnfinishedHandOver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A start waits this long for a swap or a rollback under way; then it leaves the leftovers for the
// next start rather than hold the window back.
constexpr int kStartLockPatienceMs = 2000;

bool ownedBySelf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::geteuid();
}

bool mayHoldInstall(SiblingKind kind) {
    return kind == SiblingKind::backup || kind == SiblingKind::rollback;
}

// Whether another install of this program lies in the folder that holds this one.
bool anotherInstallBeside(const InstallSiblings& siblings) {
    const QString own = QFileInfo(siblings.root()).fileName();
    for (const QString& name :
         QDir(siblings.parent()).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name == own || InstallSiblings::isAnySibling(name)) continue;
        const std::optional<InstallManifest> manifest = readInstallManifest(siblings.parent() + u'/' + name);
        if (manifest &&
            (manifest->identifier == kAppIdentifier || manifest->identifier == kLegacyAppIdentifier))
            return true;
    }
    return false;
}

// Whether what earlier versions left under names shared by every install of the folder is this
// install's: only where no other install could have left it, and no shared record says otherwise.
bool sharedNamesAreOwn(const InstallSiblings& siblings) {
    const HandOverRecordRead shared = readSharedHandOverRecord(siblings.root());
    if (shared.kind == HandOverRecordRead::Kind::unreadable) return false;
    return !anotherInstallBeside(siblings);
}

} // namespace

LocText LeftoverReport::notice() const {
    if (!anything()) return {};
    const LeftoverReport report = *this;
    return [report] {
        std::string text;
        const auto add = [&text](const std::string& line) { text += (text.empty() ? "" : "; ") + line; };
        if (report.underWay)
            add(Loc::updHandOverUnderWay(report.underWay->toVersion.toStdString(),
                                         std::to_string(report.underWay->pid)));
        if (report.unreadableRecord)
            add(Loc::updHandOverUnreadable(report.unreadableRecord->path.toStdString(),
                                           report.unreadableRecord->problem.toStdString()));
        if (report.unfinished && report.unfinished->restored)
            add(Loc::updHandOverUnfinished(report.unfinished->toVersion.toStdString(),
                                           report.unfinished->fromVersion.toStdString()));
        else if (report.unfinished)
            add(Loc::updHandOverNotRestored(report.unfinished->toVersion.toStdString(),
                                            report.unfinished->fromVersion.toStdString(),
                                            report.unfinished->problem.toStdString()));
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

LeftoverReport resolveInstallLeftovers(const QString& installRoot, const std::optional<QString>& handedOver,
                                       const std::optional<QString>& reportTo) {
    LeftoverReport report;
    const InstallSiblings siblings(installRoot);
    const QString& root = siblings.root();
    const QFileInfo rootInfo(root);
    // A backup started by hand is not the install; its leftovers are the install's to resolve.
    if (InstallSiblings::isAnySibling(rootInfo.fileName())) return report;
    const QString& parent = siblings.parent();
    // A record or verdict whose write was cut short, on a file system where its new content had to
    // have a name: gone once its writer is, whichever install of the folder it was for.
    pendingfile::sweep(QFile::encodeName(parent).constData());
    const QString kept = handedOver ? QDir::cleanPath(QFileInfo(*handedOver).absoluteFilePath()) : QString();

    // This install's leftovers by name, each with its kind; what earlier versions left under shared
    // names only when it is this install's.
    std::optional<bool> sharedOwn;
    const auto leftovers = [&] {
        QList<std::pair<QString, SiblingKind>> found;
        for (const QString& name : QDir(parent).entryList(
                 QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
            const std::optional<SiblingName> sibling = siblings.classify(name);
            if (!sibling || sibling->kind == SiblingKind::record || parent + u'/' + name == kept) continue;
            if (sibling->shared) {
                if (!sharedOwn) sharedOwn = sharedNamesAreOwn(siblings);
                if (!*sharedOwn) continue;
            }
            found.append({name, sibling->kind});
        }
        return found;
    };
    if (readHandOverRecord(root).kind == HandOverRecordRead::Kind::none && leftovers().isEmpty())
        return report;

    const InstallLock lock(root, kStartLockPatienceMs);
    if (lock.busy()) return report;

    // A hand-over's record decides before anything else is looked at: read again now that no swap
    // or rollback can run.
    const HandOverRecordRead record = readHandOverRecord(root);
    if (record.kind == HandOverRecordRead::Kind::unreadable) {
        report.unreadableRecord = LeftoverReport::UnreadableRecord{record.path, record.problem};
        return report;
    }
    if (record.kind == HandOverRecordRead::Kind::read) {
        if (processState(record.record.owner) != ProcessState::gone) {
            // The update is under way: its backup is its way back, and what lies beside the install
            // is its own. The hand-over's own new copy is told nothing; any other start is.
            const bool ownHandOver = reportTo && QDir::cleanPath(QFileInfo(*reportTo).absoluteFilePath()) ==
                                                     record.verdictPath(siblings);
            if (!ownHandOver)
                report.underWay = LeftoverReport::UnderWay{record.record.toVersion, record.record.owner.pid};
            return report;
        }
        const UnfinishedHandOverOutcome outcome = finishUnfinishedHandOver(root, record);
        report.removed << outcome.removed;
        report.kept << outcome.kept;
        if (!outcome.cameUp)
            report.unfinished = LeftoverReport::Unfinished{record.record.toVersion, record.record.fromVersion,
                                                           outcome.restored, outcome.problem};
        report.restarts = outcome.moved;
        if (outcome.recordKept) return report;
    }

    QList<std::pair<QString, SiblingKind>> names = leftovers();
    if (names.isEmpty()) return report;
    const auto drop = [&names](const QString& name) {
        names.removeIf([&name](const std::pair<QString, SiblingKind>& entry) { return entry.first == name; });
    };

    if (const std::optional<QString> fault = installFault(root)) {
        report.fault = *fault;
        // The newest whole backup of this program takes the install's place.
        QStringList whole;
        for (const auto& [name, kind] : names) {
            const QString path = parent + u'/' + name;
            const std::optional<InstallManifest> manifest = readInstallManifest(path);
            // Only a backup of this user's own: one somebody else put beside a shared install is
            // never started in its place.
            if (mayHoldInstall(kind) && ownedBySelf(path) && !installFault(path) && manifest &&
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
                if (restored) drop(whole.first());
            } else if (installsteps::exchange(backup, root) == installsteps::Exchange::done) {
                restored = true;
                // The broken install now lies under the backup's name: it goes, but is not named as
                // a leftover, since the backup itself now is the install.
                drop(whole.first());
                if (!installsteps::discard(backup, siblings)) report.kept << whole.first();
            }
            if (restored) report.restoredVersion = version;
            report.restarts = report.restarts || restored;
        }
        report.brokenWithoutBackup = !restored;
        // Without a whole install to fall back on, nothing that may hold one is removed.
        if (!restored)
            names.removeIf(
                [](const std::pair<QString, SiblingKind>& entry) { return mayHoldInstall(entry.second); });
    }
    for (const auto& [name, kind] : names) {
        if (installsteps::discard(parent + u'/' + name, siblings))
            report.removed << name;
        else
            report.kept << name;
    }
    return report;
}
