// The settings panel in every colour theme: every title, value, switch and chip reads on the
// panel, and a panel open while the theme changes (the chips preview themes on hover) looks as one
// built in the new theme.
#include "SettingsTestSupport.h"
#include "settings/ResetRowView.h"
#include "support/SettingsOverlayTestAccess.h"
#include "support/ThemeContrast.h"

using namespace settingstest;

namespace {


std::unique_ptr<QWidget> panel(bool atDefaults) {
    auto host = themetest::makeHost(560, 10);
    auto* env = new SettingsEnvironment;
    auto* fake = new FakeHost;
    // The environment and the host live as long as the panel shown over them.
    QObject::connect(host.get(), &QObject::destroyed, [env, fake] {
        delete env;
        delete fake;
    });
    env->defaults->setValue("appLanguage", QStringLiteral("en"));
    // A fixed code, so that every panel built looks the same.
    env->defaults->setValue("remotePairingCode", QStringLiteral("042042"));
    if (!atDefaults) {
        env->defaults->setValue("terminalFontSize", 13.0);
        env->defaults->setValue("promptTheme", QStringLiteral("cyberpunk"));
    }
    fake->token = !atDefaults;
    auto* overlay = new SettingsOverlay(*env->defaults, fake, host.get());
    const int fullHeight = SettingsOverlay::headerH + internals(*overlay).contentDoc()->height();
    host->resize(560, fullHeight);
    overlay->setGeometry(0, 0, 560, fullHeight);
    overlay->show();
    chrometest::finishAnimations(host.get());
    return host;
}

// The reset row asking "Sure?" with its yes and no.
std::unique_ptr<QWidget> panelAskingToReset() {
    auto host = panel(false);
    chrometest::click(host->findChild<ResetRowView*>());
    chrometest::finishAnimations(host.get());
    EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("yes")), nullptr) << "the question is up";
    return host;
}

} // namespace

TEST(ThemeContrast, SettingsPanel) {
    themetest::expectReadableInEveryTheme(QStringLiteral("settings"), [] { return panel(false); });
    themetest::expectReadableInEveryTheme(QStringLiteral("settings-at-defaults"), [] { return panel(true); });
    themetest::expectReadableInEveryTheme(QStringLiteral("settings-reset-question"), panelAskingToReset);
}

TEST(ArtifactThemes, SettingsPanelInEveryTheme) {
    themetest::saveEveryTheme(QStringLiteral("settings-panel"), [] { return panel(false); });
}
