/*
 * Builds single-pane scopes and checks a scope against what a consent recorded.
 */
#include "terminalview/EndingConsent.h"

#include "terminalview/PaneProcess.h"
#include "terminalview/TerminalView.h"

EndingScope EndingScope::ofPane(TerminalView* pane) {
    EndingScope scope;
    scope.panes << pane;
    return scope;
}

bool EndingConsent::covers(const EndingScope& scope) const {
    for (const QPointer<TerminalView>& pane : scope.panes) {
        // A pane that is gone, or that runs nothing in the foreground, needs no agreement; any
        // other pane must have been recorded with an equal program.
        const std::optional<ForegroundProgram> now =
            pane ? pane->process().foregroundProgram() : std::nullopt;
        if (!now) continue;
        bool agreed = false;
        for (const auto& [agreedPane, program] : programs_)
            agreed = agreed || (agreedPane == pane && program == *now);
        if (!agreed) return false;
    }
    for (const EndingScope::Editor& editor : scope.unsavedEditors)
        if (!unsavedFiles_.contains(editor.name)) return false;
    return true;
}
