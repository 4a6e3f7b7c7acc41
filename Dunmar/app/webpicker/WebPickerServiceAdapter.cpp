#include "app/webpicker/WebPickerServiceAdapter.h"

#include "terminalview/TerminalView.h"
#include "webpicker/WebPickerSubsystem.h"

#include <QApplication>

void WebPickerServiceAdapter::pasteIntoFocusedTerminal(const QString& text) {
    // With no window of ours active another application has the keyboard: it gets nothing.
    if (!QApplication::activeWindow()) return;
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* terminal = qobject_cast<TerminalView*>(widget)) {
            terminal->pasteText(text);
            return;
        }
    }
}

std::unique_ptr<WebPickerService> makeWebPickerService(Defaults& defaults) {
    return std::make_unique<WebPickerSubsystem>(defaults, std::make_unique<WebPickerServiceAdapter>());
}
