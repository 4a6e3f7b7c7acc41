/*
 * Makes a late::Target for a running pane whose check finds the pane again and answers with its
 * shell key. A result can then tell whether the pane died, left the tabs or runs another shell.
 */
#include "app/tabs/PaneTarget.h"

#include "app/tabs/TabList.h"
#include "terminalview/TerminalView.h"

#include <QPointer>

namespace {

// For example, tab id "t3" on shell run 2 gives "t3/2"; a later shell in the pane gets a new run
// and so a new key.
QString shellOf(const TerminalView& pane) {
    return pane.process().tabId() + QLatin1Char('/') + QString::number(pane.process().shellRun());
}

} // namespace

late::Target paneTarget(TerminalView* pane, const TabList* tabs) {
    if (!pane || !pane->process().isRunning()) return {};
    // The QPointer goes null once the pane is destroyed, so the check never reaches a freed view.
    const QPointer<TerminalView> guarded(pane);
    return late::Target(pane, shellOf(*pane), [guarded, tabs]() -> std::optional<QString> {
        if (!guarded || !guarded->process().isRunning()) return std::nullopt;
        if (tabs && !tabs->allTerminalViews().contains(guarded.data())) return std::nullopt;
        return shellOf(*guarded);
    });
}
