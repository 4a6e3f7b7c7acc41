#pragma once

#include "webpicker/WebPickerHost.h"
#include "webpicker/WebPickerService.h"

#include <memory>

class Defaults;

// The picker's way into the terminals: a pick's markup is pasted only into our own terminal pane
// that has the keyboard focus when the pick comes, and only while it still has it.
class WebPickerServiceAdapter final : public WebPickerHost {
public:
    late::Target focusedTerminal() const override;
    void pasteInto(const late::Target& pane, const QString& text) override;
};

// The picker as the controller's service: its sidebar reads the browser setting from `defaults`
// and pastes through the adapter above.
std::unique_ptr<WebPickerService> makeWebPickerService(Defaults& defaults);
