/*
 * Presents a TerminalView to the bell as a BellPane; every method reads or writes through the
 * view's terminal or process, so the adapter keeps nothing but the view pointer.
 */
#include "app/tabs/TerminalBellPane.h"

#include "bell/BellPreviewItem.h"
#include "terminalview/TerminalView.h"

TerminalBellPane* TerminalBellPane::of(TerminalView* view) {
    if (!view) return nullptr;
    // Direct children only, so the adapter of a view nested inside this one is never returned for
    // it.
    if (auto* pane = view->findChild<TerminalBellPane*>(QString(), Qt::FindDirectChildrenOnly)) return pane;
    return new TerminalBellPane(view);
}

TerminalBellPane::TerminalBellPane(TerminalView* view) : QObject(view), view_(view) {}

QObject* TerminalBellPane::bellPaneObject() {
    return view_;
}

QString TerminalBellPane::bellPaneId() const {
    return view_->process().tabId();
}

QStringList TerminalBellPane::lastScreenLines(int count) const {
    return extractLastLines(view_->terminal(), count);
}

bool TerminalBellPane::applicationCursorMode() const {
    return view_->terminal().mode(Mode::appCursor);
}

void TerminalBellPane::writeToShell(const QByteArray& bytes) {
    view_->process().write(QByteArrayView(bytes));
}
