/*
 * Lets the picker paste into the terminal pane that has the focus: the target is bound to that
 * pane and stays valid only while the pane keeps the focus.
 */
#include "app/webpicker/WebPickerServiceAdapter.h"

#include "app/tabs/PaneTarget.h"
#include "terminalview/TerminalView.h"
#include "webpicker/WebPickerSubsystem.h"

#include <QApplication>
#include <QPointer>

namespace {

// Our terminal pane that has the keyboard now; none while another application has it.
TerminalView* focusedPane() {
    if (!QApplication::activeWindow()) return nullptr;
    // Walks up from the focus widget, so focus on a child of a terminal view still finds the view.
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (auto* terminal = qobject_cast<TerminalView*>(widget)) return terminal;
    return nullptr;
}

} // namespace

late::Target WebPickerServiceAdapter::focusedTerminal() const {
    TerminalView* pane = focusedPane();
    const QPointer<TerminalView> guarded(pane);
    return paneTarget(pane).whileShown([guarded] { return guarded && focusedPane() == guarded; });
}

void WebPickerServiceAdapter::pasteInto(const late::Target& pane, const QString& text) {
    // The target's holder is taken to be a TerminalView, as the targets from focusedTerminal are.
    late::land(late::Path::pickerPaste, pane,
               [&] { static_cast<TerminalView*>(pane.holder())->pasteText(text); });
}

std::unique_ptr<WebPickerService> makeWebPickerService(Defaults& defaults) {
    return std::make_unique<WebPickerSubsystem>(defaults, std::make_unique<WebPickerServiceAdapter>());
}
