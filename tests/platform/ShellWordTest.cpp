// One word for every shell: what shellword::quote writes, and what real shells of each family
// (POSIX shells, fish, the csh family) read back from it.
#include "platform/ShellWord.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Texts whose characters mean something to one shell family or another.
const QStringList kHostile{
    "plain", "my user", "o'neil",    "a\\",        "a\\'b",       "\\'",   "'",         "\\\\",
    "!!",    "x!y",     "!$",        "$(touch M)", "`touch M`",   "$HOME", "~root",     "*",
    "{a,b}", "%self",   "a#b",       "\"q\"",      "a;b|c&d>e<f", "(x)",   "[x]",       "^x",
    "a%%b",  "",        "tab\there", "café",       "e\u0301",     "😀",     "/keys/a~b", "-oProxyCommand=x"};

} // namespace

TEST(ShellWord, BareOnlyWhereNoShellReadsAnythingAndNeverABackslashOrBangInQuotes) {
    const struct {
        QString in, out;
    } cases[] = {
        {"deploy", "deploy"},
        {"a.b-c_d+e:f@g/h", "a.b-c_d+e:f@g/h"},
        {"café", "café"},
        {"/tmp/ÄÖü/日本語/Ελληνικά٣", "/tmp/ÄÖü/日本語/Ελληνικά٣"},
        {"", "''"},
        {"my user", "'my user'"},
        {"o'neil", "'o'\\''neil'"},
        {"a\\", "'a'\\\\"},
        {"x!y", "'x'\\!'y'"},
        {"'", "\\'"},
        {"$HOME", "'$HOME'"},
        {"~root", "'~root'"},
        {"e\u0301", "'e\u0301'"}, // a combining mark is not a letter
    };
    for (const auto& c : cases) EXPECT_EQ(shellword::quote(c.in), c.out) << c.in.toStdString();
    for (const QString& text : kHostile) {
        const QString word = shellword::quote(text);
        bool quoted = false;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (!quoted && word[i] == u'\\') {
                ++i;
                continue;
            }
            if (word[i] == u'\'') {
                quoted = !quoted;
            } else if (quoted) {
                EXPECT_FALSE(word[i] == u'\\' || word[i] == u'!') << word.toStdString();
            }
        }
        EXPECT_FALSE(quoted) << word.toStdString();
    }
}

// Each text, as one word of a command line, reaches the command as exactly itself in every shell.
TEST(ShellWord, EveryShellFamilyReadsTheWordBackAsTheText) {
    QStringList words;
    for (const QString& text : kHostile) words << shellword::quote(text);
    const QString line = "printf '%s\\0' " + words.join(' ');
    for (const char* shell :
         {"/bin/sh", "/bin/bash", "/bin/zsh", "/usr/bin/ksh", "/usr/bin/fish", "/usr/bin/tcsh"}) {
        SCOPED_TRACE(shell);
        ASSERT_TRUE(QFile::exists(shell)) << "missing: scripts/install-deps installs it";
        QProcess process;
        process.setWorkingDirectory(QDir::tempPath());
        process.start(shell, {"-c", line});
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        QStringList read = QString::fromUtf8(process.readAllStandardOutput()).split(QChar(0));
        ASSERT_FALSE(read.isEmpty());
        read.removeLast();
        EXPECT_EQ(read, kHostile);
    }
}
