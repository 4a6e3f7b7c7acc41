#include "git/GitReader.h"

#include "git/ChildProcess.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/ProgramModule.h"

#include <QFileInfo>

namespace gitreader {

namespace {

QString& programOverride() {
    static QString file;
    return file;
}

// What the reader needs of the program's environment: the user's home and configuration folder,
// where git's own global settings and ignore file are. Nothing else reaches it.
QProcessEnvironment readerEnvironment() {
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment env;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
        const QString key = QString::fromLatin1(name);
        if (own.contains(key)) env.insert(key, own.value(key));
    }
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return env;
}

} // namespace

QString program() {
    if (!programOverride().isEmpty()) return programOverride();
    // Only the executable's own folder: never a reader from the current folder or a relative place.
    const std::optional<std::string> folder = programFolder();
    if (!folder || !folder->starts_with('/')) return QString();
    return QString::fromStdString(*folder) + QStringLiteral("/dunmar-gitread");
}

void setProgramForTests(const QString& file) {
    programOverride() = file;
}

ReaderRun look(Look what, const QString& cwd, const GitTimeLimits& limits, const QByteArray& path) {
    ReaderRun run;
    if (cwd.isEmpty()) {
        run.error = qs(Loc::gitNoFolder());
        return run;
    }
    const QString reader = program();
    if (reader.isEmpty() || !QFileInfo(reader).isExecutable()) {
        run.error = qs(Loc::gitReaderMissing());
        return run;
    }
    QStringList args{QString::fromLatin1(kReaderFormatVersion)};
    switch (what) {
    case Look::snapshot:
        args << QStringLiteral("snapshot");
        break;
    case Look::remotes:
        args << QStringLiteral("remotes");
        break;
    case Look::diff:
        // In hexadecimal: a name may hold any byte, which an argument of text could not carry.
        args << QStringLiteral("diff") << QString::fromLatin1(path.toHex());
        break;
    case Look::uploaded:
        args << QStringLiteral("uploaded");
        break;
    }
    const ChildRun child = runChild(reader, args, cwd, readerEnvironment(), limits.localMs);
    if (!child.started) {
        run.error = child.launchError;
    } else if (child.timedOut) {
        run.error = qs(Loc::gitReadTimedOut(std::to_string((limits.localMs + 999) / 1000)));
    } else if (child.outputCut) {
        run.error = qs(Loc::gitReadOutputCut(std::to_string(kChildOutputLimit >> 20)));
    } else if (child.exitCode != 0 || !(run.answer = parseReaderAnswer(child.out))) {
        run.answer.reset();
        run.error = qs(Loc::gitReaderFailed());
    }
    return run;
}

} // namespace gitreader
