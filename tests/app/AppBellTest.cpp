// The bell through the whole program: a shell in a background tab asks a numbered question and
// rings; the tab is marked, the preview opens under the header, and the answer chosen there reaches
// that tab's shell while the tab on show receives nothing.
#include "AppTestSupport.h"
#include "bell/BellPreviewItem.h"
#include "bell/BellPreviewPanel.h"
#include "bell/BellPreviewQueue.h"
#include "support/Waits.h"
#include "terminalview/TerminalView.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace apptest;

namespace {

// Joins the last `rows()` lines of the terminal, which is the whole visible screen, into one
// string for content checks and failure messages.
QString screenOf(const TerminalView* view) {
    return extractLastLines(view->terminal(), int(view->terminal().rows())).join('\n');
}

class AppBell : public AppTest {};

} // namespace

TEST_F(AppBell, ABackgroundTabIsMarkedAndAnsweredFromThePreview) {
    const QString script = qEnvironmentVariable("DUNMAR_SOURCE_DIR") + "/tests/fixtures/bell/menu.sh";
    ASSERT_TRUE(QFile::exists(script)) << script.toStdString();

    launch();
    app->workspace().addTab();
    settle();
    ASSERT_EQ(app->workspace().tabs().count(), 2);
    app->workspace().renameTab(1, QStringLiteral("installer"));
    ASSERT_TRUE(waitForShell(view(0)));
    ASSERT_TRUE(waitForShell(view(1)));
    // Tab 1 must be in the background when it rings, so the tab on show is switched back to the
    // first one.
    app->workspace().switchToTab(0);
    settle();

    // The carriage return acts as Enter for the shell in the background tab.
    view(1)->process().write(QStringLiteral("bash '%1'\r").arg(script));

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bell->previews().panel() != nullptr; }, testsupport::kPatienceMs))
        << "no preview; the background tab reads:\n"
        << screenOf(view(1)).toStdString();
    EXPECT_TRUE(tab(1).hasBell);
    EXPECT_FALSE(tab(0).hasBell);
    settle();

    // The preview leaves the keyboard with the tab on show: a command typed for it runs there.
    QWidget* keyboard = app->window()->focusWidget();
    ASSERT_EQ(keyboard, view(0)) << "the preview took the keyboard";
    // The shell expands `$((6*7))` to 42, so finding "typed-42" shows the command ran in that
    // shell rather than merely appearing as typed keys.
    QTest::keyClicks(keyboard, QStringLiteral("echo typed-$((6*7))"));
    QTest::keyClick(keyboard, Qt::Key_Return);
    EXPECT_TRUE(waitForScreenText(view(0), QStringLiteral("typed-42")));
    EXPECT_FALSE(screenOf(view(1)).contains(QStringLiteral("typed-"))) << "the ringing tab got the command";
    // The byte count of tab 0's process is taken after its own command, so any write caused by
    // answering the preview would change it.
    const quint64 onShowTyped = view(0)->process().counters().writeBytes;

    ASSERT_NE(bell->previews().panel(), nullptr);
    BellPreviewPanel& panel = *bell->previews().panel();
    EXPECT_TRUE(panel.titleText().contains(QStringLiteral("installer")));
    // The numbered question yields one option per number, in order: 1 "yes", then 2 "no".
    EXPECT_EQ(panel.options(), (std::vector<BellOption>{{1, "yes"}, {2, "no"}}));
    // Down moves the choice from the first option to the second, and Return sends it, so the
    // background shell should print "answer: no".
    QTest::keyClick(panel.inputField(), Qt::Key_Down);
    QTest::keyClick(panel.inputField(), Qt::Key_Return);

    EXPECT_TRUE(QTest::qWaitFor([&] { return screenOf(view(1)).contains(QStringLiteral("answer: no")); },
                                testsupport::kPatienceMs))
        << "the background tab reads:\n"
        << screenOf(view(1)).toStdString();
    EXPECT_EQ(view(0)->process().counters().writeBytes, onShowTyped) << "the tab on show got the answer";
    EXPECT_EQ(app->workspace().tabs().activeTab(), 0) << "answering switched the tab";
}

TEST_F(AppBell, TheBellNamesATabAsTheStripShowsIt) {
    launch();
    app->workspace().createTab(QStringLiteral("/bin/bash"), folder("work"));
    settle();
    ASSERT_TRUE(waitForCwd(view(1), folder("work")));
    app->workspace().bars().showTabs();
    // `value(1)` gives an empty string if the strip shows fewer than two titles, which the next
    // assertion catches.
    const QString shown = stripTitles().value(1);
    ASSERT_FALSE(shown.isEmpty());
    // The name must equal the strip's title for a tab opened in the "work" folder.
    EXPECT_EQ(BellPreviewQueue::tabName(app->workspace(), 1), shown) << "not \"Tab 2\"";
    app->workspace().renameTab(1, QStringLiteral("build"));
    // After a rename, the custom name is the one given.
    EXPECT_EQ(BellPreviewQueue::tabName(app->workspace(), 1), QStringLiteral("build"));
}
