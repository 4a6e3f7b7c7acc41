// One look for what Qt draws for us: menus, tooltips, dialogs and message boxes take the colours of
// the active theme, and the desktop's own theme is still known under ours.
#include "support/ThemeContrast.h"
#include "theme/ApplicationStyle.h"
#include "theme/Contrast.h"
#include "theme/ThemeNotifier.h"
#include "theme/UiColors.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// The style is installed before each test and the theme is reset afterwards, so no active theme
// carries over into the next test.
class ApplicationStyle : public ::testing::Test {
protected:
    void SetUp() override { theme::installApplicationStyle(); }
    void TearDown() override { themetest::reset(); }
};

// The colour at the middle of the widget's left edge, inside its border: its background.
QColor backgroundOf(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    // x=6 skips the frame, and half the height avoids the top and bottom edges.
    return image.pixelColor(6, image.height() / 2);
}

} // namespace

// Qt draws menus and tooltips itself: what it draws, a picture of it, must be of the theme.
TEST_F(ApplicationStyle, MenusAndTooltipsTakeTheThemesColours) {
    for (const themetest::ThemeCase& theme : themetest::kThemeCases) {
        themetest::activate(theme);
        QMenu menu;
        menu.addAction(QStringLiteral("Show"));
        menu.addAction(QStringLiteral("Quit"));
        menu.popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        const QColor menuBackground = backgroundOf(&menu);
        // The background's tone must agree with the theme: lightness above 0.5 exactly when the
        // theme is light.
        EXPECT_EQ(menuBackground.lightnessF() > 0.5, theme::isLight()) << theme.name;
        // Each text role is measured against the pixel actually drawn, not against a palette
        // entry.
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            EXPECT_GE(contrast::ratio(theme::toRgba(menu.palette().color(role)), theme::toRgba(menuBackground)),
                      contrast::kText)
                << theme.name << " " << role;
        menu.close();

        // The tooltip needs a shown widget to belong to.
        QWidget anchor;
        anchor.show();
        QToolTip::showText(QPoint(60, 60), QStringLiteral("Open a file"), &anchor);
        QWidget* tip = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // QToolTip hands back no widget, so the visible tip is found by its class name among
            // the top-level windows.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
            return tip != nullptr;
        }));
        const QColor tipBackground = backgroundOf(tip);
        EXPECT_EQ(tipBackground.lightnessF() > 0.5, theme::isLight()) << theme.name;
        EXPECT_GE(contrast::ratio(theme::toRgba(tip->palette().color(QPalette::ToolTipText)),
                                  theme::toRgba(tipBackground)),
                  contrast::kText)
            << theme.name;
        // Hiding the tip keeps a tooltip from this theme from being found in the next pass.
        QToolTip::hideText();
    }
}

TEST_F(ApplicationStyle, DialogsAndMessageBoxesReadInEveryTheme) {
    for (const themetest::ThemeCase& theme : themetest::kThemeCases) {
        themetest::activate(theme);
        QFileDialog files(nullptr, QStringLiteral("Open File"), QDir::tempPath());
        // The non-native dialog is drawn by Qt, so it uses the application palette being tested.
        files.setOption(QFileDialog::DontUseNativeDialog);
        QPrinter printer;
        QPrintDialog print(&printer);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Title"), QStringLiteral("Something happened."),
                        QMessageBox::Ok | QMessageBox::Cancel);
        // The casts give the initializer list one element type.
        for (QWidget* dialog : {static_cast<QWidget*>(&files), static_cast<QWidget*>(&print),
                                static_cast<QWidget*>(&box)}) {
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            EXPECT_EQ(dialog->palette().color(QPalette::Window).lightnessF() > 0.5, theme::isLight())
                << theme.name << ": " << dialog->metaObject()->className() << " takes the theme's tone";
            const QList<themetest::Finding> findings = themetest::lowContrast(dialog, true);
            // More than two measured pairs makes sure an empty findings list means the contrast
            // held, not that nothing was measured.
            EXPECT_GT(themetest::lastMeasuredCount(), 2) << dialog->metaObject()->className();
            EXPECT_TRUE(findings.isEmpty()) << theme.name << "\n" << themetest::describe(findings).toStdString();
            dialog->hide();
        }
    }
}

TEST_F(ApplicationStyle, TheDesktopsThemeIsKnownUnderOurs) {
    themetest::activate(themetest::kThemeCases[0]);
    const QPalette ours = QApplication::palette();
    QSignalSpy changes(&theme::ThemeNotifier::shared(), &theme::ThemeNotifier::desktopAppearanceChanged);

    // The desktop turns light, then dark: its palette arrives over ours.
    for (bool light : {true, false, true}) {
        // Each palette is built from a single colour, light or dark, and stands in for the
        // desktop's.
        QPalette desktop(light ? QColor(240, 240, 240) : QColor(40, 40, 40));
        QApplication::setPalette(desktop);
        EXPECT_EQ(theme::ThemeNotifier::shared().desktopIsLight(), light);
        // Setting the desktop's palette must leave the application on ours, while the notifier
        // records the desktop's tone.
        EXPECT_EQ(QApplication::palette(), ours) << "our palette is back";
    }
    // The three settings alternate, so at least two of them change the desktop's tone whatever it
    // was at the start.
    EXPECT_GE(changes.count(), 2);
}
