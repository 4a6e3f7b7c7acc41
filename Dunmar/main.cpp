// The entry point: one running copy per user, the program's state folder, the crash handlers, the
// main menu and the controller, then the main loop.
#include "DunmarVersion.h"
#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "app/editor/EditorFiles.h"
#include "app/process/CrashReporter.h"
#include "app/process/InstanceServer.h"
#include "app/process/LibraryExitHook.h"
#include "app/process/ProgramFolder.h"
#include "app/process/SingleInstanceLock.h"
#include "app/process/TermSignalHandler.h"
#include "app/updater/UpdaterServiceAdapter.h"
#include "app/window/ContentView.h"
#include "localisation/LocBinding.h"
#include "platform/Defaults.h"
#include "platform/GitPath.h"
#include "platform/PrivateFolder.h"
#include "platform/QtMessages.h"
#include "platform/StateFolder.h"
#include "platform/WindowColormap.h"
#include "settings/SettingsKeys.h"
#include "theme/ApplicationStyle.h"
#include "theme/ThemeColors.h"
#include "updater/InstallLeftovers.h"
#include "updater/RunCheck.h"
#include "updater/UpdateWatcher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSessionManager>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// The executable's own path; empty where it is not known for sure: no /proc, or a file that is no
// longer there (the system then names it "... (deleted)"), whose folder is not this copy's install.
std::string installedSelf() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !self.is_absolute()) return {};
    struct stat named {};
    struct stat running {};
    // The name must still lead to the very file that runs.
    if (::stat(self.c_str(), &named) != 0 || ::stat("/proc/self/exe", &running) != 0 ||
        named.st_dev != running.st_dev || named.st_ino != running.st_ino)
        return {};
    return self.native();
}

} // namespace

int main(int argc, char** argv) {
    // The updater's check that this copy runs here, before it takes an install's place: its libraries
    // and modules load, and it says its version. Nothing else of the program runs.
    if (isRunCheck(argc, argv)) return answerRunCheck();

    // The watcher of an update's hand-over: no window, no lock, nothing else of the program.
    if (const std::optional<UpdateWatch> watch = updateWatchArgument(argc, argv))
        return runUpdateWatcher(*watch);

    // Memory freed at the top of a heap goes back to the system once a megabyte is free there, and
    // blocks of 128 KB and more are mapped on their own and go back when freed. glibc's default
    // raises both bars, up to 64 MB, the first time such a block is freed, after which a released
    // speech model or a closed tab's history would stay in the process for good.
    mallopt(M_TRIM_THRESHOLD, 1 << 20);
    // Every thread that allocates would otherwise get an arena of its own (up to eight per core),
    // each keeping its pages after the thread is gone. The workers here read files and wait on
    // programs; they rarely allocate at the same moment, so two arenas serve them without contention.
    mallopt(M_ARENA_MAX, 2);
    initColorGlobals();
    chooseGitExecutablePath();

    // Kept open, and the lock held, until the process ends. A second copy asks the first to show
    // its window and leaves before it shows anything.
    const std::string lockFolder = instancelock::defaultLockFolder();
    std::string lockProblem;
    if (!instancelock::ensurePrivateFolder(lockFolder, &lockProblem)) {
        std::fprintf(stderr, "Dunmar cannot start: %s\n", lockProblem.c_str());
        return 1;
    }
    // A copy started by the update it installed waits a moment for its predecessor to let go.
    const std::optional<QString> previousInstallBackup = postUpdateBackupArgument(argc, argv);
    const std::string lockPath = instancelock::lockFilePath(lockFolder);
    static const int lockFD = previousInstallBackup ? acquireLockAfterUpdate(lockPath, &lockProblem)
                                                    : instancelock::acquire(lockPath, &lockProblem);
    if (lockFD < 0) {
        if (!lockProblem.empty()) {
            std::fprintf(stderr, "Dunmar cannot start: %s\n", lockProblem.c_str());
            return 1;
        }
        // A copy runs already; when it cannot be asked to show itself, that is said, not left to
        // look like a start that did nothing.
        const std::string socket = instancelock::socketFilePath(lockFolder);
        if (instancelock::askToShow(socket, 3000)) return 0;
        std::fprintf(stderr,
                     "Dunmar is already running, but it did not answer at %s; end it to start again\n",
                     socket.c_str());
        return 1;
    }

    // What an update killed part way left beside the install is resolved before anything runs from
    // it: where this copy's install was not whole, or its update never came up, the version put
    // back runs in its place. A hand-over under way is left alone.
    const std::string self = installedSelf();
    const std::optional<QString> handOverReport = handOverReportArgument(argc, argv);
    const LeftoverReport leftovers =
        self.empty() ? LeftoverReport{}
                     : resolveInstallLeftovers(QFile::decodeName(QByteArray::fromStdString(
                                                   std::filesystem::path(self).parent_path().native())),
                                               previousInstallBackup, handOverReport);
    if (leftovers.anything())
        std::fprintf(stderr, "Dunmar: %s\n", leftovers.notice()().toLocal8Bit().constData());
    if (leftovers.restarts) {
        ::close(lockFD); // the copy put back takes the lock anew
        // It is no new copy of an update: what a watcher handed this one is dropped, and what was
        // done is said in its window.
        const QByteArray said = leftovers.notice()().toUtf8();
        std::vector<char*> arguments{argv[0]};
        for (int i = 1; i < argc; ++i) {
            const bool handed =
                std::strcmp(argv[i], "--post-update") == 0 || std::strcmp(argv[i], kReportToFlag) == 0 ||
                std::strcmp(argv[i], kUpdateFailedFlag) == 0 || std::strcmp(argv[i], kUndoneVersionFlag) == 0;
            if (handed && i + 1 < argc) {
                ++i;
                continue;
            }
            arguments.push_back(argv[i]);
        }
        arguments.push_back(const_cast<char*>(kUpdateFailedFlag));
        arguments.push_back(const_cast<char*>(said.constData()));
        arguments.push_back(nullptr);
        ::execv(self.c_str(), arguments.data());
        std::fprintf(stderr, "Dunmar: the version put back could not be started: %s\n", std::strerror(errno));
        return 1;
    }

    const QString stateFolder = statefolder::path();
    programfolder::moveEarlierFolder(QDir::homePath(), stateFolder);
    QString folderProblem;
    if (!programfolder::ensurePrivate(stateFolder, &folderProblem))
        std::fprintf(stderr, "Dunmar: %s\n", QFile::encodeName(folderProblem).constData());
    crash::setupCrashReporting(QFile::encodeName(stateFolder + QStringLiteral("/crash.log")).toStdString());
    TermSignalHandler::installEarly();
    qtmessages::installFilter();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dunmar"));
    QApplication::setApplicationVersion(QString::fromLatin1(kAppVersion));
    // Closing the window never ends the program; quitting is the controller's decision.
    QApplication::setQuitOnLastWindowClosed(false);
    // Before any window: dialogs, menus and tooltips over the window show in screenshots too.
    x11::useScreenColormapForAllWindows();
    // One look for everything Qt draws for us, from the first view on.
    theme::installApplicationStyle();

    Defaults& defaults = Defaults::standard();
    privatefolder::keepQtSettingsIn(QFileInfo(Defaults::standardPath()).absolutePath());
    bindLocToDefaults(defaults, settings::kAppLanguage);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&defaults] { defaults.synchronize(); });

    InstanceServer instanceServer(QString::fromStdString(instancelock::socketFilePath(lockFolder)));
    AppDelegate delegate(defaults,
                         UpdaterLaunch{lockFD, &instanceServer, previousInstallBackup, handOverReport,
                                       updateFailedArgument(argc, argv),
                                       updateUndoneVersionArgument(argc, argv), leftovers.notice()});
    instanceServer.onShowRequested = [&delegate] { delegate.windowController().showWindowAnimated(); };
    MainMenu menu(&delegate.actions());
    TermSignalHandler termSignal;
    termSignal.onTerminate = [&delegate] { delegate.terminateWithoutConfirmation(); };
    // The desktop's session is ending: whatever follows (its SIGTERM, the X server going, a kill),
    // the unsaved text is already kept.
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &delegate,
        [&delegate](QSessionManager&) { delegate.editorFiles().recovery().keepUnsavedText(); },
        Qt::DirectConnection);
    // A main loop ended by anything but our own way out (the session manager's "die", a quit
    // event) is an end the user did not answer: it ends as SIGTERM does. After our own way out
    // this does nothing.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.terminateWithoutConfirmation(); });
    // The X server going away ends the process inside Qt, with exit(): the unsaved text is kept
    // from there. Made once the program is up (see LibraryExitHook), and gone before main returns.
    std::unique_ptr<LibraryExitHook> libraryExit;

    QTimer::singleShot(0, &delegate, [&delegate, &menu, &libraryExit] {
        delegate.applicationDidFinishLaunching();
        menu.attachTo(delegate.window());
        menu.setAlertHost(delegate.contentView());
        libraryExit = std::make_unique<LibraryExitHook>([&delegate] {
            std::fprintf(stderr,
                         "Dunmar: ended by a library (the X server went away?); keeping unsaved text\n");
            delegate.editorFiles().recovery().keepUnsavedText();
        });
    });
    return app.exec();
}
