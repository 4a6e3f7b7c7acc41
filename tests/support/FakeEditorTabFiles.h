#pragma once

// The editor tabs' files as the open tabs ask them: the saves asked for, answered as the test says,
// and the saved editor tabs handed over.

#include "app/session/SessionRestore.h"
#include "app/tabs/EditorTabFiles.h"

#include <QList>

namespace testsupport {

class FakeEditorTabFiles final : public EditorTabFiles {
public:
    struct Save {
        int index = -1;
        bool askForName = false;
    };
    QList<Save> saves;
    // What each save answers: written or not.
    bool saveSucceeds = true;
    QList<session::RestoreTab> restored;

    void saveTab(int index, bool askForName, std::function<void(bool saved)> done) override {
        saves << Save{index, askForName};
        if (done) done(saveSucceeds);
    }
    void restoreTab(const session::RestoreTab& entry) override { restored << entry; }
};

} // namespace testsupport
