// A new version is run once in its check mode before it takes the install's place: one that cannot
// run here is refused with the reason while the old version is still in place. Before, such a copy
// went in, and once the watcher of its hand-over was killed, every start of the install crashed.
#include "updater/RunCheck.h"

#include "DunmarVersion.h"
#include "UpdaterTestSupport.h"
#include "updater/HandOverRecord.h"
#include "updater/Installer.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace updatertest;

namespace {

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A copy of the system's `true` whose loader cannot find the C library it names.
QByteArray unloadableProgram() {
    QByteArray program = readFile("/usr/bin/true");
    EXPECT_TRUE(program.startsWith("\x7f"
                                   "ELF"));
    EXPECT_TRUE(program.contains("libc.so.6"));
    return program.replace("libc.so.6", "libQ.so.6");
}

// Ended: gone, or a zombie that the system's first process has not reaped yet.
bool processEnded(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    const QByteArray stat = readFile("/proc/" + QString::number(pid) + "/stat");
    return stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

TEST(RunCheck, aNewVersionThatCannotRunHereIsRefusedBeforeTheSwap) {
    struct Case {
        const char* name;
        QByteArray executable;
        QString reason; // the message holds it
    };
    QTemporaryDir dir;
    const QString pids = dir.filePath("pids");
    const Case cases[] = {
        {"crashes at once", "#!/bin/sh\nkill -SEGV $$\n", "crashed at its start (Segmentation fault)"},
        {"the loader refuses it", unloadableProgram(), "the system cannot load it: "},
        {"cannot be started", "#!/nonexistent/interpreter\n",
         "cannot be started (No such file or directory)"},
        {"starts as a program that knows no check", "#!/bin/sh\nexit 0\n", "gave no answer"},
        {"says another version", answeringRunCheck("#!/bin/sh\n", "1.1.0"),
         QString::fromUtf8("answered \u201cDunmar 1.1.0 runs\u201d")},
        {"says why it fails", "#!/bin/sh\necho 'libdunmar-network.so is refused' >&2\nexit 1\n",
         "ended with status 1: libdunmar-network.so is refused"},
        {"hangs, with a child of its own",
         "#!/bin/sh\necho $$ > '" + QFile::encodeName(pids) + "'\nsleep 600 &\necho $! >> '" +
             QFile::encodeName(pids) + "'\nwait\n",
         "did not answer within 2 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir parentDir;
        const QString parent = parentDir.path();
        const QString root = parent + "/dunmar";
        makeInstall(root, kAppIdentifier, "1.0.0");
        const QMap<QString, QByteArray> before = snapshot(root);
        const QString archive = dir.filePath("update.tar.gz");
        writeTarGz(archive, installEntries("dunmar", kAppIdentifier, "1.2.0", c.executable, false));
        InstallRequest request{archive, sign(archive),  signingKey().publicKey,
                               root,    kAppIdentifier, "v1.2.0"};
        request.runCheckTimeoutMs = 1500;

        const auto result = installUpdate(request);
        ASSERT_TRUE(std::holds_alternative<UpdateError>(result)) << "a copy that cannot run was put in place";
        const UpdateError error = std::get<UpdateError>(result);
        EXPECT_EQ(error.code, updatecode::kDoesNotRun);
        EXPECT_TRUE(error.message().startsWith("The new version does not run here: " + c.reason))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().endsWith(QString::fromUtf8(" — update aborted")))
            << error.message().toStdString();
        EXPECT_EQ(snapshot(root), before);
        EXPECT_EQ(namesIn(parent), QStringList{"dunmar"});
        EXPECT_FALSE(QFile::exists(archive));
    }
    // The copy that hung and what it started were ended with the check.
    const QList<QByteArray> started = readFile(pids).trimmed().split('\n');
    ASSERT_EQ(started.size(), 2);
    for (const QByteArray& line : started) {
        const pid_t pid = line.toInt();
        ASSERT_GT(pid, 1);
        EXPECT_TRUE(processEnded(pid)) << "process " << pid << " outlived the check";
        if (!processEnded(pid)) ::kill(pid, SIGKILL);
    }
}

// Whatever the copy starts during its check ends with the check, also a process that left the
// copy's group for a session of its own, and one whose parent ended before it: a copy that
// answers well and one that hangs alike. Before, such a process outlived the check for good.
TEST(RunCheck, whatTheCopyStartedEndsWithTheCheckWhereverItWent) {
    struct Case {
        const char* name;
        QByteArray script;
        bool answers;
    };
    const QByteArray escape =
        "setsid sh -c 'echo $$ >> \"$PIDS\"; exec sleep 600' </dev/null >/dev/null 2>&1 &\n"
        "( sleep 600 </dev/null >/dev/null 2>&1 & echo $! >> \"$PIDS\" ) &\n"
        "while [ \"$(wc -l < \"$PIDS\")\" -lt 2 ]; do sleep 0.05; done\n";
    const Case cases[] = {
        {"answers, and leaves them running", "#!/bin/sh\n" + escape + "printf 'Dunmar 1.2.0 runs\\n'\n",
         true},
        {"hangs beside them", "#!/bin/sh\n" + escape + "sleep 600\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString pids = dir.filePath("pids");
        writeFile(pids, {});
        qputenv("PIDS", QFile::encodeName(pids));
        const QString executable = dir.filePath("Dunmar");
        writeFile(executable, c.script);
        QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const std::optional<QString> why = whyItDoesNotRun(executable, "1.2.0", 3000);
        qunsetenv("PIDS");
        if (c.answers)
            EXPECT_EQ(why, std::nullopt);
        else
            EXPECT_EQ(why.value_or(QString()), "did not answer within 3 s");
        const QList<QByteArray> started = readFile(pids).trimmed().split('\n');
        ASSERT_EQ(started.size(), 2) << readFile(pids).toStdString();
        for (const QByteArray& line : started) {
            const pid_t pid = line.toInt();
            ASSERT_GT(pid, 1);
            EXPECT_TRUE(processEnded(pid)) << "process " << pid << " outlived the check";
            if (!processEnded(pid)) ::kill(pid, SIGKILL);
        }
    }
}

// The program itself answers before anything of it runs: without a display, with a home and a
// runtime folder of its own that it leaves empty, and with every library and module loaded.
TEST(RunCheck, theBuiltProgramAnswersWithItsVersionAndDoesNothingElse) {
    QTemporaryDir dir;
    for (const char* folder : {"home", "run"}) QDir().mkpath(dir.filePath(folder));
    QProcessEnvironment env;
    env.insert("HOME", dir.filePath("home"));
    env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("home/.config"));
    env.insert("PATH", qEnvironmentVariable("PATH"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(DUNMAR_EXECUTABLE, {kCheckRunsFlag});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.readAllStandardOutput(), runCheckAnswer(QString::fromLatin1(kAppVersion)));
    EXPECT_EQ(namesIn(dir.filePath("home")), QStringList{});
    EXPECT_EQ(namesIn(dir.filePath("run")), QStringList{});

    EXPECT_EQ(whyItDoesNotRun(DUNMAR_EXECUTABLE, QString::fromLatin1(kAppVersion)), std::nullopt);
}

// A release whose executable runs but one of whose modules does not load (here: not the file built
// with it) could not even fetch the next update: the check opens every module, and says which one.
TEST(RunCheck, aModuleThatDoesNotLoadIsNamed) {
    QTemporaryDir dir;
    const QString built = QFileInfo(DUNMAR_EXECUTABLE).absolutePath();
    const QString folder = dir.filePath("dunmar");
    QDir().mkpath(folder);
    for (const QString& name : {QStringLiteral("Dunmar"), QStringLiteral("libdunmar-network.so"),
                                QStringLiteral("libdunmar-printing.so"), QStringLiteral("dunmar-gitread")}) {
        if (::link(QFile::encodeName(built + "/" + name).constData(),
                   QFile::encodeName(folder + "/" + name).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(built + "/" + name, folder + "/" + name)) << name.toStdString();
        }
    }
    EXPECT_EQ(whyItDoesNotRun(folder + "/Dunmar", QString::fromLatin1(kAppVersion)), std::nullopt);

    // Another build's module: the same bytes and one more.
    const QByteArray module = readFile(folder + "/libdunmar-printing.so");
    ASSERT_TRUE(QFile::remove(folder + "/libdunmar-printing.so"));
    writeFile(folder + "/libdunmar-printing.so", module + '\0');
    const std::optional<QString> why = whyItDoesNotRun(folder + "/Dunmar", QString::fromLatin1(kAppVersion));
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->startsWith("ended with status 1: ")) << why->toStdString();
    EXPECT_TRUE(why->contains("libdunmar-printing.so is refused")) << why->toStdString();
}
