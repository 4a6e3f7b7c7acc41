// The SSH panel in every colour theme, with profiles (one of them invalid) and with the form open.
#include "platform/Defaults.h"
#include "ssh/SSHManagerView.h"
#include "ssh/SSHProfileRowView.h"
#include "ssh/SSHProfileStore.h"
#include "support/StoreCases.h"
#include "support/ThemeContrast.h"
#include "support/Waits.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder whose defaults file holds three saved profiles for the
// panel to list.
class SSHPanelThemes : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<Defaults>(dir.filePath("defaults.json"));
        // The second profile has no label and keeps the default port; the third puts an
        // option-like value in the user field, which makes it the invalid one.
        sshprofiles::save(*defaults, storecases::made<SSHProfile>(
                                         {SSHProfile::make("Production", "deploy", "prod.example.net", 2222,
                                                           "~/.ssh/id_ed25519"),
                                          SSHProfile::make("", "root", "build-box"),
                                          SSHProfile::make("Broken", "-oProxyCommand=x", "host")}));
    }

    // With form set, this opens the first row's edit form and returns nullptr if its animations
    // never finish; pending events are drained so the view is settled before it is returned.
    std::unique_ptr<QWidget> panel(bool form) {
        auto view = std::make_unique<SSHManagerView>(*defaults);
        view->resize(260, 400);
        view->show();
        if (form) {
            view->rows()[0]->editButton()->click();
            if (!testsupport::waitForAnimationsToEnd({view.get()})) return nullptr;
        }
        testsupport::drainEvents();
        return view;
    }

    // Declared before defaults so it is destroyed after it, keeping the folder alive while the
    // defaults file is still in use.
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
};

} // namespace

TEST_F(SSHPanelThemes, ThemeContrastOfTheListAndTheForm) {
    // The list and the open form are checked under separate names.
    themetest::expectReadableInEveryTheme(QStringLiteral("ssh-panel"), [&] { return panel(false); });
    themetest::expectReadableInEveryTheme(QStringLiteral("ssh-panel-form"), [&] { return panel(true); });
}

TEST_F(SSHPanelThemes, ArtifactSSHPanelInEveryTheme) {
    themetest::saveEveryTheme(QStringLiteral("ssh-panel"), [&] { return panel(false); });
    themetest::saveEveryTheme(QStringLiteral("ssh-panel-form"), [&] { return panel(true); });
}
