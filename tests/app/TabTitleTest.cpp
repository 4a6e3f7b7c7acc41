// The titles of the tab strip.
#include "app/tabs/TabTitle.h"

#include "app/tabs/TabList.h"

#include <QWidget>
#include <gtest/gtest.h>

// Each row gives an optional custom name, the shell's folder (or none) and the modified flag. The
// title prefers a name with visible characters, then the folder's last component with any trailing
// slash dropped, and falls back to "~" for the home folder or no folder. A modified tab gets a
// bullet and a space in front. "/home/adam" gives "adam", so home must match the whole path, not
// just a prefix.
TEST(TabTitle, NameThenShellFolderThenHome) {
    const QString home = "/home/ada";
    struct Case {
        std::optional<QString> name;
        std::optional<QString> folder; // none: no running shell
        bool dirty;
        QString expected;
    };
    const Case cases[] = {
        {std::nullopt, "/home/ada", false, "~"},
        {std::nullopt, "/home/ada/", false, "~"},
        {std::nullopt, "/usr/local", false, "local"},
        {std::nullopt, "/usr/local/", false, "local"},
        {std::nullopt, "/", false, "/"},
        {std::nullopt, "/home/adam", false, "adam"},
        {std::nullopt, std::nullopt, false, "~"},
        {"build", "/usr/local", false, "build"},             // the user's name whatever the folder
        {"notes.md", std::nullopt, true, "\u2022 notes.md"}, // a modified editor tab
        {"notes.md", std::nullopt, false, "notes.md"},       // after saving
        {std::nullopt, std::nullopt, true, "\u2022 ~"},
        // A name with nothing to read never leaves the tab without a label.
        {QString(), "/usr", false, "usr"},
        {QStringLiteral("  \t "), std::nullopt, true, "\u2022 ~"},
    };
    // The message prints the row's name and folder, "(none)" for an absent one, so a failing row
    // can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(tabTitle(c.name, c.folder, home, c.dirty), c.expected)
            << c.name.value_or("(none)").toStdString() << " in " << c.folder.value_or("(none)").toStdString();
}

// The folder callback is asked for index 0 alone, because only the unnamed terminal shows its
// folder; the named terminal and the editor keep their names. The editor's dirty flag puts the
// bullet before "main.cpp".
TEST(TabTitle, TitlesOfAllTabsAskForTheFolderOnlyWhereItIsShown) {
    TabList tabs;
    tabs.append(TabState::terminal(nullptr, nullptr, tabColorForHue(0.1)));
    TabState named = TabState::terminal(nullptr, nullptr, tabColorForHue(0.2));
    named.customName = QString("server");
    tabs.append(named);
    TabState editor = TabState::editor(nullptr);
    editor.customName = QString("main.cpp");
    editor.editorDirty = true;
    tabs.append(editor);

    QList<int> asked;
    const QStringList titles = tabTitles(
        tabs,
        [&](int i) -> std::optional<QString> {
            asked << i;
            // Tab 0's "/srv/www" becomes the title "www"; any other index gets no folder.
            return i == 0 ? std::optional<QString>("/srv/www") : std::nullopt;
        },
        "/home/ada");
    EXPECT_EQ(titles, QStringList({"www", "server", "\u2022 main.cpp"}));
    EXPECT_EQ(asked, QList<int>({0}));
}
