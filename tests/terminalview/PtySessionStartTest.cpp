// Starting a shell: terminal attributes, environment, argument vector, directory and history file,
// checked from inside real shells.
#include "ShellHarness.h"
#include "platform/NativePath.h"
#include "support/ScopedVariable.h"
#include "terminalview/PtyLaunch.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct ShellCase {
    const char* path;
    const char* loginArgument;
};

class ShellStartTest : public PtyTest, public testing::WithParamInterface<ShellCase> {};

QMap<QByteArray, QByteArray> parseEnvironment(const QByteArray& text) {
    QMap<QByteArray, QByteArray> variables;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0) variables.insert(line.left(equals), line.mid(equals + 1));
    }
    return variables;
}

QList<QByteArray> words(QByteArray text) {
    text.replace(';', ' ');
    return text.simplified().split(' ');
}
} // namespace

TEST_P(ShellStartTest, EchoesAndStartsWithTheTerminalAttributesEnvironmentAndLoginArguments) {
    const ShellCase shell = GetParam();
    pane.syntaxHighlighting = false; // with the switch off the shell gets no highlighting variable
    ShellHarness harness(settings(), "TAB-1");
    ASSERT_TRUE(harness.start(shell.path));
    EXPECT_EQ(harness.session.currentShell(), shell.path);

    EXPECT_EQ(harness.run("echo hi"), "hi\n");

    // The attributes as the shell's commands see them.
    const QList<QByteArray> stty = words(harness.run("stty -a"));
    for (const char* flag :
         {"icrnl",  "ixon",   "opost",   "onlcr",   "cs8",     "cread",   "hupcl",    "icanon",
          "isig",   "iexten", "echo",    "echoe",   "echok",   "-echoke", "-echoctl", "-inlcr",
          "-igncr", "-ixoff", "-parenb", "-echonl", "-noflsh", "-tostop"})
        EXPECT_TRUE(stty.contains(flag)) << flag;
    const QByteArray sttyText = harness.run("stty -a");
    EXPECT_TRUE(sttyText.contains("speed 38400 baud")) << sttyText.constData();
    for (const char* character :
         {"intr = ^C", "quit = ^\\", "erase = ^?", "kill = ^U", "eof = ^D", "eol = <undef>", "eol2 = <undef>",
          "start = ^Q", "stop = ^S", "susp = ^Z", "rprnt = <undef>", "werase = <undef>", "lnext = <undef>",
          "discard = <undef>", "min = 1", "time = 0"})
        EXPECT_TRUE(sttyText.contains(character)) << character << "\n" << sttyText.constData();

    const auto env = parseEnvironment(harness.run("env"));
    EXPECT_EQ(env.value("TERM"), "xterm-256color");
    EXPECT_EQ(env.value("COLORTERM"), "truecolor");
    EXPECT_EQ(env.value("CLICOLOR"), "1");
    EXPECT_EQ(env.value("CLICOLOR_FORCE"), "1");
    EXPECT_FALSE(env.contains("PK_SYNTAX_HL"));
    EXPECT_EQ(env.value("LANG"), shellLocaleName());
    EXPECT_EQ(env.value("LC_ALL"), shellLocaleName());
    EXPECT_EQ(env.value("SHELL_SESSIONS_DISABLE"), "1");
    EXPECT_EQ(env.value("HISTFILE"), QFile::encodeName(home.path() + "/.local/state/dunmar/history/TAB-1"));
    EXPECT_EQ(env.value("PK_PROMPT_THEME"), "default");
    EXPECT_TRUE(QFileInfo(home.path() + "/.local/state/dunmar/history").isDir());

    EXPECT_EQ(harness.run("ps -o args= -p $$").trimmed(), QByteArray(shell.path) + ' ' + shell.loginArgument);
    // No working directory given: the home directory.
    EXPECT_EQ(harness.run("pwd -P").trimmed(), QFile::encodeName(QDir(home.path()).canonicalPath()));
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellStartTest,
                         testing::Values(ShellCase{"/bin/bash", "--login"}, ShellCase{"/bin/zsh", "--login"},
                                         ShellCase{"/bin/sh", "-l"},
                                         // dash knows no --login; as /bin/sh or under its own name it gets -l
                                         ShellCase{"/usr/bin/dash", "-l"},
                                         ShellCase{"/usr/bin/bash", "--login"}),
                         [](const testing::TestParamInfo<ShellCase>& info) {
                             return QFileInfo(info.param.path).fileName().toStdString() +
                                    (QByteArray(info.param.path).startsWith("/usr") ? "_usr" : "");
                         });

// A user whose shell is tcsh gets a pane that answers (tcsh ends at once when given --login).
TEST_F(PtyTest, ACshFamilyShellStartsAsALoginShellAndAnswers) {
    ShellHarness harness(settings(), "TAB-1");
    ASSERT_TRUE(harness.start(QStringLiteral("/usr/bin/tcsh")));
    const qint64 from = harness.mark();
    // The product is printed only by the shell, never by the echo of the typed line.
    harness.session.write(QStringLiteral("expr 6000 \\* 7\r"));
    EXPECT_TRUE(harness.waitFor("42000", from)) << harness.outputSince(0).constData();
    EXPECT_EQ(harness.endedCount, 0);
}

TEST_F(PtyTest, SettingsDecideTheSyntaxAndPromptThemeVariables) {
    qunsetenv("PK_SYNTAX_HL");
    struct Case {
        bool syntaxHighlighting;
        QString promptTheme;
        QByteArray expectTheme;
    };
    const Case cases[] = {
        {true, QString("neon"), "neon"},
        {false, QString("default"), "default"},
        {false, QString(""), ""},
    };
    for (const Case& c : cases) {
        pane.syntaxHighlighting = c.syntaxHighlighting;
        pane.promptTheme = c.promptTheme;
        ShellHarness harness(settings());
        ASSERT_TRUE(harness.start("/bin/sh"));
        const auto env = parseEnvironment(harness.run("env"));
        EXPECT_EQ(env.contains("PK_SYNTAX_HL"), c.syntaxHighlighting);
        if (c.syntaxHighlighting) {
            EXPECT_EQ(env.value("PK_SYNTAX_HL"), "1");
        }
        EXPECT_TRUE(env.contains("PK_PROMPT_THEME"));
        EXPECT_EQ(env.value("PK_PROMPT_THEME"), c.expectTheme);
    }
}

TEST_F(PtyTest, WorkingDirectoryIsTheGivenOneElseHome) {
    QTemporaryDir elsewhere;
    const QByteArray homeCanonical = QFile::encodeName(QDir(home.path()).canonicalPath());
    const QByteArray elsewhereCanonical = QFile::encodeName(QDir(elsewhere.path()).canonicalPath());
    // Folder names are bytes: names that are not UTF-8 are entered as they are on disk.
    const QByteArray latin1 = elsewhereCanonical + "/bad\xe9name";
    const QByteArray onlyFF = elsewhereCanonical + "/\xff\xff";
    const QByteArray newline = elsewhereCanonical + "/two\nlines\xe9";
    // QTemporaryDir reads names as UTF-8 text and cannot remove these itself.
    const auto removed = qScopeGuard([&] {
        for (const QByteArray& made : {latin1, onlyFF, newline}) ::rmdir(made.constData());
    });
    for (const QByteArray& made : {latin1, onlyFF, newline}) ASSERT_EQ(::mkdir(made.constData(), 0700), 0);
    const struct {
        QString cwd;
        QByteArray expected;
    } cases[] = {{elsewhere.path(), elsewhereCanonical},
                 {QString(""), homeCanonical},
                 {nativepath::decode(latin1), latin1},
                 {nativepath::decode(onlyFF), onlyFF},
                 {nativepath::decode(newline), newline}};
    for (const auto& c : cases) {
        ShellHarness harness(settings());
        ASSERT_TRUE(harness.start("/bin/sh", c.cwd));
        EXPECT_EQ(harness.run("pwd -P").trimmed(), c.expected);
    }
}

TEST_F(PtyTest, AFreshSessionNamesItsHistoryFileWithANewIdentifier) {
    PtySession a(QString(), settings());
    PtySession b(QString(), settings());
    EXPECT_FALSE(a.tabId().isEmpty());
    EXPECT_NE(a.tabId(), b.tabId());
    EXPECT_EQ(a.historyFilePath(), home.path() + "/.local/state/dunmar/history/" + a.tabId());
}

// en_US.UTF-8 is often not installed on Linux; naming it anyway makes every program warn that it
// cannot change the locale and fall back to ASCII.
TEST_F(PtyTest, TheShellRunsInAnInstalledUtf8Locale) {
    EXPECT_EQ(shellLocaleName(), isLocaleInstalled("en_US.UTF-8") ? "en_US.UTF-8" : "C.UTF-8");
    EXPECT_TRUE(isLocaleInstalled(shellLocaleName().constData()));
    EXPECT_FALSE(isLocaleInstalled("xx_NOWHERE.UTF-8"));

    ShellHarness harness(settings());
    ASSERT_TRUE(harness.start("/bin/bash"));
    // A login bash that cannot set its locale says so on standard error.
    EXPECT_EQ(harness.run("bash -c 'echo fine' 2>&1"), "fine\n");
    EXPECT_EQ(harness.run("locale charmap 2>&1"), "UTF-8\n");
    EXPECT_EQ(harness.run("printf '\\u00e9' | wc -m"), "1\n");
}

TEST_F(PtyTest, TheShellInheritsNoStrayDescriptorsAndNoIgnoredSignals) {
    // A descriptor opened without close-on-exec, as a library might, and signals a parent ignored.
    int leak[2];
    ASSERT_EQ(::pipe(leak), 0);
    struct sigaction ignore {
    }, oldXfsz{}, oldVtalrm{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &oldXfsz);
    ::sigaction(SIGVTALRM, &ignore, &oldVtalrm);
    ShellHarness harness(settings());
    const bool started = harness.start("/bin/bash");
    ::sigaction(SIGXFSZ, &oldXfsz, nullptr);
    ::sigaction(SIGVTALRM, &oldVtalrm, nullptr);
    ASSERT_TRUE(started);

    const QByteArray fds = harness.run(QStringLiteral("ls /proc/$$/fd | tr '\\n' ' '"));
    const QList<QByteArray> open = fds.simplified().split(' ');
    EXPECT_FALSE(open.contains(QByteArray::number(leak[0])) || open.contains(QByteArray::number(leak[1])))
        << "open in the shell: " << fds.constData();
    // Bits 24 and 25 of the ignored-signal mask are SIGXFSZ and SIGVTALRM.
    EXPECT_EQ(harness.run(QStringLiteral(
                  "m=$(awk '/^SigIgn/{print $2}' /proc/self/status); echo $(( (0x$m >> 24) & 3 ))")),
              "0\n");
    ::close(leak[0]);
    ::close(leak[1]);
}

// Once the user has chosen a prompt theme, a new bash or zsh loads it after the user's own start-up
// files, which still run: their variables are set, their prompt is replaced by the theme's, and
// ZDOTDIR is the user's again. Without a choice the user's own prompt stays, and other shells
// start as they always do.
TEST_F(PtyTest, AChosenPromptThemeLoadsInBashAndZshAfterTheUsersOwnStartupFiles) {
    const QString zdot = home.filePath("zdot");
    ASSERT_TRUE(QDir().mkpath(zdot));
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(home.filePath(".bash_profile"), "PS1='bare> '; USERMARK=bash-profile\n");
    write(home.filePath(".profile"), "PS1='bare> '; USERMARK=profile\n");
    write(home.filePath(".zshrc"), "PROMPT='bare> '; USERMARK=zshrc\n");
    write(zdot + "/.zshrc", "PROMPT='bare> '; USERMARK=own-zdotdir\n");

    struct Case {
        const char* what;
        QString shell;
        bool chosen;
        QByteArray userZdotdir; // empty: none
        QByteArray mark;        // what the user's own file set
        bool themed;
    };
    const Case cases[] = {
        {"bash", "/bin/bash", true, {}, "bash-profile", true},
        {"bash without a choice", "/bin/bash", false, {}, "bash-profile", false},
        {"zsh", "/bin/zsh", true, {}, "zshrc", true},
        {"zsh with a ZDOTDIR of the user's", "/bin/zsh", true, QFile::encodeName(zdot), "own-zdotdir", true},
        {"zsh without a choice", "/bin/zsh", false, {}, "zshrc", false},
        {"dash", "/usr/bin/dash", true, {}, "profile", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedVariable zdotdir("ZDOTDIR", c.userZdotdir);
        pane.promptTheme = QStringLiteral("retro");
        pane.promptThemeChosen = c.chosen;
        PtySessionSettings withScripts = settings();
        withScripts.shellConfigDir = QStringLiteral(DUNMAR_SHELL_DIR);
        ShellHarness harness(withScripts);
        ASSERT_TRUE(harness.start(c.shell));
        // The retro prompt ends in "]$"; the user's own is "bare> ".
        ASSERT_TRUE(harness.waitFor(c.themed ? "]$" : "bare> ")) << harness.outputSince(0).constData();
        EXPECT_EQ(harness.outputSince(0).contains("bare> "), !c.themed) << harness.outputSince(0).constData();
        EXPECT_EQ(harness.run("echo \"[$USERMARK] [${ZDOTDIR-none}]\"").trimmed(),
                  "[" + c.mark + "] [" + (c.userZdotdir.isEmpty() ? QByteArray("none") : c.userZdotdir) +
                      "]");
        EXPECT_EQ(harness.run("echo \"[${DUNMAR_USER_ZDOTDIR-none}]\"").trimmed(), "[none]");
    }
}
