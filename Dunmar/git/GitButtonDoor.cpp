/*
 * Holds a process-wide set of claimed common directories behind one mutex. enterDoor reads the
 * repository, claims it, and refuses in a fixed order.
 */
#include "git/GitButtonDoor.h"

#include "localisation/Loc.h"

#include <QMutex>
#include <QSet>

namespace {

QMutex claimsLock;
QSet<QByteArray>& claims() {
    static QSet<QByteArray> held;
    return held;
}

} // namespace

// An empty held_ means no claim succeeded, so there is nothing to remove.
RepositoryClaim::~RepositoryClaim() {
    if (held_.isEmpty()) return;
    QMutexLocker lock(&claimsLock);
    claims().remove(held_);
}

bool RepositoryClaim::claim(const QByteArray& commonDir) {
    QMutexLocker lock(&claimsLock);
    if (claims().contains(commonDir)) return false;
    claims().insert(commonDir);
    held_ = commonDir;
    return true;
}

std::variant<Refused, GitPress> enterDoor(const QString& topLevel, const GitTimeLimits& limits,
                                          RepositoryClaim& claim) {
    GitPress press{topLevel, readRepositoryAtPress(topLevel, limits), limits};
    const RepositoryAtPress& at = press.repository;
    if (!at.readable)
        return Refused{[error = at.error.toStdString()] { return Loc::gitStateUnreadable(error); }};
    // The claim is taken before the in-progress check, so a refusal for an operation under way
    // leaves it held until the RepositoryClaim is destroyed.
    if (!claim.claim(at.commonDir)) return Refused{Loc::gitButtonRunning};
    if (at.inProgress != GitInProgress::none) return Refused{inProgressRefusal(at.inProgress)};
    return press;
}
