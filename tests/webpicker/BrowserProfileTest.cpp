// The picker's browser profile folder: private, never a folder someone else made first.
#include "webpicker/BrowserProfile.h"

#include "support/QtWarnings.h"
#include "support/ScopedVariable.h"
#include "support/SocketFolder.h"
#include "webpicker/BrowserLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
}

QString userDataDir(const browser::Command& command) {
    for (const QString& argument : command.arguments)
        if (argument.startsWith("--user-data-dir=")) return argument.mid(int(strlen("--user-data-dir=")));
    return {};
}

} // namespace

TEST(BrowserProfile, IsAPrivateFolderInTheRuntimeFolderOrAFreshTemporaryOne) {
    QTemporaryDir runtime;
    const ScopedVariable browserVariable(browser::kBrowserVariable, "true");
    {
        const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QString expected = runtime.filePath("dunmar-chrome-debug-9222");
        EXPECT_EQ(browser::profileFolder(9222), expected);
        EXPECT_EQ(modeOf(expected), 0700u);
        // One left by an earlier run with a wider mode is made private.
        ASSERT_EQ(::chmod(QFile::encodeName(expected).constData(), 0755), 0);
        const std::optional<browser::Command> command = browser::launchCommand(9222);
        ASSERT_TRUE(command);
        EXPECT_EQ(userDataDir(*command), expected);
        EXPECT_EQ(modeOf(expected), 0700u);
        QDir(command->temporaryFolder).removeRecursively();
    }
    {
        // No runtime folder: mkdtemp's folder, the same one for the rest of the run.
        const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", {});
        const std::optional<QString> made = browser::profileFolder(9221);
        ASSERT_TRUE(made);
        EXPECT_TRUE(made->startsWith(QDir::tempPath() + "/dunmar-chrome-debug-9221-")) << made->toStdString();
        EXPECT_EQ(modeOf(*made), 0700u);
        EXPECT_EQ(browser::profileFolder(9221), made);
        ASSERT_TRUE(QDir(*made).removeRecursively());
        EXPECT_EQ(browser::profileFolder(9221), made) << "made again when removed";
        EXPECT_EQ(modeOf(*made), 0700u);
        QDir(*made).removeRecursively();
    }
}

// A Chromium-family browser makes its single-instance socket in a folder of its own in its temporary
// folder, and stops at once when that path is too long for a socket address. Its temporary folder
// is a private one of ours, never the shared /tmp where what it leaves would outlive it: in the
// runtime folder, or where that is too long for the socket, a folder of this user's in /tmp.
TEST(BrowserProfile, TheBrowserGetsATemporaryFolderOfOursItsSocketFitsIn) {
    const ScopedVariable browserVariable(browser::kBrowserVariable, "true");
    const testsupport::SocketFolder shortRuntime(64);
    const QString shortPath = QString::fromStdString(shortRuntime.path());
    QTemporaryDir longRuntime(QDir::tempPath() + "/" + QString(60, 'r') + "-XXXXXX");
    ASSERT_TRUE(longRuntime.isValid());
    const QString fallback = QStringLiteral("/tmp/dunmar-chrome-%1-9222").arg(::geteuid());
    struct Case {
        QString runtime;
        QString expected;
    };
    const Case cases[] = {
        {shortPath, shortPath + "/dunmar-chrome-tmp-9222"},
        {longRuntime.path(), fallback},
        {QString(), fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runtime.toStdString());
        const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", QFile::encodeName(c.runtime));
        EXPECT_EQ(browser::temporaryFolder(9222), c.expected);
        const std::optional<browser::Command> command = browser::launchCommand(9222);
        ASSERT_TRUE(command);
        EXPECT_EQ(command->temporaryFolder, c.expected);
        EXPECT_EQ(modeOf(c.expected), 0700u);
        EXPECT_LE(QFile::encodeName(c.expected).size() + 48, 107);
        QDir(c.expected).removeRecursively();
        if (c.runtime.isEmpty()) QDir(*browser::profileFolder(9222)).removeRecursively();
    }
    // A folder of that name in /tmp that another user made is never used.
    const qtwarnings::Expected refused(QStringLiteral("belongs to another user"));
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", QFile::encodeName(longRuntime.path()));
    // As root the folder is handed to nobody; otherwise a link to a folder of root's stands in for it.
    if (::geteuid() == 0)
        ASSERT_TRUE(QDir().mkpath(fallback) &&
                    ::chown(QFile::encodeName(fallback).constData(), 65534, 65534) == 0);
    else
        ASSERT_TRUE(QFile::link("/", fallback));
    EXPECT_FALSE(browser::launchCommand(9222)) << "a browser would keep its files in someone else's folder";
    QFile::remove(fallback);
    QDir().rmdir(fallback);
}

// A folder at the profile's place that this user did not make is never used: no browser starts
// with it.
TEST(BrowserProfile, AFolderSomeoneElseMadeIsRefused) {
    QTemporaryDir runtime;
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const ScopedVariable browserVariable(browser::kBrowserVariable, "true");
    const QString folder = runtime.filePath("dunmar-chrome-debug-9222");
    const QByteArray path = QFile::encodeName(folder);
    // The program logs each refusal.
    const qtwarnings::Expected refusedFolder(QStringLiteral("belongs to another user"));
    const qtwarnings::Expected refusedFile(QStringLiteral("is not a folder"));
    struct Case {
        const char* name;
        std::function<bool()> make;
    };
    const std::vector<Case> cases{
        {"a folder of another user",
         [&] {
             // As root the folder is handed to nobody; otherwise a link to a folder of root's stands
             // in for it.
             if (::geteuid() == 0)
                 return QDir().mkpath(folder) && ::chown(path.constData(), 65534, 65534) == 0;
             return QFile::link("/", folder);
         }},
        {"a file",
         [&] {
             QFile f(folder);
             return f.open(QIODevice::WriteOnly);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(c.make());
        QString problem;
        EXPECT_FALSE(browser::profileFolder(9222, &problem));
        EXPECT_FALSE(problem.isEmpty());
        EXPECT_FALSE(browser::launchCommand(9222)) << "a browser would start with someone else's profile";
    }
}
