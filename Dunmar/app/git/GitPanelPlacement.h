#pragma once

#include "app/tabs/TabObserver.h"
#include "chrome/HeaderBarView.h"
#include "chrome/SidebarContextMenu.h"
#include "git/GitPanelService.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class SidePanelColumn;
class Workspace;
struct TabState;

// Each tab's git panel: the cycle of the header's git button (none, bottom, right, none) with the
// button's state, the panel and divider it creates and fades in and out, the divider's drag that
// sizes the panel, the panel following its tab's shell (refreshing only while its tab is on show,
// in the folder the shell is in), the panels of saved tabs brought back, and the side panels' menu
// of a right click on a panel. Only the active tab is placed; the column lays it out.
class GitPanelPlacement : public QObject, public GitPanelHost, public SidebarMenuHost, public TabObserver {
public:
    static constexpr int kFadeInMs = 200;
    static constexpr int kFadeOutMs = 150;

    GitPanelPlacement(Workspace& workspace, SidePanelColumn& column, std::function<QRect()> termFrame,
                      QObject* parent = nullptr);

    // The header whose git button shows whether the active tab's panel is shown.
    void attach(HeaderBarView* header) { header_ = header; }

    void toggleGitPanel() override;
    void handleGitDividerDrag(double delta);
    // Whether the active tab shows its git panel.
    bool isShown() const;
    // The active tab's panel looks at the folder its shell is in now.
    void followActiveShell();
    // While the window is hidden the active panel only notes changes; shown, it reads them once.
    void setWindowShown(bool shown);

    bool isSidebarPanelShown(const QString& id) const override;
    void toggleSidebarPanel(const QString& id) override;

    // Only the panel on show refreshes: a hidden tab's panel stops, and picks up again in its
    // tab's folder when the tab is shown.
    void tabHidden(TabState& tab) override;
    void tabShown(TabState& tab) override;
    void tabClosed(TabState& tab, bool now) override;
    void tabRestored(TabState& tab, const session::RestoreTab& entry) override;

private:
    // Gives `tab` its panel and divider, not yet placed or refreshing.
    void attachPanel(TabState& tab);
    void setButtonActive(bool active);
    // Starts `tab`'s panel in `cwd`, paused while the window is hidden.
    void startPanel(const TabState& tab, const QString& cwd);
    // The folder a tab's panel follows: its shell's, or the home folder for an editor tab.
    static QString folderOf(const TabState& tab);

    Workspace& workspace_;
    SidePanelColumn& column_;
    std::function<QRect()> termFrame_;
    QPointer<HeaderBarView> header_;
    bool windowShown_ = true;
};

// The git subsystem as the controller's service, with the placement as its host.
std::unique_ptr<GitService> makeGitService(GitPanelPlacement& placement);
