#pragma once

#include "platform/ChromiumBrowsers.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>
#include <vector>

// Starting the picker's own browser and finding it again among the running processes.
namespace browser {

// The environment variable that names the browser to start (see chromiumbrowsers::installed).
inline constexpr const char* kBrowserVariable = chromiumbrowsers::kBrowserVariable;

struct Command {
    QString program;
    QStringList arguments;
    // The browser's temporary folder (its TMPDIR): a private folder of ours, see temporaryFolder.
    QString temporaryFolder;
};

// Where the browser on `port` keeps what it makes in its temporary folder (the folder of its
// single-instance socket, left behind whenever it ends): a folder of ours that goes with it, never
// the shared /tmp where it would outlive the browser. $XDG_RUNTIME_DIR/dunmar-chrome-tmp-<port>;
// where there is no runtime folder, or its path leaves no room for the socket (a Chromium-family
// browser stops at once when the socket's path is longer than a socket address holds),
// /tmp/dunmar-chrome-<uid>-<port>. The folder is not made here.
QString temporaryFolder(int port);

// Removes the temporary folder with everything in it when no browser of ours runs on
// `profileFolder` any more: what an ended or killed browser left there. True when it is gone.
// Reads the running processes: off the main thread.
bool removeTemporaryFolderIfUnused(const QString& temporaryFolder, const QString& profileFolder);

// The command that starts the browser with remote debugging on `port` and the profile and
// temporary folders of that port (both made private); none when no browser is to be found or a
// folder is refused.
std::optional<Command> launchCommand(int port);

// Starts the browser detached; its process id, or none when there is no browser or it could not
// be started.
std::optional<qint64> launch(int port);

// Main browser processes (not the renderers and helpers it forks, which carry "--type=") whose
// command line uses `profileFolder`; lowest process id first.
std::vector<pid_t> processesWithProfile(const QString& profileFolder);
// The main process of every running Chromium-family browser.
std::vector<pid_t> runningBrowsers();

// Who holds our browser's profile folder. A browser started on it without our debugging port
// (by hand, or an earlier copy that lost its port) takes over every later start on the same
// profile, which then never listens on the port.
struct ProfileHolders {
    bool withPort = false;    // one of ours, started with --remote-debugging-port=<port>
    bool withoutPort = false; // a browser on the profile without that port
};
ProfileHolders profileHolders(const QString& profileFolder, int port);

// Whether the process runs a Chromium-family browser (by its executable's name).
bool isBrowserProcess(pid_t pid);

// Asks our own browser on `profileFolder` to end (SIGTERM); browsers the user started are never
// touched. The number of processes asked.
int terminateProcessesWithProfile(const QString& profileFolder);

} // namespace browser
