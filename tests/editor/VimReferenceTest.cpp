// vim mode against vim itself: each key string is typed into the real vim (vim.tiny, no vimrc) on
// a pseudo-terminal, written with :wq, and the file it leaves must be the text our mode leaves.
#include "ModeTestDocument.h"
#include "editor/VimMode.h"
#include "support/TerminalProgram.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace editortest;

namespace {

// "<esc>" and "<cr>" as the bytes a terminal sends for them.
QByteArray terminalBytes(const QString& keys) {
    QString out = keys;
    out.replace(QLatin1String("<esc>"), QStringLiteral("\x1b"));
    out.replace(QLatin1String("<cr>"), QStringLiteral("\r"));
    return out.toUtf8();
}

// Types `keys` and then ":wq" into vim editing `path`; false when vim did not end in time.
bool runVim(const QString& vim, const QString& path, const QString& keys) {
    // A plain terminal: vim asks it nothing and no start-up file changes a key.
    return terminalprogram::run({{vim, "-u", "NONE", "-N", "-n", "-i", "NONE", path},
                                 "dumb",
                                 {},
                                 terminalBytes(keys) + QByteArray("\x1b:wq\r")});
}

QString runOurs(const QString& text, const QString& keys) {
    VimMode vim;
    ModeTestDocument document(text, 0);
    for (const ModeKey& key : modeKeys(keys)) {
        if (vim.subMode() == VimSubMode::insert && key.key != Qt::Key_Escape)
            document.type(key.text);
        else
            document.apply(vim.handleKey(key, document));
    }
    return document.text();
}

} // namespace

TEST(VimReference, LineCommandsLeaveTheFileAsVimDoes) {
    const QString vim = QStandardPaths::findExecutable(QStringLiteral("vim.tiny"));
    ASSERT_FALSE(vim.isEmpty()) << "vim.tiny is missing (scripts/install-deps installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Texts that end in a line break, as vim writes them; the caret starts at the top.
    const struct {
        const char* text;
        const char* keys;
    } cases[] = {
        // The empty place after the final line break is no line: the deleted last line is put
        // back where it was, and j past the last line stays on it.
        {"abc\ndef\n", "jddp"},      {"abc\ndef\n", "yyjjp"},    {"abc\ndef\n", "jjjdd"},
        {"a\nb\nc\n", "yyjjjjp"},    {"a\nb\nc\n", "jjddkp"},    {"abc\ndef\n", "jjox<esc>"},
        {"abc\ndef\n", "jdddd"},     {"abc\n", "ddp"},           {"a\n\nb\n", "jddp"},
        {"a\nb\nc\n", "ddp"},        {"a\nb\nc\n", "yyjddp"},    {"abc\ndef\n", "jyykp"},
        {"abc\ndef\n", "ox<esc>jp"}, {"abc\ndef\n", "$ax<esc>"},
    };
    for (const auto& c : cases) {
        const QString label = QString::fromUtf8(c.text).replace(u'\n', QLatin1String("⏎")) + " / " + c.keys;
        const QString path = dir.filePath(QStringLiteral("case.txt"));
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        ASSERT_TRUE(runVim(vim, path, QString::fromUtf8(c.keys))) << label.toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString byVim = QString::fromUtf8(file.readAll());
        file.close();
        EXPECT_EQ(runOurs(QString::fromUtf8(c.text), QString::fromUtf8(c.keys)), byVim)
            << label.toStdString();
    }
}
