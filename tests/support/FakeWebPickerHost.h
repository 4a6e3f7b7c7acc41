#pragma once

// The program as the web picker sees it: the texts it asked to paste, in order.

#include "webpicker/WebPickerHost.h"

#include <QStringList>

namespace testsupport {

class FakeWebPickerHost final : public WebPickerHost {
public:
    QStringList pasted;
    void pasteIntoFocusedTerminal(const QString& text) override { pasted << text; }
};

} // namespace testsupport
