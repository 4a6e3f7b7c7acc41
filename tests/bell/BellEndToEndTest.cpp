// A real shell in a background pane asks a numbered question and rings; the preview answers it.
#include "BellTestSupport.h"
#include "bell/BellPreviewPanel.h"
#include "chrome/ChromeTestSupport.h"
#include "support/Waits.h"
#include "terminalview/ChildReaper.h"
#include "terminalview/PtySession.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

using namespace belltest;

namespace {

// A terminal pane as the program builds one: a shell on a pseudo-terminal feeding a Terminal,
// whose bell goes to the bell manager.
class ShellPane : public QObject, public BellPane {
public:
    // Wires the shell's output into the terminal, the terminal's replies back into the shell and
    // its bell to the manager with this pane as the source, then gives the pseudo-terminal the
    // terminal's 24 rows and 80 columns so the shell lays out its lines to the grid the preview
    // reads.
    ShellPane(BellManager& bell, const PtySessionSettings& settings)
        : session(QStringLiteral("shell-pane"), settings) {
        session.onOutput = [this](QByteArrayView bytes) {
            terminal.process(std::string_view(bytes.data(), std::size_t(bytes.size())));
        };
        terminal.onResponse = [this](const std::string& reply) { session.write(QByteArrayView(reply)); };
        terminal.onBell = [this, &bell] { bell.ringQueued(this); };
        session.setWindowSize(int(terminal.rows()), int(terminal.cols()), 0, 0);
    }

    QObject* bellPaneObject() override { return this; }
    QString bellPaneId() const override { return session.tabId(); }
    QStringList lastScreenLines(int count) const override { return extractLastLines(terminal, count); }
    bool applicationCursorMode() const override { return terminal.mode(Mode::appCursor); }
    void writeToShell(const QByteArray& bytes) override { session.write(QByteArrayView(bytes)); }

    // All rows are joined with line breaks, so a match must lie within one row.
    bool screenContains(const QString& text) const {
        return extractLastLines(terminal, int(terminal.rows())).join('\n').contains(text);
    }

    Terminal terminal{80, 24};
    PtySession session;
};

} // namespace

TEST_F(BellTest, AShellInABackgroundTabIsAnsweredFromThePreview) {
    // HOME points at the temporary folder while the shell runs, so the shell reads its startup
    // files from there; it is put back at the end.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir.path()));
    const QString script = qEnvironmentVariable("DUNMAR_SOURCE_DIR") + "/tests/fixtures/bell/menu.sh";
    ASSERT_TRUE(QFile::exists(script)) << script.toStdString();

    QWidget window;
    window.resize(860, 480);
    window.show();
    ScreenPane onShow("on-show");
    {
        // The pane lives only in this block, so its session is gone before the check below that no
        // child process is still watched.
        ShellPane shell(*bell, {dir.path(), {}});
        host.content = &window;
        // Tab 0 is on show and the shell sits in tab 1, named "installer", which is the name the
        // panel's title must carry.
        host.tabs = {{&onShow, nullptr, {}, false}, {&shell, nullptr, "installer", false}};
        host.activeTab = 0;

        ASSERT_TRUE(shell.session.start("/bin/bash"));
        shell.session.write(QStringLiteral("bash '%1'\r").arg(script));

        // The panel appears only once the script rings; if it never does, the message prints what
        // the shell's screen holds.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return bell->previews().panel() != nullptr; }, testsupport::kPatienceMs))
            << "no preview; the screen reads:\n"
            << shell.lastScreenLines(24).join('\n').toStdString();
        chrometest::finishAnimations(&window);
        BellPreviewPanel& panel = *bell->previews().panel();
        EXPECT_EQ(panel.titleText(), "● installer");
        // The menu's two numbered lines become two choices, the first lit.
        EXPECT_EQ(panel.options(), (std::vector<BellOption>{{1, "yes"}, {2, "no"}}));
        EXPECT_EQ(panel.selectedIndex(), 0);
        EXPECT_TRUE(host.tabs[1].bellMark);

        // The write counter is read now so that only the bytes the answer sends are counted.
        const quint64 writtenBefore = shell.session.counters().writeBytes;
        QTest::keyClick(panel.inputField(), Qt::Key_Down);
        EXPECT_EQ(panel.selectedIndex(), 1);
        QTest::keyClick(panel.inputField(), Qt::Key_Return);
        (void)QTest::qWaitFor([&] { return shell.session.counters().writeBytes >= writtenBefore + 4; }, 5000);
        EXPECT_EQ(shell.session.counters().writeBytes, writtenBefore + 4)
            << "ESC [ B and the carriage return";

        EXPECT_TRUE(
            QTest::qWaitFor([&] { return shell.screenContains("answer: no"); }, testsupport::kPatienceMs))
            << "the screen reads:\n"
            << shell.lastScreenLines(24).join('\n').toStdString();
        // The answer went only to the ringing pane, never to the tab on show.
        EXPECT_TRUE(onShow.written.isEmpty());
        chrometest::finishAnimations(&window);
        // Once answered, the panel is gone.
        EXPECT_EQ(bell->previews().panel(), nullptr);
    }
    EXPECT_TRUE(
        QTest::qWaitFor([] { return ChildReaper::shared().watchedCount() == 0; }, testsupport::kPatienceMs));
    qputenv("HOME", savedHome);
}

// Whatever is pasted into the reply field reaches the program as one line of its characters: no key
// a line editor acts on, no escape sequence, and no line break that would end the answer early and
// hand the rest to the shell as a command.
TEST_F(BellTest, APastedReplyReachesTheProgramAsOneLineOfText) {
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir.path()));
    struct Case {
        QString pasted;
        QString read;
    };
    // Each case shows a rule: control characters are dropped ("a\x03b\x04" reads "ab"), carriage
    // returns and line feeds become spaces ("x\rtouch M2" reads "x touch M2"), and an escape loses
    // its escape byte, so the rest arrives as plain text; a file whose name starts with M appears
    // only if a reply ran as a command.
    const std::vector<Case> cases{
        {"ok\x15touch M1", "oktouch M1"},
        {"a\x03"
         "b\x04",
         "ab"},
        {"x\rtouch M2", "x touch M2"},
        {"y\ntouch M3\n", "y touch M3 "},
        {"\x1b[201~touch M4\x1b[200~\x1b]0;t\x07", "[201~touch M4[200~]0;t"},
        {QStringLiteral("z\u009b2J\u0085M5\u007f"), "z2JM5"},
    };
    QFile script(dir.filePath("ask.sh"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // For each case the script prints a prompt ending in the bell character, reads one raw line
    // and stores it as replyN.txt.
    script.write(QStringLiteral("for i in $(seq %1); do printf 'Name %s? \\a' \"$i\"; IFS= read -r answer; "
                                "printf '%s' \"$answer\" > reply.tmp; mv reply.tmp \"reply$i.txt\"; done\n")
                     .arg(cases.size())
                     .toUtf8());
    script.close();

    QWidget window;
    window.resize(860, 480);
    window.show();
    ScreenPane onShow("on-show");
    {
        ShellPane shell(*bell, {dir.path(), {}});
        host.content = &window;
        host.tabs = {{&onShow, nullptr, {}, false}, {&shell, nullptr, "asker", false}};
        host.activeTab = 0;
        ASSERT_TRUE(shell.session.start("/bin/bash"));
        // The script runs in the temporary folder, so its replies and any stray M files land
        // there.
        shell.session.write(QStringLiteral("cd '%1' && bash ask.sh\r").arg(dir.path()));

        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(QString::number(i + 1).toStdString());
            // The clock moves a minute ahead each round, well past the half-second cooldown, so no
            // round's bell is dropped.
            advance(std::chrono::minutes(1));
            ASSERT_TRUE(QTest::qWaitFor([&] { return bell->previews().panel() != nullptr; },
                                        testsupport::kPatienceMs))
                << shell.lastScreenLines(24).join('\n').toStdString();
            chrometest::finishAnimations(&window);
            QLineEdit* field = bell->previews().panel()->inputField();
            // The text goes through the clipboard and the field's own paste, the way a user would
            // put it in.
            QGuiApplication::clipboard()->setText(cases[i].pasted);
            field->paste();
            QTest::keyClick(field, Qt::Key_Return);
            const QString reply = dir.filePath(QStringLiteral("reply%1.txt").arg(i + 1));
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(reply); }, testsupport::kPatienceMs));
            // The script moves each reply into place whole, so a reply that exists is complete.
            QFile read(reply);
            ASSERT_TRUE(read.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(read.readAll()), cases[i].read);
            chrometest::finishAnimations(&window);
        }
        // Anything a reply smuggled past the program would have run before this.
        shell.session.write(QByteArrayView("touch DONE\r"));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QFile::exists(dir.filePath("DONE")); }, testsupport::kPatienceMs));
        // No file starting with M means no part of any reply ran as a command.
        EXPECT_EQ(QDir(dir.path()).entryList({"M*"}, QDir::Files), QStringList());
    }
    EXPECT_TRUE(
        QTest::qWaitFor([] { return ChildReaper::shared().watchedCount() == 0; }, testsupport::kPatienceMs));
    qputenv("HOME", savedHome);
}
