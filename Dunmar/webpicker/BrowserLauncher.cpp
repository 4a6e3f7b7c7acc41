/*
 * Starts the picker's Chromium-family browser and finds it again by reading /proc. launchCommand
 * takes the first installed browser and adds the variable's extra flags. It then adds a profile
 * folder and a private temporary folder for the port. launch starts that command detached, with
 * TMPDIR set to the folder and output discarded. Our browser is recognised by the exact
 * --user-data-dir argument, with forked helpers left out. profileHolders, termination and the
 * cleanup of the temporary folder all build on that search.
 */
#include "webpicker/BrowserLauncher.h"

#include "platform/PrivateFolder.h"
#include "webpicker/BrowserProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace browser {

namespace {

// Arguments in /proc are separated by NULs, and the trailing NUL leaves an empty part that is
// dropped. A process that has already ended gives an empty list, which matches no flag.
QStringList commandLineOf(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray raw = file.readAll();
    QStringList args;
    for (const QByteArray& part : raw.split('\0'))
        if (!part.isEmpty()) args << QString::fromLocal8Bit(part);
    return args;
}

bool isHelperProcess(const QStringList& args) {
    return std::any_of(args.begin(), args.end(),
                       [](const QString& a) { return a.startsWith(QLatin1String("--type=")); });
}

// Only numeric entries are processes. Sorting gives the lowest-id-first order that
// processesWithProfile promises.
std::vector<pid_t> allProcesses() {
    std::vector<pid_t> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (ok && pid > 0) pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

} // namespace

QString temporaryFolder(int port) {
    // The browser's single-instance socket lies at <folder>/<its own name>.XXXXXX/SingletonSocket:
    // "org.chromium.Chromium." or "com.google.Chrome." with six letters, then the socket's name,
    // all within the 107 bytes a socket address holds. The name takes at most 48 of them.
    constexpr qsizetype kSocketTail = 48;
    constexpr qsizetype kSocketPathMax = 107;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative or missing runtime folder is not used. cleanPath drops a trailing slash that
    // would otherwise be counted.
    if (QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
        const QString folder = QDir::cleanPath(runtime) + QStringLiteral("/dunmar-chrome-tmp-%1").arg(port);
        // With XDG_RUNTIME_DIR=/run/user/1000 and port 9222, the folder is 37 bytes, and 37 + 48 =
        // 85 ≤ 107 is accepted. On that port, a runtime path longer than 36 bytes falls back to
        // /tmp.
        if (QFile::encodeName(folder).size() + kSocketTail <= kSocketPathMax) return folder;
    }
    // Named for this user, so that a later start finds what a killed browser left; a folder of that
    // name someone else made is refused where it is made.
    return QStringLiteral("/tmp/dunmar-chrome-%1-%2").arg(::geteuid()).arg(port);
}

bool removeTemporaryFolderIfUnused(const QString& temporaryFolder, const QString& profileFolder) {
    // While a browser runs on the profile, the folder holds its live socket.
    if (!processesWithProfile(profileFolder).empty()) return false;
    const QFileInfo info(temporaryFolder);
    // Only a folder of this user is ours to empty: a link or another user's folder is left alone.
    if (info.isSymLink() || (info.exists() && (!info.isDir() || info.ownerId() != ::geteuid()))) return false;
    // A folder that does not exist counts as removed (true).
    return QDir(temporaryFolder).removeRecursively();
}

std::optional<Command> launchCommand(int port) {
    const std::vector<chromiumbrowsers::Browser> browsers = chromiumbrowsers::installed();
    if (browsers.empty()) return std::nullopt;
    Command command;
    // The first browser in the installed list is chosen.
    command.program = browsers.front().program;
    // The variable's own flags come first.
    const QStringList configured = QProcess::splitCommand(qEnvironmentVariable(kBrowserVariable).trimmed());
    // The variable's first word is skipped. "chromium --incognito" adds only "--incognito".
    if (!configured.isEmpty()) command.arguments = configured.mid(1);
    QString problem;
    const std::optional<QString> profile = profileFolder(port, &problem);
    if (!profile) {
        qWarning("The browser profile folder is not used: %s", qPrintable(problem));
        return std::nullopt;
    }
    command.temporaryFolder = temporaryFolder(port);
    if (!privatefolder::ensure(command.temporaryFolder, &problem)) {
        qWarning("The browser's temporary folder is not used: %s", qPrintable(problem));
        return std::nullopt;
    }
    // Spelled exactly as processesWithProfile searches for it; another spelling would hide our
    // browser from every search.
    command.arguments << QStringLiteral("--user-data-dir=") + *profile
                      << QStringLiteral("--remote-debugging-port=%1").arg(port)
                      << QStringLiteral("--no-first-run") << QStringLiteral("--no-default-browser-check")
                      << QStringLiteral("--disable-session-restore");
    return command;
}

std::optional<qint64> launch(int port) {
    const auto command = launchCommand(port);
    if (!command) return std::nullopt;
    QProcess process;
    process.setProgram(command->program);
    process.setArguments(command->arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), command->temporaryFolder);
    process.setProcessEnvironment(environment);
    qint64 pid = 0;
    // Detached, the browser outlives this QProcess, and the id comes from startDetached.
    if (!process.startDetached(&pid)) return std::nullopt;
    return pid;
}

std::vector<pid_t> processesWithProfile(const QString& profileFolder) {
    const QString flag = QStringLiteral("--user-data-dir=") + profileFolder;
    std::vector<pid_t> found;
    for (pid_t pid : allProcesses()) {
        const QStringList args = commandLineOf(pid);
        // Arguments are compared whole, so a profile path that is a prefix of another does not
        // match.
        if (args.contains(flag) && !isHelperProcess(args)) found.push_back(pid);
    }
    return found;
}

ProfileHolders profileHolders(const QString& profileFolder, int port) {
    const QString portFlag = QStringLiteral("--remote-debugging-port=%1").arg(port);
    ProfileHolders holders;
    // A profile held both ways sets both flags.
    for (pid_t pid : processesWithProfile(profileFolder)) {
        if (commandLineOf(pid).contains(portFlag))
            holders.withPort = true;
        else
            holders.withoutPort = true;
    }
    return holders;
}

bool isBrowserProcess(pid_t pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return false;
    const QByteArray name = comm.readAll().trimmed();
    // The kernel cuts a process name to 15 characters, hence "chromium-browse".
    return name == "chrome" || name == "chromium" || name == "chromium-browse" || name == "google-chrome";
}

std::vector<pid_t> runningBrowsers() {
    std::vector<pid_t> found;
    for (pid_t pid : allProcesses())
        if (isBrowserProcess(pid) && !isHelperProcess(commandLineOf(pid))) found.push_back(pid);
    return found;
}

int terminateProcessesWithProfile(const QString& profileFolder) {
    int asked = 0;
    for (pid_t pid : processesWithProfile(profileFolder))
        if (::kill(pid, SIGTERM) == 0) ++asked;
    return asked;
}

} // namespace browser
