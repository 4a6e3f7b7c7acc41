// Writing the open tabs: the entries of terminal and editor tabs and the other stored keys.
#include "app/session/SessionFormat.h"

#include "app/session/SessionRestore.h"
#include "app/session/SessionStore.h"
#include "app/session/SidebarLayoutStore.h"
#include "app/tabs/TabList.h"
#include "platform/Defaults.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace session;

namespace {

// Builds a bash pane in cwd whose tab identifier is "id-" plus the last path segment, so
// "/srv/www" gives "id-www"; the split pane is left out unless one is given.
TerminalSnapshot panes(const QString& cwd, std::optional<SplitSnapshot> split = std::nullopt) {
    return TerminalSnapshot{PaneSnapshot{"/bin/bash", cwd, "id-" + cwd.section('/', -1)}, split};
}

} // namespace

TEST(SessionFormat, TerminalEntry) {
    SavedTab tab;
    tab.primary = {"/bin/bash", "/srv", "A1"};
    tab.colorHue = 0.25;
    tab.gitPosition = GitPanelPosition::bottom;
    tab.gitRatio = 0.4;
    const QVariantMap plain = encodeTab(tab);
    // The test sets neither gitRatioV nor gitRatioH, so their 0.35 and 0.3 are what a fresh
    // SavedTab holds. There is no customName key while the name is empty, and no split keys
    // without a split.
    EXPECT_EQ(plain, (QVariantMap{{"shell", "/bin/bash"},
                                  {"cwd", "/srv"},
                                  {"tabId", "A1"},
                                  {"colorHue", 0.25},
                                  {"gitPosition", "bottom"},
                                  {"gitRatio", 0.4},
                                  {"gitRatioV", 0.35},
                                  {"gitRatioH", 0.3}}));
    // An entry with no type key reads back as a terminal, as WrittenKeysReadBackAsTheSameTabs
    // checks.
    EXPECT_FALSE(plain.contains("type")) << "a terminal entry has no type key";

    tab.customName = "api";
    // The fields are the vertical flag, the ratio, then the second pane; splitVertical reads false
    // below.
    tab.split = SplitSnapshot{false, 0.7, {"/bin/sh", "/tmp", "B2"}};
    // Setting none still writes the key, unlike the empty name, which is left out.
    tab.gitPosition = GitPanelPosition::none;
    const QVariantMap split = encodeTab(tab);
    EXPECT_EQ(split.value("customName"), "api");
    EXPECT_EQ(split.value("splitVertical"), false);
    EXPECT_EQ(split.value("splitRatio"), 0.7);
    EXPECT_EQ(split.value("splitShell"), "/bin/sh");
    EXPECT_EQ(split.value("splitCwd"), "/tmp");
    EXPECT_EQ(split.value("splitTabId"), "B2");
    EXPECT_EQ(split.value("gitPosition"), "none") << "written for every terminal tab, none included";
}

TEST(SessionFormat, EditorEntry) {
    SavedTab tab;
    tab.type = TabType::editor;
    tab.primary = {"/bin/bash", "/srv", "A1"};
    tab.colorHue = 0.25;
    tab.editorMode = EditorInputMode::vim;
    // The primary pane and the hue set above are dropped for an editor; only type and editorMode
    // remain.
    EXPECT_EQ(encodeTab(tab), (QVariantMap{{"type", "editor"}, {"editorMode", "vim"}}))
        << "no split, colour, tab identifier or git keys";
    // editorURL and customName show up only once they are non-empty, and editorURL holds the plain
    // path.
    tab.editorPath = "/home/ada/notes.md";
    tab.customName = "Notes";
    tab.editorMode = EditorInputMode::nano;
    EXPECT_EQ(encodeTab(tab), (QVariantMap{{"type", "editor"},
                                           {"editorURL", "/home/ada/notes.md"},
                                           {"editorMode", "nano"},
                                           {"customName", "Notes"}}));
}

// savedTabs walks the TabList in order and asks the callback for each terminal tab that has a
// view; its answer decides whether that tab is saved.
TEST(SessionFormat, SavedTabsFollowTheTabList) {
    QTemporaryDir home;
    Defaults store(home.filePath("defaults.json"));
    auto* view = new TerminalView(nullptr, QRect(0, 0, 300, 200), "/bin/sh", {}, {}, {home.path(), {}});
    SplitContainer container(QRect(0, 0, 300, 200), view, &store);
    TabList tabs;
    // The hue goes into a colour and is read back from it, so it is compared within 1e-4 below.
    TabState terminal = TabState::terminal(view, &container, tabColorForHue(0.5));
    terminal.gitPosition = GitPanelPosition::right;
    terminal.gitRatioV = 0.42;
    tabs.append(terminal);
    TabState editor = TabState::editor(nullptr);
    editor.editorURL = QUrl::fromLocalFile("/home/ada/a b.txt");
    editor.editorMode = EditorInputMode::nano;
    tabs.append(editor);
    tabs.append(TabState::terminal(nullptr, &container, tabColorForHue(0.1))); // no view: not saved
    TabState unreadable = TabState::editor(nullptr);
    // An editor with no URL but a kept path is still saved, under that path.
    unreadable.keptEditorPath = "/media/usb/todo.txt";
    tabs.append(unreadable);

    const std::vector<SavedTab> saved =
        savedTabs(tabs, [&](const TabState& t) -> std::optional<TerminalSnapshot> {
            // This check fails if the callback is ever reached for an editor or for the terminal
            // tab without a view, so only the first tab may get here.
            EXPECT_EQ(t.termView, view);
            return panes("/srv/www", SplitSnapshot{true, 0.6, {"/bin/zsh", "/srv", "S"}});
        });
    // There are three entries: the terminal, the editor and the editor with a kept path. The
    // terminal without a view is gone.
    ASSERT_EQ(saved.size(), 3u);
    const QVariantList list = encodeTabs(saved);
    const QVariantMap first = list[0].toMap();
    EXPECT_EQ(first.value("cwd"), "/srv/www");
    // "id-www" comes from panes() and the last segment of "/srv/www".
    EXPECT_EQ(first.value("tabId"), "id-www");
    EXPECT_NEAR(first.value("colorHue").toDouble(), 0.5, 1e-4);
    EXPECT_EQ(first.value("gitPosition"), "right");
    EXPECT_EQ(first.value("gitRatioV"), 0.42);
    EXPECT_EQ(first.value("splitVertical"), true);
    EXPECT_EQ(first.value("splitTabId"), "S");
    // The URL was made from a path with a space, yet the entry holds "a b.txt" and not
    // percent-encoded text.
    EXPECT_EQ(list[1].toMap().value("editorURL"), "/home/ada/a b.txt") << "the file's path, not its URL text";
    EXPECT_EQ(list[1].toMap().value("editorMode"), "nano");
    EXPECT_EQ(list[2].toMap().value("editorURL"), "/media/usb/todo.txt") << "a kept path is saved again";

    // A pane that cannot be read leaves its tab out rather than writing a broken entry.
    EXPECT_EQ(savedTabs(tabs, [](const TabState&) { return std::optional<TerminalSnapshot>(); }).size(), 2u);
}

// The text form is "{{x, y}, {w, h}}". The parser accepts negatives, fractions and exponents, and
// the exact 1/3 round trip shows enough digits are written. A missing height or empty text gives
// nullopt.
TEST(SessionFormat, RectangleText) {
    EXPECT_EQ(rectToString(QRectF(10, 20, 860, 480)), "{{10, 20}, {860, 480}}");
    EXPECT_EQ(rectFromString("{{10, 20}, {860, 480}}"), QRectF(10, 20, 860, 480));
    EXPECT_EQ(rectFromString("{{-10.5, 2e2}, {860.25, 480}}"), QRectF(-10.5, 200, 860.25, 480));
    EXPECT_EQ(rectFromString(rectToString(QRectF(0.1, 1.0 / 3, 700, 300))), QRectF(0.1, 1.0 / 3, 700, 300));
    EXPECT_EQ(rectFromString("{{10, 20}, {860}}"), std::nullopt);
    EXPECT_EQ(rectFromString(""), std::nullopt);
}

// writeSession writes into one Defaults, and a second Defaults on the same file reads it back. The
// check therefore goes through the file and not through memory.
TEST(SessionFormat, WrittenKeysReadBackAsTheSameTabs) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    SessionSnapshot snapshot;
    SavedTab terminal;
    terminal.primary = {"/bin/bash", dir.path(), "T1"};
    terminal.colorHue = 0.75;
    terminal.customName = "build";
    terminal.split = SplitSnapshot{false, 0.3, {"/bin/sh", "/var", "T2"}};
    terminal.gitPosition = GitPanelPosition::bottom;
    terminal.gitRatioH = 0.25;
    snapshot.tabs.push_back(terminal);
    SavedTab editor;
    editor.type = TabType::editor;
    editor.editorPath = "/etc/hosts";
    editor.editorMode = EditorInputMode::vim;
    snapshot.tabs.push_back(editor);
    snapshot.activeTab = 0;
    snapshot.windowFrame = QRectF(40, 50, 900, 500);
    snapshot.webPickerOpen = true;
    snapshot.sidebarOrder = {"ssh", "git", "picker"};
    snapshot.sidebarPanelHeights = {{"git", 280}, {"ssh", 200}};
    writeSession(defaults, snapshot);
    ASSERT_TRUE(defaults.synchronize());

    Defaults reread(dir.filePath("defaults.json"));
    // The primary cwd is the temporary folder, which exists, for the isExistingDirectory check
    // that restorePlan is given.
    const std::optional<RestorePlan> plan = SessionStore(reread).restorePlan(isExistingDirectory);
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->tabs.size(), 2u);
    const RestoreTab& t = plan->tabs[0];
    EXPECT_EQ(t.type, TabType::terminal);
    EXPECT_EQ(t.shell, "/bin/bash");
    EXPECT_EQ(t.cwd, dir.path());
    EXPECT_EQ(t.tabId, "T1");
    EXPECT_EQ(t.colorHue, 0.75);
    EXPECT_EQ(t.customName, "build");
    ASSERT_TRUE(t.split.has_value());
    EXPECT_FALSE(t.split->vertical);
    EXPECT_EQ(t.split->ratio, 0.3);
    EXPECT_EQ(t.split->cwd, "/var");
    ASSERT_TRUE(t.git.has_value());
    EXPECT_EQ(t.git->position, GitPanelPosition::bottom);
    EXPECT_EQ(t.git->ratioH, 0.25);
    EXPECT_EQ(plan->tabs[1].type, TabType::editor);
    EXPECT_EQ(plan->tabs[1].editorPath, "/etc/hosts");
    EXPECT_EQ(plan->tabs[1].editorMode, EditorInputMode::vim);
    EXPECT_EQ(plan->activeTab, 0);
    EXPECT_EQ(plan->windowFrame, QRectF(40, 50, 900, 500));
    EXPECT_TRUE(plan->webPickerOpen);
    // The snapshot never set sshManagerOpen, so it reads back false.
    EXPECT_FALSE(plan->sshManagerOpen);
    EXPECT_EQ(plan->sidebarOrder, QStringList({"ssh", "git", "picker"}));
    EXPECT_EQ(plan->sidebarPanelHeights, (QMap<QString, double>{{"git", 280}, {"ssh", 200}}));
}

// The side panels' order and heights as a save leaves them: the live layout's panels in its order
// and with its heights, everything else where and as it was written.
TEST(SessionFormat, TheSidePanelsKeepWhatTheLiveLayoutDoesNotKnowInItsPlace) {
    // Joins each part's source text with spaces, with "key:" in front when named. The expectations
    // therefore match every kept element as it was written, down to the inner spacing of {"id":
    // "x"}.
    const auto texts = [](const QList<jsontext::Part>& parts, bool named) {
        QStringList out;
        for (const jsontext::Part& part : parts)
            out << QString::fromUtf8(named ? part.keyText + ":" + part.text : part.text);
        return out.join(' ');
    };
    // stored is the JSON array text on disk, live is the layout's current order, and written is
    // the expected element texts.
    struct OrderCase {
        const char* stored;
        QStringList live;
        const char* written;
    };
    const QStringList moved{"ssh", "git", "picker"};
    // In the second case, git, picker and ssh stood at slots 0, 3 and 4. Those slots take the live
    // order ssh, git, picker, while 7 and the object stay at slots 1 and 2. Live names missing
    // from the stored array go at the end, and the repeated "ssh" leaves a single "ssh".
    for (const OrderCase& c : std::vector<OrderCase>{
             {R"(["git", "newer", "picker", "ssh"])",
              {"git", "newer", "picker", "ssh"},
              R"("git" "newer" "picker" "ssh")"},
             {R"(["git", 7, {"id": "x"}, "picker", "ssh"])", moved, R"("ssh" 7 {"id": "x"} "git" "picker")"},
             {R"([null, "ssh"])", moved, R"(null "ssh" "git" "picker")"},
             {R"(["ssh", "ssh", 1])", moved, R"("ssh" 1 "git" "picker")"},
             {"[]", moved, R"("ssh" "git" "picker")"},
         }) {
        SCOPED_TRACE(c.stored);
        // elements parses array text into parts. The assertion stops the case if the text does not
        // parse.
        const auto stored = jsontext::elements(c.stored);
        ASSERT_TRUE(stored);
        EXPECT_EQ(texts(sidebarlayout::mergedOrder({stored->begin(), stored->end()}, c.live), false),
                  c.written);
    }
    // stored is the JSON object text, live is the layout's current heights, and written is the
    // expected "key:value" texts.
    struct HeightCase {
        const char* stored;
        QMap<QString, double> live;
        const char* written;
    };
    // A live height replaces a stored key's value in its place, even the {"$double": 200} form.
    // Keys the layout lacks keep their written values, and live keys not yet stored, like picker,
    // are added at the end.
    for (const HeightCase& c : std::vector<HeightCase>{
             {R"({"git": "tall", "newer": {"h": 1}, "ssh": 200})",
              {{"ssh", 200}},
              R"("git":"tall" "newer":{"h": 1} "ssh":200)"},
             {R"({"git": "tall", "ssh": {"$double": 200}})",
              {{"ssh", 230}, {"picker", 290}},
              R"("git":"tall" "ssh":230 "picker":290)"},
             {R"({"git": "tall"})", {{"git", 310}}, R"("git":310)"},
         }) {
        SCOPED_TRACE(c.stored);
        // members parses object text into named parts, keeping each key's text beside its value.
        const auto stored = jsontext::members(c.stored);
        ASSERT_TRUE(stored);
        EXPECT_EQ(texts(sidebarlayout::mergedHeights({stored->begin(), stored->end()}, c.live), true),
                  c.written);
    }
}
