#pragma once

#include "platform/LateResult.h"

#include <QString>

// What the picker needs of the controller.
class WebPickerHost {
public:
    virtual ~WebPickerHost() = default;

    // The terminal pane of ours that has the keyboard focus now, as a paste a moment later finds
    // it again: there only while it still has the keyboard. Nothing when none has it (another
    // application never gets keystrokes).
    virtual late::Target focusedTerminal() const = 0;
    // Pastes the text through the terminal's own paste into the pane `pane` names, if it is still
    // there; nothing otherwise.
    virtual void pasteInto(const late::Target& pane, const QString& text) = 0;
};
