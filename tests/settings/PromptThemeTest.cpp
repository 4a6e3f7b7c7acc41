/*
 * Tests the prompt-theme settings: the list of names and the lookups by index, the command line
 * that switches the theme, and the installed theme scripts run in real bash and zsh. runShell
 * starts a shell with a fixed environment and without the user's startup files.
 * expandedPromptScript sources the loader and prints the prompt twice, raw and as drawn, each
 * between its own marker and ">>", and `between` cuts each one back out.
 */
#include "SettingsTestSupport.h"
#include "settings/PromptThemes.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

using namespace settingstest;

namespace {

// The scripts as the build installs them beside the executable.
QString installedShellDir() {
    return qEnvironmentVariable("DUNMAR_BUILD_DIR") + QStringLiteral("/Dunmar/shell");
}

struct ShellRun {
    // Stays -1, with empty output, when the shell does not finish within 20 seconds.
    int exitCode = -1;
    QString out;
    QString err;
};

ShellRun runShell(const QString& shell, const QString& script, const QString& workingDirectory,
                  const QMap<QString, QString>& extraEnvironment = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Terminal and locale are fixed so the run does not depend on the caller's, and the inherited
    // theme variable is removed so that only extraEnvironment, inserted afterwards, chooses the
    // theme.
    environment.insert("TERM", "xterm-256color");
    environment.insert("LC_ALL", "C.UTF-8");
    environment.remove("PK_PROMPT_THEME");
    for (auto it = extraEnvironment.begin(); it != extraEnvironment.end(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    // zsh without the user's startup files, bash without them too: only the theme counts.
    const QStringList arguments =
        shell == "zsh" ? QStringList{"-f", "-c", script} : QStringList{"--norc", "-c", script};
    process.start(shell, arguments);
    ShellRun run;
    if (!process.waitForFinished(20000)) return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A repository on branch "main" to draw the prompts in.
QString makeRepository(const QTemporaryDir& dir) {
    const QString repo = dir.path() + "/dev";
    QDir().mkpath(repo);
    QProcess git;
    git.setWorkingDirectory(repo);
    // "-b main" gives the branch name the drawn prompts are checked for; git's result is not
    // checked.
    git.start("git", {"init", "-q", "-b", "main", "."});
    git.waitForFinished(20000);
    return repo;
}

// Sources the loader for `theme` and prints the prompt as the shell would draw it.
QString expandedPromptScript(const QString& shell, const QString& loader) {
    const QString source = "source " + settings::shellSingleQuote(loader) + "; ";
    // zsh prints $PROMPT raw with print -rn, then expanded with -P; bash prints PS1 raw and then
    // expanded through ${PS1@P}.
    if (shell == "zsh")
        return source + "print -rn -- \"PROMPT<<$PROMPT>>\"; print -rnP -- \"DRAWN<<$PROMPT>>\"";
    return source + "printf 'PROMPT<<%s>>' \"$PS1\"; printf 'DRAWN<<%s>>' \"${PS1@P}\"";
}

// Returns the text after `open` up to the next ">>", or an empty string when `open` is absent; for
// example, between("PROMPT<<x>>DRAWN<<y>>", "DRAWN<<") gives "y". With no closing ">>" the length
// turns negative and mid returns the rest of the text.
QString between(const QString& text, const QString& open) {
    const qsizetype start = text.indexOf(open);
    if (start < 0) return QString();
    const qsizetype from = start + open.size();
    return text.mid(from, text.indexOf(">>", from) - from);
}

} // namespace

TEST(PromptThemes, NamesAndIndices) {
    EXPECT_EQ(settings::promptThemeNames(),
              (QStringList{"default", "cyberpunk", "minimal", "powerline", "retro", "lambda", "starship"}));
    // Out-of-range indices (9, -1) give "default", and the lookup by name is case-sensitive, so
    // "Starship" gives index 0.
    EXPECT_EQ(settings::promptThemeName(4), "retro");
    EXPECT_EQ(settings::promptThemeName(9), "default");
    EXPECT_EQ(settings::promptThemeName(-1), "default");
    EXPECT_EQ(settings::promptThemeIndex("starship"), 6);
    EXPECT_EQ(settings::promptThemeIndex("Starship"), 0);
}

TEST(PromptThemes, CommandQuotesEveryValuePosixStyle) {
    EXPECT_EQ(
        settings::promptThemeCommand("retro", "/opt/dunmar/shell"),
        " export PK_PROMPT_THEME='retro'; source '/opt/dunmar/shell/themes/pk-theme-loader.sh'; clear\n");
    // A quote closes the quoted span, is written as \', and reopens it, so "it's" becomes
    // 'it'\''s'; $HOME stays literal inside single quotes, and the empty string becomes ''.
    EXPECT_EQ(settings::shellSingleQuote("it's $HOME"), R"('it'\''s $HOME')");
    EXPECT_EQ(settings::shellSingleQuote(""), "''");
    // A theme name containing quotes and semicolons stays a single quoted word.
    EXPECT_EQ(settings::promptThemeCommand("x';rm -rf ~;'", "/d"),
              R"( export PK_PROMPT_THEME='x'\'';rm -rf ~;'\'''; source '/d/themes/pk-theme-loader.sh'; clear)"
              "\n");
}

TEST(PromptThemes, CommandRunsInARealShellFromAFolderWithQuotesInItsName) {
    // The scripts copied under a folder name that would break naive quoting.
    QTemporaryDir dir;
    // The folder name holds a single quote and a command substitution; if the quoting broke, the
    // shell would run touch and create "pwned" in the working directory, which is checked
    // afterwards.
    const QString shellDir = dir.path() + "/it's $(touch pwned) dir/shell";
    // Copies every file, hidden ones included, keeping its path relative to the installed folder.
    QDirIterator files(installedShellDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int themes = 0;
    while (files.hasNext()) {
        const QString source = files.next();
        const QString relative = source.mid(installedShellDir().size());
        const QString target = shellDir + relative;
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(source, target));
        if (relative.startsWith("/themes/")) ++themes;
    }
    ASSERT_EQ(themes, 8) << "the build installs the loader and seven themes beside the executable";

    for (const QString shell : {"bash", "zsh"}) {
        SCOPED_TRACE(shell.toStdString());
        const QString line = settings::promptThemeCommand("lambda", shellDir);
        const QString print =
            shell == "zsh" ? "print -rn -- \"PROMPT<<$PROMPT>>\"" : "printf 'PROMPT<<%s>>' \"$PS1\"";
        // The switching command line is run first, then the prompt is printed, with the temporary
        // folder as the working directory so that a stray file would land there.
        const ShellRun run = runShell(shell, line + print + "\n", dir.path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(between(run.out, "PROMPT<<").contains("λ")) << run.out.toStdString();
        EXPECT_FALSE(QFile::exists(dir.path() + "/pwned"));
    }
}

TEST(PromptThemes, EveryThemeSetsAPromptInBashAndZsh) {
    const QString loader = installedShellDir() + "/themes/pk-theme-loader.sh";
    ASSERT_TRUE(QFile::exists(loader));
    QTemporaryDir dir;
    const QString repo = makeRepository(dir);
    // Only these themes are expected to show the branch; "default" and "minimal" must not.
    const QStringList showBranch{"cyberpunk", "powerline", "retro", "lambda", "starship"};

    for (const QString shell : {"bash", "zsh"}) {
        QMap<QString, QString> prompts;
        for (const QString& theme : settings::promptThemeNames()) {
            SCOPED_TRACE((shell + " " + theme).toStdString());
            const ShellRun run =
                runShell(shell, expandedPromptScript(shell, loader), repo, {{"PK_PROMPT_THEME", theme}});
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.err, "");
            const QString prompt = between(run.out, "PROMPT<<");
            const QString drawn = between(run.out, "DRAWN<<");
            EXPECT_FALSE(prompt.trimmed().isEmpty());
            EXPECT_FALSE(drawn.trimmed().isEmpty());
            EXPECT_FALSE(drawn.contains("__pk_git_segment")) << "the branch helper runs when drawn";
            EXPECT_EQ(drawn.contains("main"), showBranch.contains(theme)) << drawn.toStdString();
            prompts.insert(theme, prompt);
        }
        // The raw prompts of the seven themes must all differ from one another.
        EXPECT_EQ(QSet<QString>(prompts.begin(), prompts.end()).size(), 7) << "seven different prompts";

        // Unknown or hostile names fall back to the default theme instead of picking a file.
        for (const QString name : {"", "fancy", "../../../etc/passwd", "default; echo hi"}) {
            SCOPED_TRACE((shell + " [" + name + "]").toStdString());
            const ShellRun run =
                runShell(shell, expandedPromptScript(shell, loader), repo, {{"PK_PROMPT_THEME", name}});
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(between(run.out, "PROMPT<<"), prompts.value("default"));
        }

        // Outside a repository the branch part disappears quietly.
        const ShellRun plain =
            runShell(shell, expandedPromptScript(shell, loader), dir.path(),
                     {{"PK_PROMPT_THEME", "retro"}, {"GIT_CEILING_DIRECTORIES", dir.path()}});
        EXPECT_EQ(plain.err, "");
        EXPECT_FALSE(between(plain.out, "DRAWN<<").contains("("));
    }
}
