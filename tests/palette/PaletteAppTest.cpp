// The palette in the running controller: opened by its action and the version button, its
// commands reaching the controller's own operations, the search drawn by the terminals.
#include "app/AppTestSupport.h"
#include "app/window/WindowController.h"
#include "chrome/HoverButton.h"
#include "palette/HelpViewer.h"
#include "palette/PaletteSubsystem.h"
#include "support/Artifacts.h"
#include "support/CommandPaletteViewTestAccess.h"
#include "support/HelpViewerTestAccess.h"
#include "support/Waits.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Runs the whole application. SetUp waits until the window is shown, its animation has ended and a
// shell runs in view 0, so that commands act on a settled window.
class PaletteApp : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The controller's own palette, made with it.
        palette = dynamic_cast<PaletteSubsystem*>(app->services().palette.get());
        ASSERT_NE(palette, nullptr);
        launch();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return app->window()->isVisible() && !app->windowController().isAnimating(); },
            testsupport::kPatienceMs));
        ASSERT_TRUE(apptest::waitForShell(view(0)));
    }

    // Opens the palette through the controller's action and returns it; it records a failure when
    // none appears.
    CommandPaletteView* open() {
        app->perform(Action::toggleCommandPalette);
        CommandPaletteView* shown = palette->commandPalette();
        EXPECT_NE(shown, nullptr);
        return shown;
    }
    // Opens the palette and runs the first command whose title starts with `query`.
    void run(const QString& query) {
        CommandPaletteView* shown = open();
        ASSERT_NE(shown, nullptr);
        QTest::keyClicks(internals(*shown).searchField(), query);
        // At least one candidate must match the query so that Return runs something; the query is
        // printed on failure.
        ASSERT_FALSE(internals(*shown).filtered().empty()) << query.toStdString();
        QTest::keyClick(internals(*shown).searchField(), Qt::Key_Return);
    }
    // Answers a command's question in the palette that is still open, typed and confirmed with
    // Return.
    void answer(const QString& text) {
        ASSERT_NE(palette->commandPalette(), nullptr);
        QTest::keyClicks(internals(*palette->commandPalette()).searchField(), text);
        QTest::keyClick(internals(*palette->commandPalette()).searchField(), Qt::Key_Return);
    }
    // Polls for up to five seconds until the subsystem no longer holds a palette.
    bool waitClosed() {
        return QTest::qWaitFor([&] { return palette->commandPalette() == nullptr; }, 5000);
    }
    // Joins the text of every label in the toast with '|' so that a check can look for any of
    // them. A null toast gives an empty string.
    static QString toastText(QWidget* toast) {
        QString text;
        if (toast)
            for (const QLabel* label : toast->findChildren<QLabel*>())
                text += label->text() + QLatin1Char('|');
        return text;
    }

    PaletteSubsystem* palette = nullptr;
};

} // namespace

TEST_F(PaletteApp, CommandsReachTheController) {
    run(QStringLiteral("New Tab"));
    ASSERT_TRUE(waitClosed());
    // Launch opened one tab, so the palette's New Tab makes two.
    EXPECT_EQ(app->workspace().tabs().count(), 2);

    run(QStringLiteral("Cursor Beam"));
    ASSERT_TRUE(waitClosed());
    // Cursor Beam stores cursor style 1.
    EXPECT_EQ(defaults->integer(QStringLiteral("cursorStyle")), 1);

    run(QStringLiteral("Fontsize"));
    answer(QStringLiteral("14"));
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(defaults->doubleValue(QStringLiteral("terminalFontSize")), 14.0);
    // Both the stored size and a running pane's settings must change.
    EXPECT_EQ(view(1)->paneSettings().fontSize, 14.0) << "applied to the running panes";

    // The test compares the position before and after, so it does not depend on where the git
    // panel started.
    const GitPanelPosition gitBefore = tab(app->workspace().tabs().activeTab()).gitPosition;
    run(QStringLiteral("Git"));
    ASSERT_TRUE(waitClosed());
    EXPECT_NE(tab(app->workspace().tabs().activeTab()).gitPosition, gitBefore) << "the git panel moved";

    // A press in a terminal closes the palette, and so does hiding the window.
    open();
    EXPECT_TRUE(app->services().palette->isCommandPaletteShown());
    // dismissCommandPalette() stands in for a press in a terminal. The palette leaves only after
    // it has closed, hence waitClosed().
    app->services().palette->dismissCommandPalette();
    EXPECT_TRUE(waitClosed());
    open();
    app->windowController().hideWindowAnimated();
    // The palette counts as not shown as soon as the window starts hiding, while its view may
    // linger until it has closed.
    EXPECT_FALSE(app->services().palette->isCommandPaletteShown());
    EXPECT_TRUE(waitClosed());
}

TEST_F(PaletteApp, TheFieldTakesTheKeysOverAnEditorTabInVimMode) {
    app->editorFiles().newTab();
    TabState& editor = tab(app->workspace().tabs().activeTab());
    ASSERT_TRUE(editor.editorView);
    editor.editorMode = EditorInputMode::vim;
    editor.editorView->modes().setInputMode(EditorInputMode::vim);
    CommandPaletteView* shown = open();
    // Focus reaches the field asynchronously, so the keys are sent only once it has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return internals(*shown).searchField()->hasFocus(); },
                                testsupport::kPatienceMs));
    // Typed as the window receives keys, through its native window.
    for (const char c : {'n', 'e', 'w'}) QTest::keyClick(app->window()->windowHandle(), c);
    EXPECT_EQ(internals(*shown).searchField()->text(), QStringLiteral("new"));
    QTest::keyClick(app->window()->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(waitClosed());
}

TEST_F(PaletteApp, TheSearchIsDrawnByTheSearchedTerminalAndATabSwitchClearsIt) {
    view(0)->terminal().process("\r\nFoo foo FOO\r\n");
    run(QStringLiteral("Search"));
    answer(QStringLiteral("foo"));
    ASSERT_TRUE(waitClosed());
    // "Foo foo FOO" matches three times without regard to case. The current match is the last one.
    EXPECT_GE(app->services().palette->searchHighlights(view(0)).size(), 3u);
    EXPECT_EQ(app->services().palette->searchCurrentIndex(view(0)),
              int(app->services().palette->searchHighlights(view(0)).size()) - 1);
    const QString shown = toastText(app->toasts().toast(QStringLiteral("searchToast")));
    EXPECT_TRUE(shown.contains(QStringLiteral("\"foo\""))) << shown.toStdString();

    // Opening a tab and switching back to the first clears that terminal's highlights.
    app->workspace().addTab();
    app->workspace().switchToTab(0);
    EXPECT_TRUE(app->services().palette->searchHighlights(view(0)).empty());
}

TEST_F(PaletteApp, TheVersionButtonTogglesTheChangelog) {
    HoverButton* button = internals(*app).versionButton();
    ASSERT_NE(button, nullptr);
    // The first click creates the help viewer with a visible window; the second click closes it.
    button->onClick();
    ASSERT_NE(palette->helpViewer(), nullptr);
    ASSERT_NE(internals(*palette->helpViewer()).window(), nullptr);
    EXPECT_TRUE(internals(*palette->helpViewer()).window()->isVisible());
    button->onClick();
    EXPECT_EQ(internals(*palette->helpViewer()).window(), nullptr) << "a second click closes it";
}

// Saves snapshots of the palette, a prompt, a search, the diagnostics overlays and the changelog
// into the artifacts directory. Each snapshot waits until animations end, except the overlay
// snapshot.
TEST_F(PaletteApp, Artifacts) {
    const QString dir = testsupport::artifactsDir();
    QWidget* content = app->contentView();
    view(0)->terminal().process("\r\nsearch me: needle, Needle and NEEDLE\r\n");

    CommandPaletteView* shown = open();
    QTest::keyClicks(internals(*shown).searchField(), QStringLiteral("c"));
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd());
    testsupport::snapshot(content).save(dir + "/palette-badges.png");
    QTest::keyClick(internals(*shown).searchField(), Qt::Key_Escape);
    ASSERT_TRUE(waitClosed());

    run(QStringLiteral("Opacity"));
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd());
    testsupport::snapshot(content).save(dir + "/palette-prompt.png");
    QTest::keyClick(internals(*palette->commandPalette()).searchField(), Qt::Key_Escape);
    ASSERT_TRUE(waitClosed());

    run(QStringLiteral("Search"));
    answer(QStringLiteral("needle"));
    ASSERT_TRUE(waitClosed());
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd());
    testsupport::snapshot(content).save(dir + "/palette-search.png");

    palette->togglePerfOverlay();
    palette->toggleParserOverlay();
    testsupport::snapshot(content).save(dir + "/palette-diagnostics.png");

    internals(*app).versionButton()->onClick();
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd());
    testsupport::snapshot(internals(*palette->helpViewer()).window()).save(dir + "/palette-changelog.png");
}
