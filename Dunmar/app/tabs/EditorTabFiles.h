#pragma once

#include <functional>

namespace session {
struct RestoreTab;
}

// What the open tabs ask of the editor tabs' files: the save behind the close question's Save,
// and the editor tabs of the saved tabs brought back. The editor tabs' file work answers.
class EditorTabFiles {
public:
    virtual ~EditorTabFiles() = default;

    // Saves the editor of tab `index` to its file, asking for a name when it has none (or when
    // `askForName`); the editor may ask a question first. `done` hears true only when the file was
    // written: a cancelled choice or question, or a failed write, leaves the tab modified.
    virtual void saveTab(int index, bool askForName, std::function<void(bool saved)> done) = 0;
    // Opens the saved editor tab `entry` with its mode and name; its file, when it has one, loads
    // into it (a file that cannot be read now keeps its path for the next start).
    virtual void restoreTab(const session::RestoreTab& entry) = 0;
};
