// The header, the footer and the in-window question in every colour theme: every text and icon
// reads on what is behind it, and a theme change leaves nothing of the theme before. The pictures
// of each go to the artifacts.
#include "ChromeTestSupport.h"
#include "chrome/AlertSheetView.h"
#include "chrome/FooterBarView.h"
#include "chrome/HeaderBarView.h"
#include "support/ThemeContrast.h"

#include <gtest/gtest.h>

namespace {

// Builds a header 900 wide with three tabs, the third ringing when bell is set; editor shows the
// file and preview buttons and otherwise git and split are active, so the two calls together cover
// both sets of tools in each theme.
std::unique_ptr<QWidget> header(bool editor, bool bell = false) {
    auto host = themetest::makeHost(900, HeaderBarView::barHeight);
    auto* bar = new HeaderBarView(host.get());
    bar->setGeometry(0, 0, 900, HeaderBarView::barHeight);
    bar->show();
    bar->updateTabs(3, 1, {QStringLiteral("zsh — ~/src"), QStringLiteral("build"), QStringLiteral("notes.md")},
                    {QColor(), QColor(120, 220, 150), QColor(255, 170, 90)}, {false, false, bell});
    if (editor) {
        bar->setFileButtonsVisible(true);
        bar->setPreviewButtonVisible(true);
    } else {
        bar->setGitActive(true);
        bar->setSplitActive(true, true);
    }
    // Ends the transitions so that the contrast checks and pictures see the final colours.
    chrometest::finishAnimations(host.get());
    return host;
}

// A footer showing zsh as its shell, or in editor mode with vim as the active input mode.
std::unique_ptr<QWidget> footer(bool editor) {
    auto host = themetest::makeHost(1000, FooterBarView::barHeight);
    auto* bar = new FooterBarView(host.get());
    bar->setGeometry(0, 0, 1000, FooterBarView::barHeight);
    bar->show();
    bar->update(QStringLiteral("/bin/zsh"));
    if (editor) {
        bar->setEditorMode(true);
        bar->setActiveEditorMode(EditorInputMode::vim);
    }
    chrometest::finishAnimations(host.get());
    return host;
}

// A question with two answers, the first one accented.
std::unique_ptr<QWidget> question() {
    auto host = themetest::makeHost(520, 300);
    AlertSheetView::show(host.get(), Question::about, QStringLiteral("Close this tab?"), QStringLiteral("A program is still running."),
                         {{QStringLiteral("Close"), true}, {QStringLiteral("Cancel"), false}});
    chrometest::finishAnimations(host.get());
    return host;
}

} // namespace

TEST(ThemeContrast, HeaderWithTabsAndTools) {
    // The views are passed as factories, so a new widget can be built for each theme.
    themetest::expectReadableInEveryTheme(QStringLiteral("header"), [] { return header(false); });
    themetest::expectReadableInEveryTheme(QStringLiteral("header-editor"), [] { return header(true); });
    // A ringing tab's dot blinks without end: its pictures are not compared.
    themetest::expectReadableInEveryTheme(QStringLiteral("header-bell"), [] { return header(false, true); },
                                          themetest::Check::contrastOnly);
}

TEST(ThemeContrast, FooterForTerminalsAndEditors) {
    themetest::expectReadableInEveryTheme(QStringLiteral("footer"), [] { return footer(false); });
    themetest::expectReadableInEveryTheme(QStringLiteral("footer-editor"), [] { return footer(true); });
}

TEST(ThemeContrast, InWindowQuestion) {
    themetest::expectReadableInEveryTheme(QStringLiteral("alert-sheet"), question);
}

TEST(ArtifactThemes, ChromeInEveryTheme) {
    // The saved pictures include the ringing header, even though its pictures are not compared.
    themetest::saveEveryTheme(QStringLiteral("chrome-header"), [] { return header(false, true); });
    themetest::saveEveryTheme(QStringLiteral("chrome-header-editor"), [] { return header(true); });
    themetest::saveEveryTheme(QStringLiteral("chrome-footer"), [] { return footer(false); });
    themetest::saveEveryTheme(QStringLiteral("chrome-footer-editor"), [] { return footer(true); });
    themetest::saveEveryTheme(QStringLiteral("chrome-alert-sheet"), question);
}
