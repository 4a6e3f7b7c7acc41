// The program's way out when a library calls exit() (Qt's X11 plugin when the X server goes away):
// the hook runs before anything is torn down, whenever what it uses was made.
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Ending {
    int status = -1;
    QStringList lines;
};

Ending run(const QString& scenario) {
    QProcess probe;
    probe.start(QStringLiteral(DUNMAR_EXIT_HOOK_PROBE), {scenario});
    Ending ending;
    if (!probe.waitForFinished(60000)) return ending;
    ending.status = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    ending.lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return ending;
}

} // namespace

TEST(LibraryExitHook, RunsBeforeAnyStaticIsDestroyedOnlyOnItsThreadAndNotAfterMainReturns) {
    // A static made after the hook, and a function given to atexit() after it, as the regular
    // expressions and caches the program and Qt make on first use are: all still there.
    Ending late = run(QStringLiteral("late-static"));
    EXPECT_EQ(late.status, 3);
    EXPECT_EQ(late.lines, (QStringList{"hook: static alive", "atexit ran", "static destroyed"}));

    // exit() on another thread leaves the hook's objects alone.
    Ending other = run(QStringLiteral("other-thread"));
    EXPECT_EQ(other.status, 4);
    EXPECT_EQ(other.lines, QStringList{"static destroyed"});

    // The hook is gone before main() returns.
    Ending returned = run(QStringLiteral("returned"));
    EXPECT_EQ(returned.status, 0);
    EXPECT_EQ(returned.lines, QStringList{"static destroyed"});
}
