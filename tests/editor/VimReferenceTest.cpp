// vim mode against vim itself: each key string is typed into the real vim (vim.tiny, no vimrc) on
// a pseudo-terminal, written with :wq, and the file it leaves must be the text our mode leaves.
#include "ModeTestDocument.h"
#include "editor/VimMode.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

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
    int master = -1;
    struct winsize size = {24, 80, 0, 0};
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return false;
    if (pid == 0) {
        // A plain terminal: vim asks it nothing and no start-up file changes a key.
        setenv("TERM", "dumb", 1);
        const QByteArray program = QFile::encodeName(vim), file = QFile::encodeName(path);
        execl(program.constData(), program.constData(), "-u", "NONE", "-N", "-n", "-i", "NONE",
              file.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const QByteArray input = terminalBytes(keys) + QByteArray("\x1b:wq\r");
    qsizetype written = 0;
    QDeadlineTimer deadline(20000);
    int status = 0;
    bool ended = false;
    while (!deadline.hasExpired()) {
        // vim's screen is read and dropped so that its writes never block.
        pollfd fd{master, short(POLLIN | (written < input.size() ? POLLOUT : 0)), 0};
        if (::poll(&fd, 1, 100) < 0 && errno != EINTR) break;
        char buffer[4096];
        if (fd.revents & POLLIN) (void)::read(master, buffer, sizeof buffer);
        if ((fd.revents & POLLOUT) && written < input.size()) {
            const ssize_t n = ::write(master, input.constData() + written, size_t(input.size() - written));
            if (n > 0) written += n;
        }
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        if (fd.revents & (POLLHUP | POLLERR)) {
            ended = ::waitpid(pid, &status, 0) == pid;
            break;
        }
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::close(master);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
