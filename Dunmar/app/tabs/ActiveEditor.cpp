/*
 * Connects the tab list to the editor key routing. state() takes a snapshot of the active tab for
 * editorkeys::route, and handleKey carries out the route it returned. setMode stores the footer's
 * mode on the tab and in its view.
 */
#include "app/tabs/ActiveEditor.h"

#include "actions/ActionHandler.h"
#include "app/tabs/TabList.h"

namespace activeeditor {

editorkeys::EditorState state(const TabList& tabs) {
    editorkeys::EditorState state;
    const TabState* tab = tabs.active();
    // With no tab or a tab of another type, the default state is returned. Its activeTabIsEditor
    // is false, so route passes every key.
    if (!tab || tab->type != TabType::editor) return state;
    state.activeTabIsEditor = true;
    state.mode = tab->editorMode;
    state.hasEditorView = tab->editorView != nullptr;
    if (tab->editorView) {
        state.vimInsert = tab->editorView->modes().isVimInsertMode();
        state.vimCommandLine = tab->editorView->modes().isVimCommandLineOpen();
        state.previewShown = tab->editorView->isPreviewActive();
        // The window's focus child, which is what its keys reach (the window itself is the active
        // one whenever keys come).
        const QWidget* text = tab->editorView->textView();
        state.textHasKeyboard = text->window()->focusWidget() == text;
    }
    return state;
}

void handleKey(const TabList& tabs, ActionHandler& actions, const editorkeys::Route& route,
               QKeyEvent* event) {
    using editorkeys::Kind;
    const TabState* tab = tabs.active();
    // The view may be absent (a tab without its view); a mode key then does nothing.
    EditorView* editor = tab ? tab->editorView.data() : nullptr;
    switch (route.kind) {
    case Kind::action:
        actions.perform(route.action);
        break;
    case Kind::modeKey:
        if (editor) editor->modes().handleModeKey(event);
        break;
    case Kind::pass:
    case Kind::ignored:
        break;
    }
}

void setMode(TabList& tabs, EditorInputMode mode) {
    TabState* tab = tabs.active();
    if (!tab) return;
    // The mode is stored on the tab even when it has no view; a view, when there, is told as well.
    tab->editorMode = mode;
    if (tab->editorView) tab->editorView->modes().setInputMode(mode);
}

} // namespace activeeditor
