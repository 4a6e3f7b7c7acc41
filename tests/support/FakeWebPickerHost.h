#pragma once

// The program as the web picker sees it: a pane that has the keyboard or none, and the texts it
// asked to paste, in order, with whether each found its pane.

#include "webpicker/WebPickerHost.h"

#include <QObject>
#include <QStringList>

namespace testsupport {

class FakeWebPickerHost final : public WebPickerHost {
public:
    QStringList pasted;
    // The pane with the keyboard: none while null.
    QObject* focused = nullptr;
    late::Target focusedTerminal() const override { return late::Target(focused); }
    void pasteInto(const late::Target& pane, const QString& text) override {
        pasted << (pane.isThere() ? text : QStringLiteral("(nowhere) ") + text);
    }
};

} // namespace testsupport
