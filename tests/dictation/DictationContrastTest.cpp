// The dictation overlay in every colour theme: a sheet of the theme, over whatever desktop.
#include "dictation/DictationOverlay.h"
#include "platform/Defaults.h"
#include "support/ThemeContrast.h"

#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DictationOverlayThemes, ThemeContrastOfTheLiveText) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    DictationOverlay overlay(defaults);
    QWidget window;
    window.setGeometry(200, 100, 800, 400);
    window.show();
    overlay.show(QStringLiteral("list all files in this folder"), &window);
    ASSERT_NE(overlay.panel(), nullptr);
    themetest::expectReadableInEveryTheme(QStringLiteral("dictation-overlay"), overlay.panel());
}
