/*
 * Chooses the panel's sync line from the number of commits ahead of and behind the remote: its
 * text, its colour, and which of the upload and update buttons show.
 */
#include "git/SyncLine.h"

#include "localisation/Loc.h"

SyncLine syncLineFor(bool hasRemote, int ahead, int behind) {
    auto qs = [](const std::string& s) { return QString::fromStdString(s); };
    // With no remote the text is secondary and only the upload button shows, whatever the counts.
    if (!hasRemote) return {qs(Loc::notYetUploaded()), UiRole::secondaryText, true, false};
    SyncLine line;
    line.uploadVisible = ahead != 0;
    line.updateVisible = behind != 0;
    if (ahead == 0 && behind == 0) {
        line.text = qs(Loc::upToDate());
        line.color = UiRole::green;
    } else if (ahead == 0) {
        line.text = qs(Loc::behindOnly(behind));
        line.color = UiRole::blue;
    } else if (behind == 0) {
        line.text = qs(Loc::aheadOnly(ahead));
        line.color = UiRole::yellow;
    } else {
        line.text = qs(Loc::aheadBehind(ahead, behind));
        line.color = UiRole::orange;
    }
    return line;
}
