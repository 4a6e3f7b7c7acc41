#include "git/GitInProgress.h"

#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The files git itself looks at to tell what is under way (as `git status` does), in the order it
// tries them. "rebase-apply" is also where `git am` works; "applying" inside it tells the two
// apart. A cherry-pick or revert of several commits that has stopped between two of them keeps
// only its "sequencer" folder.
const char* const kStateFiles[] = {
    "MERGE_HEAD",  "rebase-apply", "rebase-apply/applying", "rebase-merge", "CHERRY_PICK_HEAD",
    "REVERT_HEAD", "sequencer",    "sequencer/todo",        "BISECT_LOG",   "index"};
enum StateFile {
    mergeHead,
    rebaseApply,
    applying,
    rebaseMerge,
    cherryPickHead,
    revertHead,
    sequencer,
    sequencerTodo,
    bisectLog,
    indexFile,
    kStateFileCount
};

enum class Presence { absent, present, unknown };

// lstat on the bytes git gave: no decoding that could turn an unusual name into another one.
Presence presenceOf(const QByteArray& path, int& error) {
    struct stat st;
    if (::lstat(path.constData(), &st) == 0) return Presence::present;
    error = errno;
    return error == ENOENT || error == ENOTDIR ? Presence::absent : Presence::unknown;
}

// The first command of a stopped cherry-pick or revert of several commits.
GitInProgress sequencerCommand(const QByteArray& todo) {
    const int fd = ::open(todo.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return GitInProgress::cherryPick;
    char head[16] = {};
    struct stat st;
    ssize_t n = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, head, sizeof head - 1);
    ::close(fd);
    const QByteArray first = QByteArray(head, n > 0 ? int(n) : 0).trimmed();
    return first.startsWith("revert") ? GitInProgress::revert : GitInProgress::cherryPick;
}

} // namespace

RepositoryAtPress readRepositoryAtPress(const QString& topLevel, const GitTimeLimits& limits) {
    RepositoryAtPress at;
    QStringList names;
    for (const char* name : kStateFiles) names << QString::fromLatin1(name);
    const ChildRun run = runGitCommand(gitcmd::gitPaths(names), topLevel, limits);
    if (!run.succeeded()) {
        at.error = run.launchError;
        if (at.error.isEmpty())
            at.error = run.timedOut ? qs(Loc::gitTimedOut(std::to_string((limits.localMs + 999) / 1000)))
                                    : QString::fromUtf8(run.err).trimmed();
        return at;
    }
    QByteArray out = run.out;
    if (out.endsWith('\n')) out.chop(1);
    const QList<QByteArray> lines = out.split('\n');
    // The common folder, then one path per name. A folder whose name holds a line break gives more
    // lines than that, and nothing can be told for certain.
    if (lines.size() != 1 + kStateFileCount) {
        at.error = QStringLiteral("git rev-parse --git-path: unexpected answer");
        return at;
    }
    Presence present[kStateFileCount];
    for (int i = 0; i < kStateFileCount; ++i) {
        const QByteArray& path = lines[i + 1];
        if (!path.startsWith('/')) {
            at.error = QStringLiteral("git rev-parse --git-path: unexpected answer");
            return at;
        }
        int error = 0;
        present[i] = i == indexFile ? Presence::absent : presenceOf(path, error);
        if (present[i] == Presence::unknown) {
            at.error =
                QString::fromLocal8Bit(path) + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(error));
            return at;
        }
    }
    const auto has = [&](StateFile f) { return present[f] == Presence::present; };
    if (has(mergeHead))
        at.inProgress = GitInProgress::merge;
    else if (has(rebaseApply))
        at.inProgress = has(applying) ? GitInProgress::applyingPatches : GitInProgress::rebase;
    else if (has(rebaseMerge))
        at.inProgress = GitInProgress::rebase;
    else if (has(cherryPickHead))
        at.inProgress = GitInProgress::cherryPick;
    else if (has(revertHead))
        at.inProgress = GitInProgress::revert;
    else if (has(sequencer))
        at.inProgress =
            has(sequencerTodo) ? sequencerCommand(lines[sequencerTodo + 1]) : GitInProgress::cherryPick;
    else if (has(bisectLog))
        at.inProgress = GitInProgress::bisect;
    at.commonDir = lines[0];
    at.indexFile = lines[indexFile + 1];
    at.readable = true;
    return at;
}

LocText inProgressRefusal(GitInProgress inProgress) {
    switch (inProgress) {
    case GitInProgress::none:
        break;
    case GitInProgress::merge:
        return Loc::gitBusyMerge;
    case GitInProgress::rebase:
        return Loc::gitBusyRebase;
    case GitInProgress::applyingPatches:
        return Loc::gitBusyApplyingPatches;
    case GitInProgress::cherryPick:
        return Loc::gitBusyCherryPick;
    case GitInProgress::revert:
        return Loc::gitBusyRevert;
    case GitInProgress::bisect:
        return Loc::gitBusyBisect;
    }
    return {};
}
