#pragma once

#include "platform/LateResult.h"

class TabList;
class TerminalView;

// A terminal pane and the shell it runs, as a result started for it finds it again: there while
// the pane lives and runs that same shell (a pane whose shell ended is gone, even once a new shell
// starts in it), and, with `tabs`, while an open tab holds it. Nothing for a pane without a shell.
late::Target paneTarget(TerminalView* pane, const TabList* tabs = nullptr);
