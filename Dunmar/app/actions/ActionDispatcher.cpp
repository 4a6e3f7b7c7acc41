/*
 * Carries out an action from the menu or a shortcut on the application's parts. perform first
 * tries the numbered families (switch to a tab, rename a tab, switch the shell) through the index
 * helpers. It then switches over every Action, and each case it handles calls one object reached
 * through app_ and returns true. Editing actions go through onEditor, which returns false when the
 * active tab has no editor, so the action is left for another receiver. Pane-only actions and
 * About also return false. The result tells the caller whether the action was taken.
 */
#include "app/actions/ActionDispatcher.h"

#include "app/AppDelegate.h"
#include "app/settings/SettingsPanelController.h"
#include "editor/EditorView.h"

bool ActionDispatcher::perform(Action action) {
    // Each helper gives an index only for actions of its own family, so at most one of these three
    // branches runs; switchToTab gets the index with no bounds check here.
    if (const std::optional<int> index = actions::switchToTabIndex(action)) {
        app_.workspace().switchToTab(*index);
        return true;
    }
    if (const std::optional<int> index = actions::renameTabIndex(action)) {
        // Only a tab that exists is renamed, starting from its custom name.
        if (*index < app_.workspace().tabs().count())
            app_.startEditingTab(*index, app_.workspace().tabCustomName(*index));
        // True even when the index is past the last tab, so the action counts as handled and is
        // not offered further.
        return true;
    }
    if (const std::optional<int> index = actions::shellIndex(action)) {
        app_.workspace().endings().switchShellOfPrimaryPane(*index);
        return true;
    }
    switch (action) {
    case Action::newTab:
        app_.workspace().addTab();
        return true;
    case Action::newEditorTab:
        app_.editorFiles().newTab();
        return true;
    case Action::closeTab:
        app_.workspace().endings().closeCurrentTab();
        return true;
    case Action::previousTab:
        app_.workspace().selectPreviousTab();
        return true;
    case Action::nextTab:
        app_.workspace().selectNextTab();
        return true;
    case Action::splitSideBySide:
        // The flag picks the direction: true for side by side, false for stacked.
        app_.workspace().toggleSplit(true);
        return true;
    case Action::splitStacked:
        app_.workspace().toggleSplit(false);
        return true;
    case Action::switchSplitPane:
        app_.workspace().switchSplitPane();
        return true;
    case Action::openFile:
        app_.editorFiles().openIntoActiveTab();
        return true;
    case Action::save:
        app_.editorFiles().saveActive();
        return true;
    case Action::saveAs:
        app_.editorFiles().saveActiveAs();
        return true;
    case Action::togglePreview:
        // The editor's commands are reached through the subsystem services, which are built at
        // launch once the window exists.
        app_.services().editor->togglePreview();
        return true;
    case Action::print:
        app_.services().editor->printCurrentTab();
        return true;
    case Action::formatDocument:
        app_.services().editor->formatCurrentDocument();
        return true;
    case Action::toggleSettings:
        app_.settingsPanel().toggle();
        return true;
    case Action::toggleCommandPalette:
        app_.services().palette->toggleCommandPalette();
        return true;
    case Action::toggleGitPanel:
        app_.services().git->toggleGitPanel();
        return true;
    case Action::toggleWebPicker:
        app_.sidePanels().toggleWebPicker();
        return true;
    case Action::toggleSSHManager:
        app_.sidePanels().toggleSSHManager();
        return true;
    case Action::toggleWindow:
        app_.windowController().toggleWindow();
        return true;
    case Action::toggleDetach:
        app_.windowController().toggleDetach();
        return true;
    case Action::resetWindowSize:
        app_.windowController().snapping().resetWindowSize();
        return true;
    case Action::snapLeft:
        app_.windowController().snapping().snapLeft();
        return true;
    case Action::snapRight:
        app_.windowController().snapping().snapRight();
        return true;
    case Action::toggleFullscreen:
        app_.windowController().snapping().toggleFullscreen();
        return true;
    case Action::quit:
        // Quit goes through the application's own quit handling rather than ending the program
        // here.
        app_.handleQuitRequest();
        return true;
    // The editing actions act on the active editor tab; a terminal pane performs its own.
    case Action::copy:
        // onEditor's result is passed on: false when no editor tab is active, so a focused
        // terminal pane or another receiver can take the action.
        return onEditor([](EditorView& editor) { editor.textView()->copy(); });
    case Action::paste:
        return onEditor([](EditorView& editor) { editor.textView()->pasteClipboard(); });
    case Action::cut:
        return onEditor([](EditorView& editor) { editor.textView()->cut(); });
    case Action::selectAll:
        return onEditor([](EditorView& editor) { editor.textView()->selectAll(); });
    case Action::undo:
        return onEditor([](EditorView& editor) { editor.textView()->undo(); });
    case Action::redo:
        return onEditor([](EditorView& editor) { editor.textView()->redo(); });
    case Action::find:
        return onEditor([](EditorView& editor) { editor.finder().showBar(); });
    // The pane's own: a pane performs them itself, and an editor tab has none of them.
    case Action::clearScrollback:
    case Action::lineStart:
    case Action::lineEnd:
    case Action::killLine:
    // The main menu answers About itself.
    case Action::about:
        // False passes these actions on to the next receiver in the menu's chain.
        return false;
    // The numbered actions, taken above.
    case Action::switchToTab1:
    case Action::switchToTab2:
    case Action::switchToTab3:
    case Action::switchToTab4:
    case Action::switchToTab5:
    case Action::switchToTab6:
    case Action::switchToTab7:
    case Action::switchToTab8:
    case Action::switchToTab9:
    case Action::renameTab1:
    case Action::renameTab2:
    case Action::renameTab3:
    case Action::renameTab4:
    case Action::renameTab5:
    case Action::renameTab6:
    case Action::renameTab7:
    case Action::renameTab8:
    case Action::renameTab9:
    case Action::switchShell1:
    case Action::switchShell2:
    case Action::switchShell3:
        // These are caught by the index helpers above; listing them keeps the switch complete.
        return true;
    }
    // No default: an action added to the table and forgotten here does not compile (-Wswitch).
    return false;
}

bool ActionDispatcher::onEditor(const std::function<void(EditorView&)>& act) {
    // There may be no active tab, and a tab that is not an editor has a null editorView; either
    // case returns false.
    const TabState* tab = app_.workspace().tabs().active();
    EditorView* editor = tab ? tab->editorView.data() : nullptr;
    if (!editor) return false;
    // act runs before this returns, so the reference to the editor is never kept past the call.
    act(*editor);
    return true;
}
