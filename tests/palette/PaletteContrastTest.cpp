// The command palette with its candidates (one chosen), the changelog viewer and the diagnostics
// overlay, in every colour theme.
#include "PaletteTestSupport.h"
#include "palette/CommandPaletteView.h"
#include "palette/HelpViewer.h"
#include "support/HelpViewerTestAccess.h"
#include "support/ThemeContrast.h"
#include "support/Waits.h"

TEST_F(PaletteTest, ThemeContrastOfThePaletteAndItsCandidates) {
    CommandPaletteView* palette = open();
    ASSERT_NE(palette, nullptr);
    type(QStringLiteral("s"));
    // Typing "s" leaves candidates with one chosen. Waiting for animations on the host window
    // means the colours are read once they have settled.
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd({&host->window}));
    themetest::expectReadableInEveryTheme(QStringLiteral("palette"), &host->window);
}

TEST_F(PaletteTest, ThemeContrastOfTheChangelogViewer) {
    // showChangelog() creates the viewer. Its window must exist and have stopped animating before
    // every theme is checked.
    subsystem->showChangelog(&host->window);
    HelpViewer* viewer = subsystem->helpViewer();
    ASSERT_NE(viewer, nullptr);
    QWidget* window = internals(*viewer).window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd({window}));
    themetest::expectReadableInEveryTheme(QStringLiteral("changelog-viewer"), window);
}
