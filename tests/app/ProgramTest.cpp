// The built program, started as users start it: one copy per user, the crash line of a fatal
// signal, and SIGTERM saving before a clean exit.
#include "ProgramHarness.h"
#include "app/process/SingleInstanceLock.h"
#include "app/stores/ProgramStores.h"
#include "platform/Defaults.h"
#include "platform/PendingFile.h"
#include "support/Waits.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>

using namespace programtest;
using namespace std::chrono_literals;

namespace {

constexpr auto kStartTimeout = 30s;

// A private home, runtime folder and settings folder for each started copy.
struct UserFolders {
    QTemporaryDir root;
    QString home() const { return root.filePath("home"); }
    QString runtime() const { return root.filePath("run"); }
    QString config() const { return root.filePath("config"); }
    QString log() const { return root.filePath("program.log"); }
    // The program's state folder when XDG_STATE_HOME is not set.
    QString state() const { return QDir(home()).filePath(".local/state/dunmar"); }

    UserFolders() {
        QDir().mkpath(home());
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(config());
    }

    std::vector<std::string> environment(const QString& runtimeDir) const {
        std::vector<std::string> env{
            "HOME=" + home().toStdString(),
            "XDG_RUNTIME_DIR=" + runtimeDir.toStdString(),
            "XDG_CONFIG_HOME=" + config().toStdString(),
            "QT_QPA_PLATFORM=offscreen",
            "LANG=C.UTF-8",
        };
        if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
        return env;
    }
    std::vector<std::string> environment() const { return environment(runtime()); }
};

std::unique_ptr<Program> start(const UserFolders& user, const std::vector<std::string>& env) {
    auto program = std::make_unique<Program>(DUNMAR_EXECUTABLE, env, user.log().toStdString());
    EXPECT_TRUE(program->started());
    return program;
}

// The SIGTERM handler is installed right after the lock is taken, so catching SIGTERM means the
// copy holds the lock and will answer the signal.
void expectRunning(Program& program, const UserFolders& user) {
    ASSERT_TRUE(program.waitUntilCatching(SIGTERM, kStartTimeout))
        << "the program did not start; its output:\n"
        << readFile(user.log().toStdString());
}

void expectCleanExit(Program& program) {
    program.sendSignal(SIGTERM);
    const std::optional<int> status = program.waitForExit(kStartTimeout);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

} // namespace

TEST(Program, ASecondCopyOfTheSameUserLeavesAtOnceWithStatusZero) {
    UserFolders user;
    // A lock file left behind by a crashed copy does not count: the lock decides.
    QFile stale(QDir(user.runtime()).filePath("Dunmar.lock"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    auto first = start(user, user.environment());
    expectRunning(*first, user);

    auto second = start(user, user.environment());
    const std::optional<int> status = second->waitForExit(kStartTimeout);
    ASSERT_TRUE(status.has_value()) << "the second copy kept running";
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_TRUE(first->isRunning());

    expectCleanExit(*first);
}

TEST(Program, AnotherUsersRunningCopyDoesNotBlockAStart) {
    UserFolders user;
    UserFolders otherUser;
    auto theirs = start(otherUser, otherUser.environment());
    expectRunning(*theirs, otherUser);

    // Same machine, same temporary folder, but a runtime folder of its own.
    auto mine = start(user, user.environment());
    expectRunning(*mine, user);
    EXPECT_TRUE(QFile::exists(QDir(user.runtime()).filePath("Dunmar.lock")));
    EXPECT_TRUE(theirs->isRunning());
    EXPECT_TRUE(mine->isRunning());

    expectCleanExit(*mine);
    expectCleanExit(*theirs);
}

TEST(Program, WithoutARuntimeFolderTheLockIsInAPrivateFolderOfTheUser) {
    UserFolders user;
    const std::vector<std::string> env = user.environment(QString()); // XDG_RUNTIME_DIR empty
    auto first = start(user, env);
    expectRunning(*first, user);
    const QString folder = QDir(user.home()).filePath(".cache/dunmar");
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("Dunmar.lock")));
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::WriteGroup | QFile::WriteOther), 0);
    // The second copy finds the first through the socket beside the lock, and leaves.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(QDir(folder).filePath("Dunmar.sock")); },
                                testsupport::kPatienceMs));
    auto second = start(user, env);
    const std::optional<int> status = second->waitForExit(kStartTimeout);
    ASSERT_TRUE(status.has_value()) << "the second copy kept running";
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    expectCleanExit(*first);
}

// A runtime folder and a temporary folder whose paths leave no room for a socket's in an address (a
// CI runner's deep work folder): the running copy still listens beside its lock (reached through
// the folder), a client gets the window shown, and a second start finds the first and leaves.
TEST(Program, ALongRuntimeAndTemporaryFolderKeepOneCopyThatAnswers) {
    UserFolders user;
    const QString deep = user.root.filePath(QString(90, u'r') + QStringLiteral("/") + QString(40, u't'));
    ASSERT_TRUE(QDir().mkpath(deep));
    QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::string socket = instancelock::socketFilePath(deep.toStdString());
    ASSERT_GE(socket.size(), sizeof(sockaddr_un::sun_path));
    std::vector<std::string> env = user.environment(deep);
    env.push_back("TMPDIR=" + deep.toStdString());
    auto first = start(user, env);
    expectRunning(*first, user);
    EXPECT_TRUE(QFile::exists(QDir(deep).filePath("Dunmar.lock")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(QString::fromStdString(socket)); },
                                testsupport::kPatienceMs))
        << readFile(user.log().toStdString());
    EXPECT_TRUE(instancelock::askToShow(socket)) << "the running copy does not answer at " << socket;

    auto second = start(user, env);
    const std::optional<int> status = second->waitForExit(kStartTimeout);
    ASSERT_TRUE(status.has_value()) << "the second copy kept running";
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_TRUE(first->isRunning());
    expectCleanExit(*first);
}

TEST(Program, AFatalSignalWritesTheCrashLineAndEndsByThatSignal) {
    UserFolders user;
    auto program = start(user, user.environment());
    ASSERT_TRUE(program->waitUntilCatching(SIGSEGV, kStartTimeout)) << readFile(user.log().toStdString());

    const QString crashLog = QDir(user.state()).filePath("crash.log");
    QFile old(crashLog);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older report that the new line replaces\n");
    old.close();

    program->sendSignal(SIGSEGV);
    const std::optional<int> status = program->waitForExit(kStartTimeout);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
    EXPECT_EQ(WTERMSIG(*status), SIGSEGV);
    EXPECT_EQ(readFile(crashLog.toStdString()), "Dunmar crashed with signal 11\n");
}

TEST(Program, SigtermSavesAndExitsWithStatusZeroWithoutAsking) {
    UserFolders user;
    // The former product's folder is taken over during the launch, after the entry point has made
    // the new, empty folder; once its file shows up the launch is under way.
    QDir(user.home()).mkpath(".pocketshell");
    QFile former(QDir(user.home()).filePath(".pocketshell/notes.txt"));
    ASSERT_TRUE(former.open(QIODevice::WriteOnly));
    former.write("kept");
    former.close();

    auto program = start(user, user.environment());
    expectRunning(*program, user);
    const QString takenOver = QDir(user.state()).filePath("notes.txt");
    // The copy is renamed into place first; the former folder goes right after.
    const QString formerFolder = QDir(user.home()).filePath(".pocketshell");
    ASSERT_TRUE(
        waitFor([&] { return QFile::exists(takenOver) && !QFileInfo::exists(formerFolder); }, kStartTimeout));

    expectCleanExit(*program);

    QFile stored(QDir(user.config()).filePath("dunmar/defaults.json"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << "nothing was saved";
    const QJsonObject saved = QJsonDocument::fromJson(stored.readAll()).object();
    EXPECT_TRUE(saved.value("sessionTabs").isArray());
    EXPECT_TRUE(saved.contains("sessionActiveTab"));
    EXPECT_TRUE(saved.value("windowFrame").isString());
    EXPECT_TRUE(saved.contains("windowWidth"));
    EXPECT_TRUE(saved.contains("windowHeight"));
    EXPECT_TRUE(saved.contains("dockedWindowX"));
}

TEST(Program, TheFolderOfEarlierVersionsMovesToTheStateFolderAndNothingElseIsMadeInHome) {
    UserFolders user;
    QDir(user.home()).mkpath(".glimmerdock/history");
    QFile history(QDir(user.home()).filePath(".glimmerdock/history/TAB-1"));
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    history.write("make\n");
    history.close();

    auto program = start(user, user.environment());
    expectRunning(*program, user);
    // The first shell runs: the launch is through.
    ASSERT_TRUE(waitFor([&] { return !childrenOf(program->pid()).empty(); }, kStartTimeout))
        << readFile(user.log().toStdString());
    expectCleanExit(*program);

    EXPECT_EQ(readFile(QDir(user.state()).filePath("history/TAB-1").toStdString()), "make\n");
    const QStringList homeEntries =
        QDir(user.home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(homeEntries, QStringList{".local"});
}

// Settings, crash log and shell histories written before they were kept private (0644 files in
// 0755 folders) are private once the program has started.
TEST(Program, ThePrivateFilesOfEarlierRunsArePrivateAfterAStart) {
    UserFolders user;
    const QString settingsFolder = QDir(user.config()).filePath("dunmar");
    const QStringList folders{settingsFolder, user.state(), QDir(user.state()).filePath("history")};
    const QStringList files{QDir(settingsFolder).filePath("defaults.json"),
                            QDir(user.state()).filePath("crash.log"),
                            QDir(user.state()).filePath("history/TAB-1")};
    for (const QString& folder : folders) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    }
    for (const QString& path : files) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(path.endsWith(".json") ? "{}" : "x\n");
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    }
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };

    auto program = start(user, user.environment());
    expectRunning(*program, user);
    // The first shell runs: the launch is through.
    ASSERT_TRUE(waitFor([&] { return !childrenOf(program->pid()).empty(); }, kStartTimeout))
        << readFile(user.log().toStdString());
    for (const QString& folder : folders) EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    for (const QString& path : files) EXPECT_EQ(modeOf(path), 0600u) << path.toStdString();
    expectCleanExit(*program);
    EXPECT_EQ(modeOf(files[0]), 0600u) << "the settings written at the end";
}

TEST(Program, AFifoAtTheAiToolsCredentialsPathDoesNotHoldTheStart) {
    UserFolders user;
    const QString credentials = QDir(user.home()).filePath(".claude/.credentials.json");
    QDir().mkpath(QFileInfo(credentials).path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(credentials).constData(), 0600), 0);

    auto program = start(user, user.environment());
    expectRunning(*program, user);
    // The usage monitor reads the credentials once the window's footer is there; its log says it
    // found no token, which the badge shows as "AI —".
    const std::string usageLog = QDir(user.state()).filePath("aiusage.log").toStdString();
    ASSERT_TRUE(waitFor([&] { return readFile(usageLog).find("No token found") != std::string::npos; },
                        kStartTimeout))
        << readFile(usageLog) << readFile(user.log().toStdString());
    EXPECT_NE(readFile(usageLog).find("Credentials file not read (not a regular file)"), std::string::npos);
    expectCleanExit(*program);
}

TEST(Program, AFifoAtTheSettingsPathDoesNotHoldTheStartAndIsLeftAsItIs) {
    UserFolders user;
    const QString settings = QDir(user.config()).filePath("dunmar/defaults.json");
    QDir().mkpath(QFileInfo(settings).path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);

    auto program = start(user, user.environment());
    expectRunning(*program, user);
    EXPECT_TRUE(waitFor(
        [&] {
            return readFile(user.log().toStdString()).find("not read (not a regular file)") !=
                   std::string::npos;
        },
        kStartTimeout))
        << readFile(user.log().toStdString());
    expectCleanExit(*program);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(settings).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the quit's save replaced the user's FIFO";
}

namespace {

// The folders the program's shells are in, sorted.
std::vector<std::string> shellFolders(const Program& program) {
    std::vector<std::string> folders;
    for (pid_t child : childrenOf(program.pid())) folders.push_back(cwdOf(child));
    std::sort(folders.begin(), folders.end());
    return folders;
}

// What a start restored, as the next save wrote it: each tab's folder, name and second pane.
struct SavedState {
    QStringList cwds, names, splitCwds, editorFiles, keptElements;
    qint64 activeTab = -1;
};

SavedState readSaved(const UserFolders& user) {
    Defaults stored(QDir(user.config()).filePath("dunmar/defaults.json"));
    SavedState state;
    for (const QVariant& entry : stored.array("sessionTabs")) {
        // An element that is no tab entry is kept after the tabs as it was; it is no tab.
        if (entry.typeId() != QMetaType::QVariantMap) {
            state.keptElements << entry.toString();
            continue;
        }
        const QVariantMap tab = entry.toMap();
        state.cwds << tab.value("cwd").toString();
        state.names << tab.value("customName").toString();
        state.splitCwds << tab.value("splitCwd").toString();
        state.editorFiles << tab.value("editorURL").toString();
    }
    state.activeTab = stored.integer("sessionActiveTab");
    return state;
}

} // namespace

TEST(Program, ARestartRestoresTheTabsItSavedAtTheEnd) {
    UserFolders user;
    const QString alpha = QDir(user.home()).filePath("alpha");
    const QString beta = QDir(user.home()).filePath("beta");
    QDir().mkpath(alpha);
    QDir().mkpath(beta);
    const QString gone = QDir(user.home()).filePath("gone.txt");
    {
        // What an earlier run left: a split tab, an entry that is no tab at all, an editor whose
        // file has gone since, and a plain tab that was on show.
        QDir().mkpath(QDir(user.config()).filePath("dunmar"));
        Defaults stored(QDir(user.config()).filePath("dunmar/defaults.json"));
        stored.setValue("defaultShellIndex", 1);
        stored.setValue(
            "sessionTabs",
            QVariantList{QVariantMap{{"shell", "/bin/bash"},
                                     {"cwd", alpha},
                                     {"customName", "alpha"},
                                     {"splitVertical", true},
                                     {"splitShell", "/bin/bash"},
                                     {"splitCwd", beta},
                                     {"splitRatio", 0.6}},
                         QStringLiteral("not a tab"),
                         QVariantMap{{"type", "editor"}, {"editorURL", gone}, {"customName", "todo"}},
                         QVariantMap{{"shell", "/bin/bash"}, {"cwd", beta}}});
        stored.setValue("sessionActiveTab", 3);
        ASSERT_TRUE(stored.synchronize());
    }
    const std::vector<std::string> expectedFolders{alpha.toStdString(), beta.toStdString(),
                                                   beta.toStdString()};

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "start " << run);
        auto program = start(user, user.environment());
        expectRunning(*program, user);
        // Three shells: the split tab's two and the plain tab's one, each in its folder.
        ASSERT_TRUE(waitFor([&] { return shellFolders(*program) == expectedFolders; }, kStartTimeout))
            << "shells in: " << testing::PrintToString(shellFolders(*program)) << "\n"
            << readFile(user.log().toStdString());
        const std::vector<pid_t> shells = childrenOf(program->pid());
        expectCleanExit(*program);
        for (pid_t shell : shells)
            EXPECT_TRUE(waitFor([shell] { return hasEnded(shell); }, kStartTimeout))
                << "shell " << shell << " outlived the program";

        const SavedState saved = readSaved(user);
        EXPECT_EQ(saved.cwds, (QStringList{alpha, "", beta}));
        EXPECT_EQ(saved.names, (QStringList{"alpha", "todo", ""}));
        EXPECT_EQ(saved.splitCwds, (QStringList{beta, "", ""}));
        EXPECT_EQ(saved.editorFiles, (QStringList{"", gone, ""})) << "the editor keeps its file";
        EXPECT_EQ(saved.activeTab, 2) << "the tab that was on show";
        EXPECT_EQ(saved.keptElements, QStringList{"not a tab"}) << "what is no tab stays as it was";
    }
}

// A FIFO at the crash log's place: the dying program does not wait on it, and it stays.
TEST(Program, AFifoAtTheCrashLogDoesNotHoldAFatalSignal) {
    UserFolders user;
    QDir().mkpath(user.state());
    const QString crashLog = QDir(user.state()).filePath("crash.log");
    ASSERT_EQ(::mkfifo(QFile::encodeName(crashLog).constData(), 0600), 0);
    auto program = start(user, user.environment());
    ASSERT_TRUE(program->waitUntilCatching(SIGSEGV, kStartTimeout)) << readFile(user.log().toStdString());
    program->sendSignal(SIGSEGV);
    const std::optional<int> status = program->waitForExit(kStartTimeout);
    ASSERT_TRUE(status.has_value()) << "the crash waits on the FIFO";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGSEGV) << "status " << *status;
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(crashLog).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Every file a run leaves under the configuration and state folders belongs to a store of the
// program's one list, where the stores' own test tries it with damaged files.
TEST(Program, EveryFileARunLeavesIsAListedStore) {
    UserFolders user;
    auto program = start(user, user.environment());
    expectRunning(*program, user);
    ASSERT_TRUE(waitFor([&] { return !childrenOf(program->pid()).empty(); }, kStartTimeout))
        << readFile(user.log().toStdString());
    expectCleanExit(*program);

    QStringList files;
    for (const QString& root : {user.config(), user.state()}) {
        QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
    }
    EXPECT_TRUE(files.contains(QDir(user.config()).filePath("dunmar/defaults.json")))
        << files.join("\n").toStdString();
    for (const QString& file : files)
        EXPECT_TRUE(programstores::isListed(file, user.config(), user.state()))
            << file.toStdString() << " is written by the program but is in no store of its list";
}

// A save killed part way (a logout, the out-of-memory killer) left its pending file beside the
// settings, in the state folder and among the unsaved texts: the next start removes each, and keeps
// the one a live writer holds (another copy's save that is under way at that moment).
TEST(Program, WhatASaveCutShortLeftBesideTheStoresIsGoneAfterAStart) {
    UserFolders user;
    const QString settings = QDir(user.config()).filePath("dunmar");
    const QString recovery = QDir(user.state()).filePath("recovery");
    ASSERT_TRUE(QDir().mkpath(settings) && QDir().mkpath(recovery));
    const auto pendingName = [] {
        char name[pendingfile::kNameSize];
        pendingfile::freshName(name);
        return QString::fromLatin1(name);
    };
    const QStringList left{QDir(settings).filePath(pendingName()), QDir(user.state()).filePath(pendingName()),
                           QDir(recovery).filePath(pendingName())};
    for (const QString& path : left) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64 * 1024, 'p'));
    }
    const QString live = QDir(settings).filePath(pendingName());
    QFile held(live);
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);

    auto program = start(user, user.environment());
    expectRunning(*program, user);
    EXPECT_TRUE(waitFor(
        [&] {
            return std::none_of(left.begin(), left.end(),
                                [](const QString& path) { return QFile::exists(path); });
        },
        kStartTimeout))
        << "left beside the stores after a start";
    ASSERT_TRUE(waitFor([&] { return !childrenOf(program->pid()).empty(); }, kStartTimeout))
        << readFile(user.log().toStdString());
    expectCleanExit(*program);
    EXPECT_TRUE(QFile::exists(live)) << "a live writer's pending file was removed";
}

namespace {

// The state letter of a process ("S" sleeping, "T" stopped, ...); empty once it is gone.
std::string stateOf(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? std::string() : stat.substr(close + 2, 1);
}

} // namespace

// A SIGTERM while many saved tabs come back (a logout right after login) used to wait for the
// whole restore, minutes with hundreds of tabs, and then replaced the saved tabs with the ones
// made by then. It is heard at once, whether it comes while the tabs are made or while their
// shells start behind the one on show: the program ends, and every saved tab stays saved with its
// folder and its history, started or not.
TEST(Program, ASigtermDuringTheRestoreOfManyTabsEndsItThereAndKeepsTheSavedTabs) {
    UserFolders user;
    constexpr int kTabs = 300;
    const QString settings = QDir(user.config()).filePath("dunmar/defaults.json");
    QStringList folders;
    {
        QVariantList tabs;
        for (int i = 0; i < kTabs; ++i) {
            folders << QDir(user.home()).filePath(QStringLiteral("tabs/t%1").arg(i));
            ASSERT_TRUE(QDir().mkpath(folders.last()));
            tabs << QVariantMap{{"shell", "/bin/sh"},
                                {"cwd", folders.last()},
                                {"tabId", QStringLiteral("RESTORE-%1").arg(i)}};
        }
        QDir().mkpath(QFileInfo(settings).path());
        Defaults stored(settings);
        stored.setValue("sessionTabs", tabs);
        stored.setValue("sessionActiveTab", kTabs - 1);
        ASSERT_TRUE(stored.synchronize());
    }

    auto program = start(user, user.environment());
    // The first saved tab's shell runs: the restore is under way. The program is held there while
    // the signal is sent, so that it surely comes before the last tab's shell.
    ASSERT_TRUE(
        waitFor([&] { return !childrenOf(program->pid()).empty() || !program->isRunning(); }, kStartTimeout))
        << readFile(user.log().toStdString());
    program->sendSignal(SIGSTOP);
    ASSERT_TRUE(waitFor([&] { return stateOf(program->pid()) == "T"; }, kStartTimeout));
    const std::vector<pid_t> shells = childrenOf(program->pid());
    ASSERT_LT(shells.size(), std::size_t(kTabs)) << "the restore was over before the signal came";
    program->sendSignal(SIGTERM);
    program->sendSignal(SIGCONT);

    const std::optional<int> status =
        program->waitForExit(std::chrono::milliseconds(testsupport::kPatienceMs));
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray saved = QJsonDocument::fromJson(file.readAll()).object().value("sessionTabs").toArray();
    ASSERT_EQ(saved.size(), kTabs) << "saved tabs were lost; the program said:\n"
                                   << readFile(user.log().toStdString());
    for (int i = 0; i < kTabs; ++i) {
        EXPECT_EQ(saved[i].toObject().value("cwd").toString(), folders[i]) << "tab " << i;
        EXPECT_EQ(saved[i].toObject().value("tabId").toString(), QStringLiteral("RESTORE-%1").arg(i));
    }
    for (pid_t shell : shells)
        EXPECT_TRUE(waitFor([shell] { return hasEnded(shell); }, kStartTimeout))
            << "shell " << shell << " outlived the program";
}
