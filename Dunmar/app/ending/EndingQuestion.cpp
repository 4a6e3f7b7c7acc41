#include "app/ending/EndingQuestion.h"

#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

namespace ending {
namespace {

// Names are shown whole: the question grows for them. A file's name holds at most 255 bytes; a
// "name" longer than that is no file's (a command line that rewrote itself) and keeps only its
// start and end, the middle left out, so that it cannot fill the question.
constexpr qsizetype kLongestName = 255;

QString shortened(const QString& name) {
    if (name.size() <= kLongestName) return name;
    const qsizetype half = (kLongestName - 1) / 2;
    return name.left(half) + QChar(0x2026) + name.right(kLongestName - 1 - half);
}

// The lines of the message: what runs, then what is unsaved.
QStringList stakeLines(const Stake& stake) {
    QStringList lines;
    if (!stake.programs.isEmpty()) lines << qs(Loc::endingStillRunning(listed(stake.programs).toStdString()));
    if (!stake.unsavedFiles.isEmpty())
        lines << qs(Loc::endingUnsaved(listed(stake.unsavedFiles).toStdString()));
    return lines;
}

} // namespace

QString listed(const QStringList& names) {
    QStringList distinct;
    QList<int> counts;
    for (const QString& name : names) {
        const qsizetype at = distinct.indexOf(name);
        if (at >= 0) {
            ++counts[at];
            continue;
        }
        distinct << name;
        counts << 1;
    }
    QStringList shown;
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        const QString name = shortened(distinct[i]);
        shown << (counts[i] > 1 ? name + QStringLiteral(" \u00d7%1").arg(counts[i]) : name);
    }
    return shown.join(QStringLiteral(", "));
}

std::optional<Question> questionFor(Kind kind, const Stake& stake) {
    const bool atStake = !stake.isEmpty();
    if (!atStake && kind != Kind::quit) return std::nullopt;
    // The message is worded when the question is made; the names in it are a snapshot anyway, and
    // the fixed parts read the language in force then.
    const QStringList lines = stakeLines(stake);
    Question q;
    q.cancelIsDefault = atStake;
    switch (kind) {
    case Kind::quit:
        q.title = Loc::quitApp;
        q.message = atStake ? LocText(lines.join(u'\n')) : LocText(Loc::sure);
        q.proceed = Loc::quitYes;
        return q;
    case Kind::installUpdate:
        q.title = Loc::paletteInstallUpdate;
        q.message = lines.join(u'\n');
        q.proceed = Loc::updInstallAndRestart;
        return q;
    case Kind::closeTab:
    case Kind::closePane:
    case Kind::switchShell:
    case Kind::endProgram:
        break;
    }
    if (stake.programs.isEmpty()) {
        // Only unsaved text goes: it is named, and the answer says it is thrown away.
        q.title = Loc::unsavedTitle;
        q.message = lines.join(u'\n');
        q.proceed = Loc::unsavedDiscard;
        return q;
    }
    const bool one = stake.programs.size() == 1;
    q.title = one ? Loc::programRunningTitle : Loc::programsRunningTitle;
    const QString names = listed(stake.programs);
    QString message = qs(one ? Loc::programRunningMessage(names.toStdString())
                             : Loc::programsRunningMessage(names.toStdString()));
    if (!stake.unsavedFiles.isEmpty())
        message += u'\n' + qs(Loc::endingUnsaved(listed(stake.unsavedFiles).toStdString()));
    q.message = message;
    q.proceed = Loc::programRunningEnd;
    return q;
}

} // namespace ending
