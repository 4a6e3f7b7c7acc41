// How chords are shown: compactly on the footer's key caps, in words in tooltips.
#include "actions/ChordText.h"

#include <gtest/gtest.h>

// Key caps and tooltips name the keys as a PC keyboard labels them: no macOS symbols (⌥, ⌘, ^).
TEST(ChordText, BadgesAndTooltipsNameTheKeysOfAPcKeyboard) {
    const struct {
        Action action;
        const char* badge;
        const char* words;
    } cases[] = {
        {Action::newTab, "Ctrl+Shift+T", "Ctrl+Shift+T"},
        {Action::closeTab, "Ctrl+Shift+W", "Ctrl+Shift+W"},
        {Action::splitSideBySide, "Ctrl+Shift+D", "Ctrl+Shift+D"},
        {Action::splitStacked, "Ctrl+Shift+Alt+D", "Ctrl+Shift+Alt+D"},
        {Action::switchSplitPane, "Ctrl+Tab", "Ctrl+Tab"},
        {Action::switchShell2, "Ctrl+Alt+2", "Ctrl+Alt+2"},
        {Action::saveAs, "Ctrl+Shift+Alt+S", "Ctrl+Shift+Alt+S"},
        {Action::formatDocument, "Shift+Alt+F", "Shift+Alt+F"},
        {Action::killLine, "Ctrl+Shift+⌫", "Ctrl+Shift+Backspace"},
        {Action::lineStart, "Ctrl+Shift+←", "Ctrl+Shift+Left"},
        // The hot key is grabbed from the desktop, not read from the table, and still shown.
        {Action::toggleWindow, "Ctrl+`", "Ctrl+`"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chordtext::badgeFor(c.action).text().toStdString(), c.badge) << actions::name(c.action);
        EXPECT_EQ(chordtext::wordsFor(c.action).toStdString(), c.words) << actions::name(c.action);
    }
    EXPECT_EQ(chordtext::badgeFor(Action::newTab).modifiers.toStdString(), "Ctrl+Shift+");
    EXPECT_EQ(chordtext::badgeFor(Action::newTab).key.toStdString(), "T");
    EXPECT_EQ(chordtext::tooltip(QStringLiteral("Save"), Action::save).toStdString(), "Save (Ctrl+Shift+S)");
    // An action without a key has no chord to show.
    EXPECT_EQ(chordtext::tooltip(QStringLiteral("About"), Action::about).toStdString(), "About");
    EXPECT_TRUE(chordtext::badgeFor(Action::about).text().isEmpty());
    EXPECT_EQ(chordtext::tooltip(QStringLiteral("Print"), Action::print).toStdString(), "Print (Ctrl+Shift+P)");
}
