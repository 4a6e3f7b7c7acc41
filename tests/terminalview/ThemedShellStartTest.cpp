// A chosen prompt theme loads in a new bash or zsh after the user's own start-up files, and the
// shell is the login shell it is without a theme: each user file read once, in the shell's order,
// "logout" ends it and the logout file runs. Checked in real shells on pseudo-terminals.
#include "terminalview/ThemedShellStart.h"

#include "ShellHarness.h"
#include "support/ScopedVariable.h"
#include "terminalview/PtyLaunch.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <functional>
#include <utility>

namespace {
void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

QByteArray readWords(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().simplified();
}

// A copy of the program's shell folder at `target`.
bool copyShellFolder(const QString& target) {
    const QDir source(QStringLiteral(DUNMAR_SHELL_DIR));
    QDirIterator it(source.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = target + QLatin1Char('/') + source.relativeFilePath(from);
        if (!QDir().mkpath(QFileInfo(to).path()) || !QFile::copy(from, to)) return false;
    }
    return true;
}

// Each start-up file notes its name in ~/reads when it runs.
QByteArray noting(const char* name, const QByteArray& more = {}) {
    return QByteArray("echo ") + name + " >>\"$HOME/reads\"\n" + more;
}

struct UserFile {
    const char* name;
    QByteArray text;
};

struct LoginCase {
    const char* what;
    const char* shell;
    QList<UserFile> files;
    QByteArray userEnv;    // the user's ENV (bash), empty: none
    bool userZdotdir;      // zsh: the user's files are in ~/zdot, named by ZDOTDIR
    QByteArray reads;      // the start-up files read, in order, before the logout
    QByteArray logoutFile; // added to the reads by "logout"
};

class ThemedShellStartTest : public PtyTest {
protected:
    // A session for a home folder of its own, with or without the retro theme chosen.
    PtySessionSettings settingsFor(const QString& caseHome, bool themed) {
        pane.promptTheme = QStringLiteral("retro");
        pane.promptThemeChosen = themed;
        PtySessionSettings s(caseHome, pane);
        s.shellConfigDir = QStringLiteral(DUNMAR_SHELL_DIR);
        return s;
    }
    // What a launch plan is made from, with the retro theme and our start-up files.
    PtyLaunchOptions launchOptions() const {
        PtyLaunchOptions options;
        options.homeDirectory = home.path();
        options.tabId = QStringLiteral("TAB");
        options.promptTheme = QStringLiteral("retro");
        options.shellConfigDir = QStringLiteral(DUNMAR_SHELL_DIR);
        return options;
    }
};

// The retro prompt ends in "]$"; the user's own files set "bare> ".
constexpr char kThemePrompt[] = "]$";
constexpr char kUserPrompt[] = "bare> ";
} // namespace

TEST_F(ThemedShellStartTest, AThemedShellIsTheSameLoginShellAsWithoutATheme) {
    const QByteArray bashrc = noting("bashrc", "PS1='bare> '\n");
    const QByteArray zshrc = noting("zshrc", "PROMPT='bare> '; RPROMPT='right>'\n");
    const LoginCase cases[] = {
        {"bash whose .bash_profile reads .bashrc",
         "/bin/bash",
         {{".bash_profile", noting("bash_profile", ". ~/.bashrc\n")},
          {".bash_login", noting("bash_login")},
          {".profile", noting("profile")},
          {".bashrc", bashrc},
          {".bash_logout", noting("bash_logout")}},
         {},
         false,
         "bash_profile bashrc",
         "bash_logout"},
        {"bash with only a .profile",
         "/bin/bash",
         {{".profile", noting("profile", "PS1='bare> '\n")},
          {".bashrc", noting("bashrc")},
          {".bash_logout", noting("bash_logout")}},
         {},
         false,
         "profile",
         "bash_logout"},
        {"bash with a .bash_login and a .profile",
         "/bin/bash",
         {{".bash_login", noting("bash_login", "PS1='bare> '\n")},
          {".profile", noting("profile")},
          {".bash_logout", noting("bash_logout")}},
         {},
         false,
         "bash_login",
         "bash_logout"},
        // A login bash does not read ENV; the user's value stays for the programs that do.
        {"bash with an ENV of the user's",
         "/bin/bash",
         {{".bash_profile", noting("bash_profile", "PS1='bare> '\n")},
          {"shrc", noting("env")},
          {".bash_logout", noting("bash_logout")}},
         "shrc",
         false,
         "bash_profile",
         "bash_logout"},
        {"zsh",
         "/bin/zsh",
         {{".zshenv", noting("zshenv")},
          {".zprofile", noting("zprofile")},
          {".zshrc", zshrc},
          {".zlogin", noting("zlogin")},
          {".zlogout", noting("zlogout")}},
         {},
         false,
         "zshenv zprofile zshrc zlogin",
         "zlogout"},
        {"zsh with a ZDOTDIR of the user's",
         "/bin/zsh",
         {{".zprofile", noting("zprofile")},
          {".zshrc", zshrc},
          {".zlogin", noting("zlogin")},
          {".zlogout", noting("zlogout")}},
         {},
         true,
         "zprofile zshrc zlogin",
         "zlogout"},
    };
    for (const LoginCase& c : cases) {
        QByteArray stateWithoutTheme;
        for (const bool themed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (themed ? ", themed" : ", no theme"));
            const QString caseHome = home.filePath(QStringLiteral("case-%1").arg(themed));
            ASSERT_TRUE(QDir(caseHome).removeRecursively() && QDir().mkpath(caseHome));
            const QString userFolder = c.userZdotdir ? caseHome + QStringLiteral("/zdot") : caseHome;
            ASSERT_TRUE(QDir().mkpath(userFolder));
            for (const UserFile& file : c.files) writeFile(userFolder + '/' + file.name, file.text);
            const QByteArray userEnv =
                c.userEnv.isEmpty() ? QByteArray() : QFile::encodeName(caseHome) + '/' + c.userEnv;
            const ScopedVariable homeVariable("HOME", QFile::encodeName(caseHome));
            const ScopedVariable envVariable("ENV", userEnv);
            const ScopedVariable zdotdirVariable("ZDOTDIR", c.userZdotdir ? QFile::encodeName(userFolder)
                                                                          : QByteArray());

            ShellHarness harness(settingsFor(caseHome, themed));
            ASSERT_TRUE(harness.start(c.shell));
            ASSERT_TRUE(harness.waitFor(themed ? kThemePrompt : kUserPrompt))
                << harness.outputSince(0).constData();
            EXPECT_EQ(harness.outputSince(0).contains(kUserPrompt), !themed)
                << harness.outputSince(0).constData();
            // A right prompt of the user's stays beside the theme's.
            if (QByteArray(c.shell).endsWith("zsh")) {
                EXPECT_TRUE(harness.waitFor("right>")) << harness.outputSince(0).constData();
                EXPECT_EQ(harness.run("echo \"$RPROMPT\""), "right>\n");
            }

            EXPECT_EQ(readWords(caseHome + "/reads"), c.reads);
            EXPECT_EQ(harness.run(QByteArray(c.shell).endsWith("zsh") ? "echo ${options[login]}"
                                                                      : "shopt login_shell | cut -f2"),
                      "on\n");
            EXPECT_EQ(harness.run("echo \"$0\""), QByteArray(c.shell) + '\n');
            EXPECT_EQ(harness.run("echo \"[${ENV-none}] [${ZDOTDIR-none}] [${DUNMAR_USER_ENV-none}] "
                                  "[${DUNMAR_USER_ZDOTDIR-none}]\""),
                      "[" + (userEnv.isEmpty() ? QByteArray("none") : userEnv) + "] [" +
                          (c.userZdotdir ? QFile::encodeName(userFolder) : QByteArray("none")) +
                          "] [none] [none]\n");
            if (QByteArray(c.shell).endsWith("bash")) {
                // Nothing of starting through our file is left in the shell's options.
                const QByteArray state =
                    harness.run("shopt -p; set +o; echo \"$- $MAILCHECK ${POSIXLY_CORRECT-none}\"");
                ASSERT_FALSE(state.isEmpty());
                if (themed)
                    EXPECT_EQ(state, stateWithoutTheme);
                else
                    stateWithoutTheme = state;
            }

            const qint64 beforeLogout = harness.mark();
            harness.session.write(QStringLiteral("logout\r"));
            // A shell that is not a login shell refuses and stays.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return harness.endedCount > 0 ||
                           harness.outputSince(beforeLogout).contains("not login shell");
                },
                testsupport::kPatienceMs));
            EXPECT_EQ(harness.endedCount, 1) << harness.outputSince(beforeLogout).constData();
            if (harness.endedCount > 0) {
                EXPECT_EQ(readWords(caseHome + "/reads"), c.reads + ' ' + c.logoutFile);
            }
        }
    }
}

// The path of our file reaches bash through ENV, which bash expands: a program folder whose name
// holds shell syntax is still only a name.
TEST_F(ThemedShellStartTest, AProgramFolderNamedWithShellSyntaxIsOnlyAName) {
    const QString folder =
        home.filePath(QStringLiteral("a $(touch made-by-env) `touch made-too` \"q\" \\ $HOME"));
    ASSERT_TRUE(copyShellFolder(folder + "/shell"));
    writeFile(home.filePath(".bash_profile"), "PS1='bare> '\n");
    pane.promptTheme = QStringLiteral("retro");
    pane.promptThemeChosen = true;
    PtySessionSettings s = settings();
    s.shellConfigDir = folder + "/shell";
    ShellHarness harness(s);
    ASSERT_TRUE(harness.start("/bin/bash"));
    ASSERT_TRUE(harness.waitFor(kThemePrompt)) << harness.outputSince(0).constData();
    EXPECT_EQ(harness.run("shopt login_shell | cut -f2"), "on\n");
    EXPECT_FALSE(QFileInfo::exists(home.filePath("made-by-env")));
    EXPECT_FALSE(QFileInfo::exists(home.filePath("made-too")));
}

// A bash that the environment puts in POSIX mode reads only the user's ENV; it starts as it does
// without a theme rather than lose that file. Each way bash has of being put there.
TEST_F(ThemedShellStartTest, ABashInPosixModeFromTheEnvironmentStartsAsWithoutATheme) {
    writeFile(home.filePath("shrc"), noting("env", "PS1='bare> '\n"));
    writeFile(home.filePath(".profile"), noting("profile"));
    const ScopedVariable env("ENV", QFile::encodeName(home.filePath("shrc")));
    const std::pair<const char*, QByteArray> switches[] = {
        {"POSIXLY_CORRECT", "y"}, {"POSIX_PEDANTIC", "1"}, {"SHELLOPTS", "braceexpand:posix:emacs"}};
    for (const auto& [name, value] : switches) {
        SCOPED_TRACE(name);
        QFile::remove(home.filePath("reads"));
        const ScopedVariable posix(name, value);
        pane.promptTheme = QStringLiteral("retro");
        pane.promptThemeChosen = true;
        PtySessionSettings s = settings();
        s.shellConfigDir = QStringLiteral(DUNMAR_SHELL_DIR);
        ShellHarness harness(s);
        ASSERT_TRUE(harness.start("/bin/bash"));
        ASSERT_TRUE(harness.waitFor(kUserPrompt)) << harness.outputSince(0).constData();
        EXPECT_EQ(harness.run("shopt login_shell | cut -f2; shopt -oq posix && echo posix"), "on\nposix\n");
        EXPECT_EQ(readWords(home.filePath("reads")), "env");
    }
}

// bash decides which start-up file to read by opening it: only a file that is not there at all
// sends it on to the next one. One that is there but cannot be read (a loop of links, a link
// through a file, a folder) is reported and ends the search; a link to nothing is not there.
TEST_F(ThemedShellStartTest, AStartUpFileThatCannotBeReadEndsTheSearchAsWithoutATheme) {
    struct Case {
        const char* what;
        std::function<bool(const QString& caseHome)> make; // makes ~/.bash_profile
    };
    const Case cases[] = {
        {"a link to itself",
         [](const QString& h) { return QFile::link(".bash_profile", h + "/.bash_profile"); }},
        {"a link through a file",
         [](const QString& h) { return QFile::link(h + "/.profile/x", h + "/.bash_profile"); }},
        {"a folder", [](const QString& h) { return QDir().mkpath(h + "/.bash_profile"); }},
        {"a link to nothing",
         [](const QString& h) { return QFile::link(h + "/nowhere", h + "/.bash_profile"); }},
    };
    for (const Case& c : cases) {
        QByteArray readsWithoutTheme;
        QByteArray complaintWithoutTheme;
        for (const bool themed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (themed ? ", themed" : ", no theme"));
            const QString caseHome = home.filePath(QStringLiteral("case-%1").arg(themed));
            ASSERT_TRUE(QDir(caseHome).removeRecursively() && QDir().mkpath(caseHome));
            ASSERT_TRUE(c.make(caseHome));
            writeFile(caseHome + "/.bash_login", noting("bash_login", "PS1='bare> '\n"));
            writeFile(caseHome + "/.profile", noting("profile", "PS1='bare> '\n"));
            const ScopedVariable homeVariable("HOME", QFile::encodeName(caseHome));
            ShellHarness harness(settingsFor(caseHome, themed));
            ASSERT_TRUE(harness.start("/bin/bash"));
            ASSERT_EQ(harness.run("echo up"), "up\n") << harness.outputSince(0).constData();
            // What bash said about the file, in its own words, whatever the home folder is called.
            const qsizetype at = harness.outputSince(0).indexOf(".bash_profile: ");
            const QByteArray complaint =
                at < 0 ? QByteArray() : harness.outputSince(0).mid(at).split('\r').first();
            const QByteArray reads = readWords(caseHome + "/reads");
            if (!themed) {
                readsWithoutTheme = reads;
                complaintWithoutTheme = complaint;
                continue;
            }
            EXPECT_EQ(reads, readsWithoutTheme);
            EXPECT_EQ(complaint, complaintWithoutTheme);
        }
    }
}

// Options that the environment gives bash (BASHOPTS, SHELLOPTS without "posix") are what they are
// without a theme, the two that starting in POSIX mode changes among them.
TEST_F(ThemedShellStartTest, ShellOptionsFromTheEnvironmentAreAsWithoutATheme) {
    writeFile(home.filePath(".bash_profile"), "PS1='bare> '\n");
    const ScopedVariable bashopts("BASHOPTS", "inherit_errexit:shift_verbose:extglob");
    const ScopedVariable shellopts("SHELLOPTS", "braceexpand:emacs:noclobber");
    QByteArray stateWithoutTheme;
    for (const bool themed : {false, true}) {
        SCOPED_TRACE(themed ? "themed" : "no theme");
        ShellHarness harness(settingsFor(home.path(), themed));
        ASSERT_TRUE(harness.start("/bin/bash"));
        ASSERT_TRUE(harness.waitFor(themed ? kThemePrompt : kUserPrompt))
            << harness.outputSince(0).constData();
        const QByteArray state = harness.run("shopt -p; set +o; echo \"${DUNMAR_USER_BASHOPTS-none}\"");
        ASSERT_FALSE(state.isEmpty());
        EXPECT_TRUE(state.contains("shopt -s inherit_errexit\n")) << state.constData();
        if (themed)
            EXPECT_EQ(state, stateWithoutTheme);
        else
            stateWithoutTheme = state;
    }
}

// Shells other than bash and zsh start exactly as they do without a theme.
TEST_F(ThemedShellStartTest, OtherShellsStartAsWithoutATheme) {
    PtyLaunchOptions options = launchOptions();
    const QList<QByteArray> inherited{"HOME=/home/u", "ENV=/home/u/.shrc", "ZDOTDIR=/home/u/z", "PATH=/bin"};
    for (const char* shell : {"/bin/sh", "/usr/bin/dash", "/usr/bin/ksh93", "/usr/bin/fish", "/usr/bin/tcsh",
                              "/bin/rbash", "/usr/bin/zsh-not-zsh"}) {
        SCOPED_TRACE(shell);
        options.shellPath = QString::fromLatin1(shell);
        options.loadPromptTheme = false;
        const PtyLaunchPlan plain = makeLaunchPlan(options, inherited);
        options.loadPromptTheme = true;
        const PtyLaunchPlan themed = makeLaunchPlan(options, inherited);
        EXPECT_EQ(themed.arguments, plain.arguments);
        EXPECT_EQ(themed.environment, plain.environment);
    }
    // bash and zsh differ only as the themed start needs.
    options.shellPath = QStringLiteral("/bin/bash");
    const PtyLaunchPlan bash = makeLaunchPlan(options, inherited);
    EXPECT_EQ(bash.arguments, (QList<QByteArray>{"/bin/bash", "--login", "--noprofile", "--posix"}));
    EXPECT_TRUE(bash.environment.contains("DUNMAR_USER_ENV=/home/u/.shrc"));
    EXPECT_TRUE(bash.environment.contains(
        "ENV=" + escapedForEnv(QFile::encodeName(bashStartFile(QStringLiteral(DUNMAR_SHELL_DIR))))));
    options.shellPath = QStringLiteral("/bin/zsh");
    const PtyLaunchPlan zsh = makeLaunchPlan(options, inherited);
    EXPECT_EQ(zsh.arguments, (QList<QByteArray>{"/bin/zsh", "--login"}));
    EXPECT_TRUE(zsh.environment.contains("DUNMAR_USER_ZDOTDIR=/home/u/z"));
}

// Two entries of one name in the inherited environment: the shell gets one, the first (the one
// this program reads), whatever its own rule for picking one would be; bash would take the last,
// and an ENV of the user's would win over ours.
TEST_F(ThemedShellStartTest, AVariableInheritedTwiceReachesTheShellOnce) {
    PtyLaunchOptions options = launchOptions();
    options.shellPath = QStringLiteral("/bin/bash");
    const QList<QByteArray> twice{"ENV=/home/u/.shrc", "TERM=dumb",        "ENV=/home/u/.other",
                                  "TERM=vt100",        "BASHOPTS=extglob", "BASHOPTS=nullglob"};
    for (const bool themed : {false, true}) {
        options.loadPromptTheme = themed;
        const PtyLaunchPlan plan = makeLaunchPlan(options, twice);
        QStringList names;
        for (const QByteArray& entry : plan.environment)
            names.append(QString::fromUtf8(entry.split('=').first()));
        EXPECT_EQ(names.removeDuplicates(), 0) << names.join(' ').toStdString();
        EXPECT_TRUE(
            plan.environment.contains(themed ? "DUNMAR_USER_ENV=/home/u/.shrc" : "ENV=/home/u/.shrc"));
        EXPECT_EQ(plan.environment.contains("DUNMAR_USER_BASHOPTS=extglob"), themed);
    }
}
