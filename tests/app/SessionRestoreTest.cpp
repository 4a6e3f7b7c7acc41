// Reading the saved tabs back: what counts, what falls back, and what is kept when something is
// broken.
#include "app/session/SessionRestore.h"

#include "app/session/SessionFormat.h"
#include "app/tabs/TabList.h"
#include "platform/NativePath.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace session;

namespace {

// Folders that exist for the restore; everything else is gone.
bool existing(const QString& path) {
    // Folders are matched as exact strings, so "/home/ada/" would count as gone. "/" passes this
    // check, yet a stored "/" still restores no folder, as the cwd cases show.
    return path == "/home/ada" || path == "/srv" || path == "/";
}

// Wraps planRestore with both panel flags left empty and the fake folder check, so each test names
// only the stored values it cares about.
std::optional<RestorePlan> plan(const QVariant& tabs, const QVariant& active = {}, const QVariant& frame = {},
                                const QVariant& order = {}, const QVariant& heights = {}) {
    return planRestore(tabs, active, frame, order, heights, {}, {}, existing);
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros cannot return from a function that
// yields a value. On failure it returns a default RestoreTab, so the caller's own checks still
// run.
RestoreTab onlyTab(const QVariantMap& entry) {
    const std::optional<RestorePlan> p = plan(QVariantList{entry});
    EXPECT_TRUE(p.has_value());
    EXPECT_EQ(p ? p->tabs.size() : 0u, 1u);
    return p && !p->tabs.empty() ? p->tabs[0] : RestoreTab{};
}

} // namespace

// A stored value that is not a list, or a list in which no element is a map, gives no plan at all.
// A map of an unknown kind still yields a plan with zero tabs, as the kind cases further down
// show.
TEST(SessionRestore, NothingStoredRestoresNothing) {
    EXPECT_EQ(plan(QVariant()), std::nullopt);
    EXPECT_EQ(plan(QVariantList()), std::nullopt);
    EXPECT_EQ(plan(QString("not a list")), std::nullopt);
    EXPECT_EQ(plan(QVariantList{42}), std::nullopt) << "a list without any entry";
}

TEST(SessionRestore, AMalformedElementIsSkippedAndTheOthersAreRestored) {
    // The plain string and the number are not maps, so they are dropped. The two maps keep their
    // order and become tabs 0 and 1, and skippedEntries counts both dropped elements.
    const QVariantList stored{QVariantMap{{"shell", "/bin/bash"}, {"customName", "first"}},
                              QString("garbage"), QVariantMap{{"type", "editor"}, {"customName", "third"}},
                              17};
    const std::optional<RestorePlan> p = plan(stored);
    ASSERT_TRUE(p.has_value()) << "one bad element must not discard every saved tab";
    ASSERT_EQ(p->tabs.size(), 2u);
    EXPECT_EQ(p->tabs[0].customName, "first");
    EXPECT_EQ(p->tabs[1].customName, "third");
    EXPECT_EQ(p->skippedEntries, 2);
}

TEST(SessionRestore, TheActiveIndexFollowsTheRestoredTabs) {
    const QVariantMap tab{{"shell", "/bin/sh"}};
    const QVariantList clean{tab, tab, tab};
    // The element 1 is not a map, so only saved positions 0, 2 and 3 become tabs, at new indexes
    // 0, 1 and 2.
    const QVariantList broken{tab, 1, tab, tab}; // saved positions 0, 2, 3 survive
    struct Case {
        QVariantList list;
        QVariant stored;
        std::optional<int> expected;
        const char* what;
    };
    // The active index is read against saved positions and then mapped onto the restored tabs. In
    // the broken list, stored 3 lands on the third tab (index 2), and stored 1 names the skipped
    // element, so it moves to the next surviving tab, index 1. A string is not a number and gives
    // the first tab. Too large a value gives the last, and a negative one gives no active tab at
    // all.
    const Case cases[] = {
        {clean, 1, 1, "as stored"},
        {clean, QVariant(), 0, "absent: the first"},
        {clean, "2", 0, "not a number: the first"},
        {clean, 9, 2, "beyond the list: the last"},
        {clean, -1, std::nullopt, "negative: the last created stays on show"},
        {broken, 2, 1, "saved position 2 is now the second tab"},
        {broken, 3, 2, "saved position 3 is now the third tab"},
        {broken, 1, 1, "a skipped active entry hands over to the next tab"},
        {broken, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const std::optional<RestorePlan> p = plan(c.list, c.stored);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->activeTab, c.expected) << c.what;
    }
}

TEST(SessionRestore, TerminalEntryFallbacks) {
    // An empty map is still a terminal tab: the shell falls back to /bin/zsh, and every optional
    // part stays empty.
    const RestoreTab empty = onlyTab({});
    EXPECT_EQ(empty.type, TabType::terminal);
    EXPECT_EQ(empty.shell, "/bin/zsh");
    EXPECT_EQ(empty.cwd, std::nullopt);
    EXPECT_EQ(empty.colorHue, std::nullopt);
    EXPECT_EQ(empty.tabId, std::nullopt);
    EXPECT_EQ(empty.git, std::nullopt);
    EXPECT_EQ(empty.split, std::nullopt);

    EXPECT_EQ(onlyTab({{"type", "terminal"}}).type, TabType::terminal);
    // A kind it does not know (the type is matched exactly) is no tab of another kind: none opens,
    // and the kind is named.
    for (const auto& [type, named] :
         {std::pair{QVariant("Editor"), QString("Editor")}, std::pair{QVariant("alien"), QString("alien")},
          std::pair{QVariant(1), QString("?")}}) {
        // The unknown kind opens no tab, but the plan still exists, and the kind is reported by
        // its text. A type that is not a string is reported as "?".
        const std::optional<RestorePlan> unknown = plan(QVariantList{QVariantMap{{"type", type}}});
        ASSERT_TRUE(unknown);
        EXPECT_TRUE(unknown->tabs.empty());
        EXPECT_EQ(unknown->unknownKinds, QStringList{named});
    }

    struct CwdCase {
        QVariant stored;
        std::optional<QString> expected;
    };
    // A folder is kept only when it is a non-empty string that the check finds. "/" is dropped
    // even though the check accepts it.
    const CwdCase cwds[] = {
        {"/home/ada", QString("/home/ada")}, {"/", std::nullopt}, {"", std::nullopt},
        {"/gone/away", std::nullopt},        {42, std::nullopt},
    };
    for (const CwdCase& c : cwds)
        EXPECT_EQ(onlyTab({{"cwd", c.stored}}).cwd, c.expected) << c.stored.toString().toStdString();

    // Values of the wrong type count as absent.
    const RestoreTab wrong = onlyTab({{"shell", 5}, {"colorHue", "0.5"}, {"tabId", 7}, {"customName", true}});
    // The shell of the wrong type falls back to the default, while the other wrongly typed values
    // end up as absent optionals.
    EXPECT_EQ(wrong.shell, "/bin/zsh");
    EXPECT_EQ(wrong.colorHue, std::nullopt);
    EXPECT_EQ(wrong.tabId, std::nullopt);
    EXPECT_EQ(wrong.customName, std::nullopt);
    // An integer 0 is accepted as a hue and compares equal to 0.0, unlike the string "0.5" above.
    EXPECT_EQ(onlyTab({{"colorHue", 0}}).colorHue, 0.0) << "a whole number is a hue too";
}

TEST(SessionRestore, SplitPane) {
    struct Case {
        QVariant ratio;
        std::optional<double> expected;
    };
    // 0.11 is kept while 0.1 and 0.9 are not, so both ends of the accepted range are excluded. A
    // rejected ratio still leaves the split itself in place, with no ratio.
    const Case ratios[] = {{0.5, 0.5},   {0.1, std::nullopt}, {0.9, std::nullopt},
                           {0.11, 0.11}, {1.5, std::nullopt}, {"0.5", std::nullopt}};
    for (const Case& c : ratios) {
        const RestoreTab t = onlyTab({{"splitVertical", true}, {"splitRatio", c.ratio}});
        ASSERT_TRUE(t.split.has_value());
        EXPECT_EQ(t.split->ratio, c.expected) << c.ratio.toString().toStdString();
    }

    // Without its own shell or folder, the second pane takes the first pane's. It never takes the
    // first pane's tab id.
    const RestoreTab inherited = onlyTab({{"shell", "/bin/bash"}, {"cwd", "/srv"}, {"splitVertical", false}});
    ASSERT_TRUE(inherited.split.has_value());
    EXPECT_FALSE(inherited.split->vertical);
    EXPECT_EQ(inherited.split->shell, "/bin/bash");
    EXPECT_EQ(inherited.split->cwd, "/srv");
    EXPECT_EQ(inherited.split->tabId, std::nullopt);

    // The split's own shell, folder and id win. Its folder is not checked, so "/also/gone"
    // survives even though the first pane's "/gone" does not.
    const RestoreTab own = onlyTab({{"cwd", "/gone"},
                                    {"splitVertical", true},
                                    {"splitShell", "/bin/sh"},
                                    {"splitCwd", "/also/gone"},
                                    {"splitTabId", "X"}});
    EXPECT_EQ(own.split->shell, "/bin/sh");
    EXPECT_EQ(own.split->cwd, "/also/gone") << "a stored second folder is used unchecked";
    EXPECT_EQ(own.split->tabId, "X");
    // With no stored folder of its own, the split inherits the first pane's folder only after that
    // folder passed the check. Here it did not, so the split has no folder.
    EXPECT_EQ(onlyTab({{"cwd", "/gone"}, {"splitVertical", true}}).split->cwd, std::nullopt);

    // splitVertical must be a real boolean. The string "yes" means no split at all, even when a
    // split shell is stored.
    EXPECT_EQ(onlyTab({{"splitVertical", "yes"}, {"splitShell", "/bin/sh"}}).split, std::nullopt);
}

TEST(SessionRestore, GitPanel) {
    struct Case {
        QVariant position;
        std::optional<GitPanelPosition> expected;
    };
    // Only "bottom" and "right" name a position, and "left" is read as right. "none", an absent
    // value and a non-string all leave no panel.
    const Case cases[] = {{"bottom", GitPanelPosition::bottom}, {"right", GitPanelPosition::right},
                          {"left", GitPanelPosition::right},    {"none", std::nullopt},
                          {QVariant(), std::nullopt},           {3, std::nullopt}};
    for (const Case& c : cases) {
        // The stored cwd "/gone" fails the folder check, so the tab gets no cwd. The panel still
        // takes the raw text as its refresh folder, and only gitRatioH is stored, so ratio stays
        // empty.
        const RestoreTab t = onlyTab({{"gitPosition", c.position}, {"cwd", "/gone"}, {"gitRatioH", 0.2}});
        EXPECT_EQ(t.git.has_value(), c.expected.has_value()) << c.position.toString().toStdString();
        if (!t.git || !c.expected) continue;
        EXPECT_EQ(t.git->position, *c.expected);
        EXPECT_EQ(t.git->ratioH, 0.2);
        EXPECT_EQ(t.git->ratio, std::nullopt);
        EXPECT_EQ(t.git->refreshDirectory, "/gone")
            << "the panel follows the stored text, even when it is gone";
    }
    // With no cwd stored at all, the refresh folder is an empty string rather than absent.
    EXPECT_EQ(onlyTab({{"gitPosition", "right"}}).git->refreshDirectory, "");
}

TEST(SessionRestore, EditorEntry) {
    const RestoreTab e = onlyTab({{"type", "editor"}, {"editorURL", "/a.txt"}, {"editorMode", "vim"}});
    EXPECT_EQ(e.type, TabType::editor);
    EXPECT_EQ(e.editorPath, "/a.txt");
    EXPECT_EQ(e.editorMode, EditorInputMode::vim);
    // Only "vim" and "nano" name a mode. Another string falls back to normal, and an absent mode
    // stays empty.
    EXPECT_EQ(onlyTab({{"type", "editor"}, {"editorMode", "nano"}}).editorMode, EditorInputMode::nano);
    EXPECT_EQ(onlyTab({{"type", "editor"}, {"editorMode", "emacs"}}).editorMode, EditorInputMode::normal);
    EXPECT_EQ(onlyTab({{"type", "editor"}}).editorMode, std::nullopt);
    // An empty editorURL counts as no file.
    EXPECT_EQ(onlyTab({{"type", "editor"}, {"editorURL", ""}}).editorPath, std::nullopt);
}

TEST(SessionRestore, AnUnreadableEditorFileKeepsItsEntry) {
    QTemporaryDir dir;
    const QString readable = dir.filePath("notes.md");
    {
        QFile f(readable);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# Tâches\n");
    }
    const QString latin1 = dir.filePath("latin1.txt");
    {
        QFile f(latin1);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A lone 0xE9 byte followed by a newline is not valid UTF-8, so readUtf8File cannot read
        // this file even though it exists.
        f.write("caf\xe9\n");
    }

    RestoreTab tab;
    tab.type = TabType::editor;
    tab.editorPath = readable;
    // On success, restoreEditor returns the text, a local-file URL and the file name as the tab's
    // name. Nothing needs keeping in keptPath.
    EditorRestore ok = restoreEditor(tab, readUtf8File);
    EXPECT_EQ(ok.text, QString("# Tâches\n"));
    EXPECT_EQ(ok.url, QUrl::fromLocalFile(readable));
    EXPECT_EQ(ok.customName, "notes.md");
    EXPECT_EQ(ok.keptPath, std::nullopt);
    tab.customName = "Plan";
    EXPECT_EQ(restoreEditor(tab, readUtf8File).customName, "Plan") << "the user's name wins over the file's";

    // A missing file and an unreadable one are handled alike: no text and no URL, but the path is
    // kept.
    for (const QString& path : {dir.filePath("deleted.md"), latin1}) {
        tab.editorPath = path;
        tab.customName.reset();
        const EditorRestore lost = restoreEditor(tab, readUtf8File);
        EXPECT_EQ(lost.text, std::nullopt);
        EXPECT_TRUE(lost.url.isEmpty());
        EXPECT_EQ(lost.keptPath, path);

        // Saved again, the entry still names the file.
        TabState state = TabState::editor(nullptr);
        // applyEditorRestore carries keptPath into the tab state. savedTabs then writes it as
        // editorURL, so a later launch can try the file again.
        applyEditorRestore(state, lost);
        TabList tabs;
        tabs.append(state);
        const QVariantList saved = encodeTabs(savedTabs(tabs, {}));
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved[0].toMap().value("editorURL"), path);

        // Once the tab has a file of its own, that one is saved.
        tabs.at(0).editorURL = QUrl::fromLocalFile("/home/ada/new.md");
        EXPECT_EQ(encodeTabs(savedTabs(tabs, {}))[0].toMap().value("editorURL"), "/home/ada/new.md");
    }
}

TEST(SessionRestore, WindowFrameAndSidePanels) {
    const QVariantList tabs{QVariantMap{}};
    // The frame text has the form "{{x, y}, {width, height}}". A frame must be at least 320 wide
    // and 220 tall, so 319 or 219 rejects it.
    EXPECT_EQ(plan(tabs, {}, "{{0, 0}, {320, 220}}")->windowFrame, QRectF(0, 0, 320, 220));
    EXPECT_EQ(plan(tabs, {}, "{{0, 0}, {319, 600}}")->windowFrame, std::nullopt);
    EXPECT_EQ(plan(tabs, {}, "{{0, 0}, {800, 219}}")->windowFrame, std::nullopt);
    EXPECT_EQ(plan(tabs, {}, "nonsense")->windowFrame, std::nullopt);

    // The order is kept only when it is stored as a list; a comma-joined string gives none.
    EXPECT_EQ(plan(tabs, {}, {}, QVariantList{"ssh", "git"})->sidebarOrder, QStringList({"ssh", "git"}));
    EXPECT_EQ(plan(tabs, {}, {}, QVariantList{"ssh", 3, "newer"})->sidebarOrder,
              QStringList({"ssh", "newer"}))
        << "an element that is no name is passed over; it stays in the store";
    EXPECT_EQ(plan(tabs, {}, {}, "ssh,git")->sidebarOrder, std::nullopt);
    EXPECT_EQ(plan(tabs, {}, {}, {}, QVariantMap{{"git", 250}, {"ssh", 199.5}})->sidebarPanelHeights,
              (QMap<QString, double>{{"git", 250}, {"ssh", 199.5}}));
    EXPECT_EQ(plan(tabs, {}, {}, {}, QVariantMap{{"git", 250}, {"ssh", "tall"}})->sidebarPanelHeights,
              (QMap<QString, double>{{"git", 250}}))
        << "a height that is no number is passed over; the others are used";

    // Only a real boolean opens a panel: true opens the web picker, while the string "true" leaves
    // the SSH manager closed.
    const auto p = planRestore(tabs, {}, {}, {}, {}, true, "true", existing);
    EXPECT_TRUE(p->webPickerOpen);
    EXPECT_FALSE(p->sshManagerOpen);
}

TEST(SessionRestore, AFrameIsUsedOnlyWhereAScreenShowsEnoughOfIt) {
    const QList<QRectF> screens{QRectF(0, 0, 1440, 900), QRectF(1440, 0, 1920, 1080)};
    EXPECT_TRUE(frameFitsOnScreens(QRectF(100, 100, 860, 480), screens));
    // The second screen spans x from 1440 to 3360. A frame starting at 3260 shows 100 wide there,
    // which passes, while 3261 shows only 99 and fails.
    EXPECT_TRUE(frameFitsOnScreens(QRectF(3260, 500, 860, 480), screens)); // 100 wide on the second
    EXPECT_FALSE(frameFitsOnScreens(QRectF(3261, 500, 860, 480), screens));
    // The screen's height of 900 minus 857 leaves 43 visible rows, which fails, while 856 leaves
    // 44 and passes. The width needed is 100 and the height needed 44.
    EXPECT_FALSE(frameFitsOnScreens(QRectF(100, 857, 860, 480), {QRectF(0, 0, 1440, 900)})) << "100 x 43";
    EXPECT_TRUE(frameFitsOnScreens(QRectF(100, 856, 860, 480), {QRectF(0, 0, 1440, 900)}));
    EXPECT_FALSE(frameFitsOnScreens(QRectF(100, 100, 860, 480), {}));
}

// A folder whose name is not UTF-8 is stored as text with U+FFFD for its other bytes, and its
// bytes beside it; the bytes count only while they still read as the stored text.
TEST(SessionRestore, AFolderNamedWithBytesThatAreNoUtf8ComesBackByItsBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A raw 0xE9 byte after "bad" makes this name invalid UTF-8, so it must be created through
    // POSIX mkdir from the bytes.
    const QByteArray bytes = QFile::encodeName(dir.path()) + "/bad\xe9name";
    ASSERT_EQ(::mkdir(bytes.constData(), 0700), 0);
    // QTemporaryDir reads names as UTF-8 text and cannot remove this one itself.
    const auto removed = qScopeGuard([&] { ::rmdir(bytes.constData()); });
    const QString folder = nativepath::decode(bytes);
    const QString text = QFile::decodeName(bytes); // what an earlier version saved
    const QString escaped = nativepath::toEscapedBytes(folder);

    SavedTab saved;
    saved.primary = {"/bin/sh", folder, "a"};
    saved.split = SplitSnapshot{true, 0.5, {"/bin/sh", folder, "b"}};
    // encodeTab writes both the decoded text, which older readers use, and the escaped bytes, for
    // each pane's folder.
    const QVariantMap written = encodeTab(saved);
    EXPECT_EQ(written.value("cwd"), text) << "older versions read the text";
    EXPECT_EQ(written.value("cwdBytes"), escaped);
    EXPECT_EQ(written.value("splitCwd"), text);
    EXPECT_EQ(written.value("splitCwdBytes"), escaped);
    SavedTab plain;
    plain.primary = {"/bin/sh", dir.path(), "c"};
    EXPECT_FALSE(encodeTab(plain).contains("cwdBytes")) << "a UTF-8 folder is stored as before";

    struct Case {
        const char* what;
        QVariantMap entry;
        std::optional<QString> cwd;
        QStringList lost;
    };
    const QString elsewhere = dir.path();
    // Bytes count only when they parse and still match the stored text; otherwise the text alone
    // is checked. A folder is listed as lost only when its text came without usable bytes. A
    // text-only entry from an earlier version is lost, but a folder that reads correctly and is
    // simply gone is not.
    const Case cases[] = {
        {"as written", written, folder, {}},
        {"bytes that are not well formed",
         {{"cwd", text}, {"cwdBytes", escaped + "%"}},
         std::nullopt,
         {text}},
        {"bytes that are no text", {{"cwd", text}, {"cwdBytes", 7}}, std::nullopt, {text}},
        {"the text changed by an earlier version",
         {{"cwd", elsewhere}, {"cwdBytes", escaped}},
         elsewhere,
         {}},
        {"bytes without text", {{"cwdBytes", escaped}}, std::nullopt, {}},
        {"saved by an earlier version", {{"cwd", text}}, std::nullopt, {text}},
        {"a folder since removed", {{"cwd", text + "x"}, {"cwdBytes", escaped + "x"}}, std::nullopt, {}},
        {"a UTF-8 folder since removed", {{"cwd", elsewhere + "/gone"}}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<RestorePlan> p =
            planRestore(QVariantList{QVariantMap{{"shell", "/bin/sh"}}, c.entry}, {}, {}, {}, {}, {}, {},
                        isExistingDirectory);
        ASSERT_TRUE(p && p->tabs.size() == 2u);
        EXPECT_EQ(p->tabs[1].cwd, c.cwd);
        std::vector<std::pair<int, QString>> lost;
        // Lost folders are paired with the tab's number counting from one, so the second tab is 2.
        for (const QString& f : c.lost) lost.push_back({2, f});
        EXPECT_EQ(p->lostFolders, lost) << "the second tab";
    }

    // The second pane's folder is used unchecked, and its bytes as the first pane's are.
    const std::optional<RestorePlan> p = planRestore(
        QVariantList{
            QVariantMap{
                {"cwd", "/"}, {"splitVertical", true}, {"splitCwd", text}, {"splitCwdBytes", escaped}},
            QVariantMap{{"cwd", "/"}, {"splitVertical", true}, {"splitCwd", text}}},
        {}, {}, {}, {}, {}, {}, isExistingDirectory);
    ASSERT_TRUE(p && p->tabs.size() == 2u && p->tabs[0].split && p->tabs[1].split);
    // The first tab's split has matching bytes, so both its folder and storedCwd come back as the
    // real folder. The first pane's "/" is dropped without being reported.
    EXPECT_EQ(p->tabs[0].split->cwd, folder);
    EXPECT_EQ(p->tabs[0].split->storedCwd, folder);
    // Without bytes, the split keeps its text unchecked. That text is reported lost for tab 2, and
    // it is the only folder reported.
    EXPECT_EQ(p->tabs[1].split->cwd, text);
    EXPECT_EQ(p->lostFolders, (std::vector<std::pair<int, QString>>{{2, text}}));
}
