#pragma once

// The program as a terminal pane sees it: plain answers a test sets, and a record of what the pane
// asked for.

#include "actions/Action.h"
#include "terminalview/TerminalViewHost.h"

#include <QString>
#include <QStringList>
#include <vector>

class TerminalView;

namespace testsupport {

class FakeTerminalViewHost : public TerminalViewHost {
public:
    // Commands are recorded by their action's name; quitting is counted on its own.
    bool perform(Action action) override {
        if (action == Action::quit)
            ++quitRequests;
        else
            calls << QString::fromLatin1(actions::name(action));
        return true;
    }
    void switchShell(TerminalView*, int shellIndex) override {
        calls << QStringLiteral("switchShell %1").arg(shellIndex + 1);
    }
    void ringBell(TerminalView* view) override { bells.push_back(view); }
    const std::vector<SearchHighlight>& searchHighlights(const TerminalView*) const override {
        return highlights;
    }
    int searchCurrentIndex(const TerminalView*) const override { return currentHighlight; }
    bool isRemoteStreamConnected() const override { return remoteConnected; }
    void sendRemoteOutput(const QString& text) override { remoteText += text; }
    bool isShown(Action toggle) const override {
        return (toggle == Action::toggleGitPanel && gitShown) ||
               (toggle == Action::toggleWebPicker && pickerShown) ||
               (toggle == Action::toggleSSHManager && sshShown);
    }
    bool isSettingsOpen() const override { return settingsOpen; }
    void hideSettings() override {
        calls << QStringLiteral("hideSettings");
        settingsOpen = false;
    }
    bool isCommandPaletteShown() const override { return paletteShown; }
    void dismissCommandPalette() override {
        calls << QStringLiteral("dismissCommandPalette");
        paletteShown = false;
    }
    void handleBorderHover(bool nearEdge) override {
        calls << QStringLiteral("handleBorderHover %1").arg(nearEdge);
    }

    int quitRequests = 0;
    std::vector<TerminalView*> bells;
    std::vector<SearchHighlight> highlights;
    int currentHighlight = -1;
    bool remoteConnected = false;
    QString remoteText;
    QStringList calls; // the controller commands asked for, in order
    bool gitShown = false;
    bool pickerShown = false;
    bool sshShown = false;
    bool settingsOpen = false;
    bool paletteShown = false;
};

} // namespace testsupport
