// A switch over one of the program's enumerations that forgets a value, a row of a table that
// forgets a column, and a function that forgets to answer for some value must not build, whether or
// not warnings are errors: the cases are built as a developer's machine builds them (no -Werror).
// The control case has everything, and must build.
#include "chrome/SidePanelIds.h"
#include "dictation/RecordingEnd.h"
#include "git/GitPanelActions.h"

int placeOf(SidePanel panel) {
    switch (panel) {
    case SidePanel::git:
        return 0;
    case SidePanel::picker:
        return 1;
#if !defined(DUNMAR_CASE_SIDE_PANEL)
    case SidePanel::ssh:
        return 2;
#endif
    }
#if !defined(DUNMAR_CASE_NO_ANSWER)
    return -1;
#endif
}

bool changesTheRemote(GitButton button) {
    switch (button) {
    case GitButton::save:
    case GitButton::undo:
    case GitButton::update:
        return false;
    case GitButton::upload:
#if !defined(DUNMAR_CASE_GIT_BUTTON)
    case GitButton::createRepo:
#endif
        return true;
    }
    return false;
}

#if defined(DUNMAR_CASE_ROW_COLUMN)
constexpr RecordingEndRule kRow{RecordingEnd::quit, "program quits", false};
#else
constexpr RecordingEndRule kRow{RecordingEnd::quit, "program quits", false, false};
#endif
static_assert(kRow.end == RecordingEnd::quit);
