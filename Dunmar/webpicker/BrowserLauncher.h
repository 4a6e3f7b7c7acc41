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
    // The temporary folder the browser is given instead of ours (TMPDIR), where ours is too long for
    // the socket a Chromium-family browser makes in it: it stops at once on a longer one.
    std::optional<QString> temporaryFolder;
};

// A temporary folder the browser can make its socket in: none when ours (TMPDIR, else /tmp) is short
// enough, else /tmp, where it makes a private folder of its own for it.
std::optional<QString> browserTemporaryFolder();

// The command that starts the browser with remote debugging on `port` and the profile folder of
// that port; none when no browser is to be found or the profile folder is refused.
std::optional<Command> launchCommand(int port);

// Starts the browser detached; false when there is none or it could not be started.
bool launch(int port);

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
