#include "updater/UnfinishedHandOver.h"

#include "updater/HandOverVerdict.h"
#include "updater/InstallManifest.h"
#include "updater/InstallSteps.h"
#include "updater/Installer.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool present(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool ownedBySelf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::geteuid();
}

} // namespace

UnfinishedHandOverOutcome finishUnfinishedHandOver(const QString& installRoot,
                                                   const HandOverRecordRead& read) {
    UnfinishedHandOverOutcome outcome;
    const HandOverRecord& record = read.record;
    const InstallSiblings siblings(installRoot);
    const QString& root = siblings.root();
    const QString& parent = siblings.parent();
    const QString backup = read.backupPath(siblings);
    const QString verdictPath = read.verdictPath(siblings);
    // Another user's update of a shared install is theirs to finish: nothing of it is moved here.
    if (!read.ownedBySelf) {
        outcome.problem = QStringLiteral("the update is another user's");
        outcome.recordKept = true;
        return outcome;
    }

    Verdict verdict = readVerdict(verdictPath);
    if (verdict == Verdict::undecided) {
        switch (claimGivenUp(verdictPath)) {
        case VerdictClaim::made:
        case VerdictClaim::givenUp:
            verdict = Verdict::givenUp;
            break;
        case VerdictClaim::cameUp:
            verdict = Verdict::cameUp;
            break;
        case VerdictClaim::failed:
            // Without a verdict a copy still starting could yet say it came up: nothing is moved.
            outcome.problem = QStringLiteral("no verdict could be written beside the install");
            outcome.recordKept = true;
            return outcome;
        }
    }

    if (verdict == Verdict::cameUp) {
        // The new version came up: it stays, and its way back goes. The record goes before the
        // verdict: a record left without its verdict would undo the update.
        outcome.cameUp = true;
        if (present(backup)) {
            if (installsteps::discard(backup, siblings))
                outcome.removed << QFileInfo(backup).fileName();
            else
                outcome.kept << QFileInfo(backup).fileName();
        }
        removeHandOverRecord(root, record.id);
        installsteps::removeFile(verdictPath);
        return outcome;
    }

    // Not come up: the old version, told by its manifest, goes back wherever it lies.
    const auto isOldVersion = [&record](const QString& folder) {
        return manifestDigest(folder) == record.fromManifest && !installFault(folder);
    };
    QString error;
    if (present(root) && isOldVersion(root)) {
        outcome.restored = true;
        // A rollback cut short: the new version may still lie under the backup's name.
        if (present(backup) && !installsteps::discard(backup, siblings))
            outcome.kept << QFileInfo(backup).fileName();
    } else {
        QStringList places{backup};
        if (!record.staged.isEmpty()) places << parent + u'/' + record.staged;
        bool found = false;
        for (const QString& place : places) {
            if (!present(place) || !ownedBySelf(place) || !isOldVersion(place)) continue;
            found = true;
            if (!present(root)) {
                outcome.restored = installsteps::rename(place, root, &error);
            } else if (installsteps::exchange(place, root, &error) == installsteps::Exchange::done) {
                outcome.restored = true;
                // The new version now lies where the old one was.
                if (!installsteps::discard(place, siblings)) outcome.kept << QFileInfo(place).fileName();
            }
            break;
        }
        outcome.moved = outcome.restored;
        if (!outcome.restored) {
            outcome.problem = found ? error : QStringLiteral("it is nowhere beside the install");
            // Still beside the install: a later start tries again, and nothing of it is cleared.
            if (found) {
                outcome.recordKept = true;
                return outcome;
            }
        }
    }
    // The verdict goes before the record: the record is the last word of the hand-over.
    installsteps::removeFile(verdictPath);
    removeHandOverRecord(root, record.id);
    return outcome;
}
