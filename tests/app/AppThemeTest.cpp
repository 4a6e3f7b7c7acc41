// The whole window in its colour themes: the gear right after a reset, the toasts, and the chrome
// with a terminal, measured in every theme.
#include "AppSettingsTestSupport.h"
#include "chrome/ChromeTestSupport.h"
#include "chrome/FooterBarView.h"
#include "chrome/GearButton.h"
#include "settings/SettingsKeys.h"
#include "support/ThemeContrast.h"
#include "support/Waits.h"
#include "theme/Contrast.h"

using namespace apptest;

namespace {

using AppTheme = AppSettingsTest;

} // namespace

TEST_F(AppTheme, RightAfterAResetFromTheLightThemeTheGearIsTheDarkThemesGrey) {
    launch();
    app->windowController().showWindowAnimated();
    internals(*app).settingsApplier().apply(QString(settings::kColorTheme), 1);
    GearButton* gear = internals(*app).footerView()->gearButton();
    // The settings open from the gear, under the pointer, and the reset closes them: the gear is
    // set back to its rest look while the light theme is still on.
    chrometest::enter(gear);
    chrometest::click(gear);
    ASSERT_NE(app->settingsPanel().panel(), nullptr);
    internals(*app).settingsApplier().apply(QString(settings::kResetDefaults), true);
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd({app->contentView()}));

    EXPECT_EQ(theme::current(), UiTheme::dark);
    EXPECT_EQ(gear->gearColorTarget(), theme::color(UiRole::icon));
    EXPECT_EQ(gear->shownGearColor(), theme::color(UiRole::icon)) << "no grey of the light theme stays";
    const ColorRGBA footer = contrast::over(theme::palette()[UiRole::bar], theme::palette()[UiRole::window]);
    EXPECT_GE(contrast::ratio(theme::toRgba(gear->shownGearColor()), footer), contrast::kGraphic);
}

TEST_F(AppTheme, ThemeContrastOfTheWindowWithToasts) {
    launch();
    app->windowController().showWindowAnimated();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
    // Badges in the colours their callers give, light and dark ones.
    app->toasts().showGenericToast(QStringLiteral("SAVE"), QStringLiteral("notes.md saved"),
                                   QColor::fromRgbF(0.18f, 0.55f, 0.34f), 60, QStringLiteral("one"));
    app->toasts().showGenericToast(QStringLiteral("KEY"), QStringLiteral("The hot key is taken"),
                                   QColor::fromRgbF(0.85f, 0.55f, 0.2f), 60, QStringLiteral("two"));
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd({app->contentView()}));
    themetest::expectReadableInEveryTheme(QStringLiteral("window-with-toast"), app->contentView());
}
