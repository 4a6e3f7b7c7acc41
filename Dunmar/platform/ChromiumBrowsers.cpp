/*
 * Gives either the one program the environment variable names, or the fixed candidates found on
 * the PATH in list order. The add helper skips empty paths, which findExecutable returns for
 * programs it cannot find. It also skips any entry whose name or path is already listed, so two
 * executables of one browser give one entry.
 */
#include "platform/ChromiumBrowsers.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>

namespace chromiumbrowsers {

std::vector<Browser> installed() {
    std::vector<Browser> found;
    const auto add = [&found](const QString& name, const QString& program) {
        if (program.isEmpty()) return;
        // For example, google-chrome-stable is skipped after google-chrome, since both are named
        // "Chrome", even when they are different files.
        const bool known = std::any_of(found.begin(), found.end(),
                                       [&](const Browser& b) { return b.name == name || b.program == program; });
        if (!known) found.push_back({name, program});
    };
    // splitCommand respects quoting; only the first word is looked up, and flags after it are not
    // used here.
    const QStringList configured = QProcess::splitCommand(qEnvironmentVariable(kBrowserVariable).trimmed());
    if (!configured.isEmpty()) {
        // The variable decides alone: a program it names that cannot be run starts nothing.
        const QString program = QStandardPaths::findExecutable(configured.first());
        // The name is the resolved file's own name, for example "chromium" for
        // "/usr/bin/chromium".
        add(QFileInfo(program).fileName(), program);
        return found;
    }
    const struct {
        const char* executable;
        const char* name;
    } candidates[] = {{"google-chrome", "Chrome"},
                      {"google-chrome-stable", "Chrome"},
                      {"chromium", "Chromium"},
                      {"chromium-browser", "Chromium"}};
    for (const auto& c : candidates)
        add(QString::fromLatin1(c.name), QStandardPaths::findExecutable(QString::fromLatin1(c.executable)));
    return found;
}

} // namespace chromiumbrowsers
