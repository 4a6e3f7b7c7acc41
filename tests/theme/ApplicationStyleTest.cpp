// One look for what Qt draws for us: menus, tooltips, dialogs and message boxes take the colours of
// the active theme, and the desktop's own theme is still known under ours.
#include "support/ThemeContrast.h"
#include "theme/ApplicationStyle.h"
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

class ApplicationStyle : public ::testing::Test {
protected:
    void SetUp() override { theme::installApplicationStyle(); }
    void TearDown() override { themetest::reset(); }
};

// The colour at the middle of the widget's left edge, inside its border: its background.
QColor backgroundOf(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    return image.pixelColor(6, image.height() / 2);
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

} // namespace

TEST_F(ApplicationStyle, MenusAndTooltipsTakeTheThemesSheet) {
    for (const themetest::ThemeCase& theme : themetest::kThemeCases) {
        themetest::activate(theme);
        const QColor sheet = theme::solid(UiRole::sheet);
        QMenu menu;
        menu.addAction(QStringLiteral("Show"));
        menu.addAction(QStringLiteral("Quit"));
        menu.popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        EXPECT_TRUE(near(backgroundOf(&menu), sheet)) << theme.name << ": " << backgroundOf(&menu).name().toStdString();
        menu.close();

        QWidget anchor;
        anchor.show();
        QToolTip::showText(QPoint(60, 60), QStringLiteral("Open a file"), &anchor);
        QWidget* tip = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
            return tip != nullptr;
        }));
        EXPECT_TRUE(near(backgroundOf(tip), sheet)) << theme.name << ": " << backgroundOf(tip).name().toStdString();
        QList<themetest::Finding> findings = themetest::lowContrast(tip, true);
        EXPECT_TRUE(findings.isEmpty()) << theme.name << "\n" << themetest::describe(findings).toStdString();
        QToolTip::hideText();
    }
}

TEST_F(ApplicationStyle, DialogsAndMessageBoxesReadInEveryTheme) {
    for (const themetest::ThemeCase& theme : themetest::kThemeCases) {
        themetest::activate(theme);
        QFileDialog files(nullptr, QStringLiteral("Open File"), QDir::tempPath());
        files.setOption(QFileDialog::DontUseNativeDialog);
        QPrinter printer;
        QPrintDialog print(&printer);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Title"), QStringLiteral("Something happened."),
                        QMessageBox::Ok | QMessageBox::Cancel);
        for (QWidget* dialog : {static_cast<QWidget*>(&files), static_cast<QWidget*>(&print),
                                static_cast<QWidget*>(&box)}) {
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            EXPECT_EQ(dialog->palette().color(QPalette::Window).lightnessF() > 0.5, theme::isLight())
                << theme.name << ": " << dialog->metaObject()->className() << " takes the theme's tone";
            const QList<themetest::Finding> findings = themetest::lowContrast(dialog, true);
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
        QPalette desktop(light ? QColor(240, 240, 240) : QColor(40, 40, 40));
        QApplication::setPalette(desktop);
        EXPECT_EQ(theme::ThemeNotifier::shared().desktopIsLight(), light);
        EXPECT_EQ(QApplication::palette(), ours) << "our palette is back";
    }
    EXPECT_GE(changes.count(), 2);
}
