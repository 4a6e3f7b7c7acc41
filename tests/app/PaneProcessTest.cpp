// A pane's process takes the ending door's consent for every ending: real shells in real panes,
// and consents that only a real door gives.
#include "AppTestSupport.h"
#include "app/ending/EndingDoor.h"
#include "support/PaneProcessTestAccess.h"
#include "support/Waits.h"
#include "terminalview/ChildReaper.h"
#include "terminalview/ShellList.h"
#include "terminalview/TerminalView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace apptest;

namespace {

class PaneProcessTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    std::unique_ptr<TerminalView> pane(const QString& historyId = {}) {
        PtySessionSettings settings;
        settings.homeDirectory = home.path();
        auto view = std::make_unique<TerminalView>(
            nullptr, QRect(0, 0, 1200, 420), QStringLiteral("/bin/bash"), QString(), historyId, settings);
        EXPECT_TRUE(waitForShell(view.get()));
        return view;
    }
    static bool run(TerminalView& view, const QString& command, const QString& marker) {
        view.process().write(command + QLatin1Char('\r'));
        return waitForScreenText(&view, marker);
    }
    // What the door agrees to for `view` now: given at once while nothing runs there, none while
    // something does (there is no window to ask over, so the door refuses).
    std::optional<EndingConsent> consentFor(TerminalView& view, ending::Kind kind) {
        std::optional<EndingConsent> given;
        door.ask(kind, EndingScope::ofPane(&view), [&](const EndingConsent& consent) { given = consent; });
        return given;
    }

    QTemporaryDir home;
    EndingDoor door;
};

TEST_F(PaneProcessTest, SwitchingTheShellResetsTheTerminalAndKeepsTheHistoryFile) {
    auto view = pane("TAB-7");
    int exits = 0;
    view->onShellExit = [&] { ++exits; };
    ASSERT_TRUE(run(*view, R"(seq 1 200; printf '\033[?2004h\033[?1h'; echo filled$((6*7)))", "filled42"));
    EXPECT_GT(view->terminal().scrollback().size(), 100u);
    EXPECT_TRUE(view->terminal().mode(Mode::bracketedPaste));
    view->scroller().setOffset(view->cellH() * 3);
    view->selection().set(GridPos{0, 0}, GridPos{1, 4});

    const pid_t replaced = PaneProcessTestAccess(view->process()).shellPid();
    const std::optional<EndingConsent> consent = consentFor(*view, ending::Kind::switchShell);
    ASSERT_TRUE(consent) << "nothing runs in the pane: the door agrees at once";
    ASSERT_TRUE(view->process().switchShell("/usr/bin/dash", *consent));
    EXPECT_EQ(view->process().currentShell(), "/usr/bin/dash");
    EXPECT_EQ(view->process().tabId(), "TAB-7");
    EXPECT_EQ(view->terminal().scrollback().size(), 0u);
    EXPECT_FALSE(view->terminal().mode(Mode::bracketedPaste));
    EXPECT_FALSE(view->terminal().mode(Mode::appCursor));
    EXPECT_EQ(view->scroller().offset(), 0);
    EXPECT_FALSE(view->selection().range());
    EXPECT_FALSE(waitForScreenText(view.get(), "filled42", 0));

    // Compared by the shell itself: a long temporary folder wraps the echoed path on the screen.
    ASSERT_TRUE(run(*view,
                    "echo hist-$(case \"$HISTFILE\" in (*/dunmar/history/TAB-7) echo same;; (*) echo other;; "
                    "esac)-$((6*7))",
                    "-42"));
    EXPECT_TRUE(waitForScreenText(view.get(), "hist-same-42", 0)) << "the history file is the tab's own";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ChildReaper::shared().isWatching(replaced); },
                                testsupport::kPatienceMs));
    testsupport::drainEvents();
    EXPECT_EQ(exits, 0) << "the replaced shell's end is not an exit of the pane";

    // The footer's shell choices pick from the installed shells by position.
    const QList<ShellEntry>& shells = availableShells();
    ASSERT_GE(shells.size(), 2);
    ASSERT_TRUE(waitForShell(view.get()));
    EXPECT_TRUE(view->process().switchToShell(1, *consentFor(*view, ending::Kind::switchShell)));
    EXPECT_EQ(view->process().currentShell(), chooseShell(shells[1].path));
    ASSERT_TRUE(waitForShell(view.get()));
    EXPECT_TRUE(view->process().switchToShell(0, *consentFor(*view, ending::Kind::switchShell)));
    EXPECT_EQ(view->process().currentShell(), chooseShell(shells[0].path));
    if (shells.size() < 3) {
        EXPECT_FALSE(view->process().switchToShell(2, *consentFor(*view, ending::Kind::switchShell)));
        EXPECT_EQ(view->process().currentShell(), chooseShell(shells[0].path));
    }
}

// A consent reaches only what ran where it was given: not a program started since, not another
// pane's program.
TEST_F(PaneProcessTest, AConsentEndsOnlyWhatItWasGivenFor) {
    auto idle = pane();
    auto busy = pane();
    ASSERT_TRUE(run(*busy, "sleep 1000", "sleep 1000"));
    ASSERT_TRUE(waitForForegroundProgram(busy.get(), "sleep"));
    EXPECT_FALSE(consentFor(*busy, ending::Kind::endProgram)) << "sleep runs and nobody was asked";

    const std::optional<EndingConsent> forIdle = consentFor(*idle, ending::Kind::endProgram);
    ASSERT_TRUE(forIdle);
    const pid_t sleeper = ::tcgetpgrp(PaneProcessTestAccess(busy->process()).masterFd());
    const pid_t busyShell = PaneProcessTestAccess(busy->process()).shellPid();
    EXPECT_FALSE(busy->process().killForegroundProcess(*forIdle));
    EXPECT_FALSE(busy->process().resetTermiosModes(*forIdle));
    EXPECT_FALSE(busy->process().switchShell("/bin/sh", *forIdle));
    EXPECT_FALSE(busy->process().hangUp(*forIdle));
    testsupport::drainEvents();
    EXPECT_EQ(::kill(sleeper, 0), 0) << "sleep was ended on a consent given for another pane";
    EXPECT_EQ(PaneProcessTestAccess(busy->process()).shellPid(), busyShell);
    EXPECT_TRUE(busy->process().isShellAlive());

    // A program started in the idle pane after its consent was given is not covered by it.
    ASSERT_TRUE(run(*idle, "sleep 1001", "sleep 1001"));
    ASSERT_TRUE(waitForForegroundProgram(idle.get(), "sleep"));
    const pid_t later = ::tcgetpgrp(PaneProcessTestAccess(idle->process()).masterFd());
    EXPECT_FALSE(idle->process().killForegroundProcess(*forIdle));
    testsupport::drainEvents();
    EXPECT_EQ(::kill(later, 0), 0);
    ::kill(-later, SIGKILL);
    ::kill(-sleeper, SIGKILL);
}

// What the program needs to know of a pane's shell it asks by name, without its process number:
// which shell runs, where, whether it waits at its prompt, whether it is still there.
TEST_F(PaneProcessTest, TheShellIsKnownByQuestionsOfItsOwn) {
    auto first = pane();
    auto second = pane();
    const quint64 firstRun = first->process().shellRun();
    EXPECT_NE(firstRun, 0u);
    EXPECT_NE(second->process().shellRun(), firstRun) << "two panes' shells are two runs";
    ASSERT_TRUE(waitForShellInForeground(first.get()));
    EXPECT_TRUE(first->process().isShellAlive());

    QDir(home.path()).mkdir("deeper");
    first->process().write(QStringLiteral("cd deeper\r"));
    ASSERT_TRUE(waitForCwd(first.get(), QDir(home.path()).filePath("deeper")));

    ASSERT_TRUE(run(*first, "sleep 1002", "sleep 1002"));
    ASSERT_TRUE(waitForForegroundProgram(first.get(), "sleep"));
    EXPECT_FALSE(first->process().shellOwnsTerminal()) << "sleep has the terminal, not the shell";
    const std::optional<ForegroundProgram> sleeper = first->process().foregroundProgram();
    ASSERT_TRUE(sleeper && PaneProcessTestAccess::groupOf(*sleeper) > 0);
    EXPECT_EQ(first->process().shellRun(), firstRun);

    // A new shell in the same pane is another run.
    const std::optional<EndingConsent> forSecond = consentFor(*second, ending::Kind::switchShell);
    ASSERT_TRUE(forSecond);
    const quint64 secondRun = second->process().shellRun();
    ASSERT_TRUE(second->process().switchShell("/bin/sh", *forSecond));
    EXPECT_NE(second->process().shellRun(), secondRun);
    EXPECT_NE(second->process().shellRun(), 0u);

    // Hanging up ends the shell; then no shell is asked about.
    ASSERT_TRUE(waitForShell(second.get()));
    ASSERT_TRUE(second->process().hangUp(*consentFor(*second, ending::Kind::closePane)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second->process().isRunning(); }, testsupport::kPatienceMs));
    EXPECT_EQ(second->process().shellRun(), 0u);
    EXPECT_FALSE(second->process().shellOwnsTerminal());
    EXPECT_FALSE(second->process().isShellAlive());
    ::kill(-PaneProcessTestAccess::groupOf(*sleeper), SIGKILL);
}

// Who has a pane's terminal, as text meant for one program asks: the shell at its prompt, a
// program it runs, the shell again while that program waits in the background, the same program
// back in front, a pager started after it ended; each told from every other, each the same as
// itself. A process that only replaces its own image (a shim, the shell's `exec`) stays the same
// program. Nothing once the shell is gone.
TEST_F(PaneProcessTest, TheProgramInFrontIsToldApartFromEveryOther) {
    auto view = pane();
    PaneProcess& process = view->process();
    const auto front = [&]() -> QString {
        const std::optional<ProgramInFront> now = process.programInFront();
        return now ? now->key() : QString();
    };
    const QString story = home.filePath(QStringLiteral("story.txt"));
    {
        QFile file(story);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a story\n");
    }
    const QString shell = front();
    ASSERT_FALSE(shell.isEmpty());
    EXPECT_EQ(front(), shell);

    process.write(QStringLiteral("sleep 1000\r"));
    ASSERT_TRUE(waitForForegroundProgram(view.get(), "sleep"));
    const QString sleeper = front();
    EXPECT_NE(sleeper, shell);
    // Sent to the background and back: the same program.
    process.write(QByteArrayView("\x1a"));
    ASSERT_TRUE(waitForShellInForeground(view.get()));
    EXPECT_EQ(front(), shell);
    process.write(QStringLiteral("fg\r"));
    ASSERT_TRUE(waitForForegroundProgram(view.get(), "sleep"));
    EXPECT_EQ(front(), sleeper);

    process.write(QByteArrayView("\x03"));
    ASSERT_TRUE(waitForShellInForeground(view.get()));
    EXPECT_EQ(front(), shell);
    process.write(QStringLiteral("less '%1'\r").arg(story));
    ASSERT_TRUE(waitForForegroundProgram(view.get(), "less"));
    const QString less = front();
    EXPECT_NE(less, shell);
    EXPECT_NE(less, sleeper);
    process.write(QStringLiteral("q"));
    ASSERT_TRUE(waitForShellInForeground(view.get()));

    // A program that replaces its own image as it starts, as a version manager's shim does (env,
    // then sh, then sleep, all under one process id): the same program at every step.
    const auto leaderRuns = [&](const char* name) {
        return QTest::qWaitFor(
            [&] {
                const std::optional<ProgramInFront> now = process.programInFront();
                return now && now->leaderName == QLatin1String(name);
            },
            testsupport::kPatienceMs);
    };
    process.write(QStringLiteral("env sh -c 'read line; exec sleep 1000'\r"));
    ASSERT_TRUE(leaderRuns("sh"));
    const QString shim = front();
    EXPECT_NE(shim, shell);
    EXPECT_NE(shim, sleeper);
    process.write(QStringLiteral("\r"));
    ASSERT_TRUE(leaderRuns("sleep"));
    EXPECT_EQ(front(), shim) << "the shim that became sleep is taken for another program";
    process.write(QByteArrayView("\x03"));
    ASSERT_TRUE(waitForShellInForeground(view.get()));
    EXPECT_EQ(front(), shell);

    // The shell's own process, group and start, running cat now: the shell only took on another
    // image, as the shim did.
    process.write(QStringLiteral("exec cat\r"));
    ASSERT_TRUE(leaderRuns("cat"));
    const PaneProcessTestAccess access(process);
    EXPECT_EQ(access.shellPid(), ::tcgetpgrp(access.masterFd()));
    EXPECT_EQ(front(), shell);

    ::kill(access.shellPid(), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !process.isRunning(); }, testsupport::kPatienceMs));
    EXPECT_EQ(process.programInFront(), std::nullopt);
}

} // namespace
