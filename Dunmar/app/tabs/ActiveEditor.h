#pragma once

#include "app/tabs/EditorKeyRouting.h"

class ActionHandler;
class QKeyEvent;
class TabList;

// The editor tab on show as the window's keys and the footer's mode menu reach it.
namespace activeeditor {

// What the window's key handling needs to know of the active tab.
editorkeys::EditorState state(const TabList& tabs);
// A key the window routed: an action is performed, a mode key goes to the active editor.
void handleKey(const TabList& tabs, ActionHandler& actions, const editorkeys::Route& route, QKeyEvent* event);
// The footer's editor mode for the active editor tab.
void setMode(TabList& tabs, EditorInputMode mode);

} // namespace activeeditor
