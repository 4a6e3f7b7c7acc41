/*
 * Builds one file's diff text from the reader's staged and unstaged halves. Each half is either
 * bytes or a reason the reader could not compare it.
 */
#include "git/FileDiff.h"

#include "git/GitReader.h"
#include "git/GitRowText.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

namespace {

QString half(const std::optional<QByteArray>& bytes, const std::optional<GitUnknown>& unknown) {
    if (unknown) return unknownText(*unknown);
    QString text = bytes ? QString::fromUtf8(*bytes) : QString();
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    return text;
}

} // namespace

QString loadFileDiff(const QString& topLevel, const QByteArray& path, const GitTimeLimits& limits) {
    const gitreader::ReaderRun run = gitreader::look(gitreader::Look::diff, topLevel, limits, path);
    // A missing answer or any diff error gives the no-diff text, even if one half was read.
    if (!run.answer || !run.answer->diffError.isEmpty()) return qs(Loc::gitNoDiff());
    const QString staged = half(run.answer->staged, run.answer->stagedUnknown);
    const QString unstaged = half(run.answer->unstaged, run.answer->unstagedUnknown);
    if (staged.isEmpty() && unstaged.isEmpty()) return qs(Loc::gitNoDiff());
    if (unstaged.isEmpty()) return staged;
    if (staged.isEmpty()) return unstaged;
    // A file staged and changed again since: both halves, each under its name.
    return qs(Loc::gitDiffStaged()) + QLatin1Char('\n') + staged + QStringLiteral("\n\n") +
           qs(Loc::gitDiffUnstaged()) + QLatin1Char('\n') + unstaged;
}
