// Saving is skipped while the saved tabs are being rebuilt, so a restore that stops halfway leaves
// the stored list whole.
#include "app/session/SessionStore.h"

#include "platform/Defaults.h"
#include "support/StoreCases.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace session;

namespace {

SessionSnapshot snapshotWith(int tabCount) {
    SessionSnapshot s;
    for (int i = 0; i < tabCount; ++i) {
        SavedTab t;
        t.primary = {"/bin/sh", "/srv", QString::number(i)};
        s.tabs.push_back(t);
    }
    s.activeTab = tabCount - 1;
    s.sidebarOrder = {"git", "picker", "ssh"};
    return s;
}

} // namespace

TEST(SessionStore, RestoringSavesNothingUntilItEnds) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    SessionStore store(defaults);
    ASSERT_TRUE(store.save([] { return snapshotWith(3); }));
    const QVariant stored = defaults.object(kSessionTabs);
    ASSERT_EQ(stored.toList().size(), 3);

    const std::optional<RestorePlan> plan = store.restorePlan();
    ASSERT_TRUE(plan.has_value());
    int built = 0;
    {
        auto guard = store.beginRestore();
        EXPECT_TRUE(store.isRestoring());
        // Each rebuilt tab asks for a save, as tab creation always does; none may reach the store.
        for (int i = 1; i <= static_cast<int>(plan->tabs.size()); ++i) {
            EXPECT_FALSE(store.save([&] {
                ++built;
                return snapshotWith(i);
            }));
            EXPECT_EQ(defaults.object(kSessionTabs), stored)
                << "a crash now would lose the tabs not yet rebuilt";
        }
        { auto inner = store.beginRestore(); }
        EXPECT_TRUE(store.isRestoring()) << "a nested restore does not end the outer one";
    }
    EXPECT_EQ(built, 0) << "nothing is even collected while restoring";
    EXPECT_FALSE(store.isRestoring());

    // The one save at the end writes the whole rebuilt state.
    EXPECT_TRUE(store.save([] { return snapshotWith(3); }));
    EXPECT_EQ(defaults.object(kSessionActiveTab).toInt(), 2);
}

TEST(SessionStore, ASaveWithoutAWindowKeepsTheStoredFrame) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    SessionStore store(defaults);
    SessionSnapshot withWindow = snapshotWith(1);
    withWindow.windowFrame = QRectF(5, 6, 700, 400);
    store.save([&] { return withWindow; });
    store.save([] { return snapshotWith(2); });
    EXPECT_EQ(defaults.string(kWindowFrame), "{{5, 6}, {700, 400}}");
    EXPECT_EQ(defaults.array(kSessionTabs).size(), 2);
}

// The saved tabs with an entry of the table of malformed records between two good ones: an element
// that is no entry is kept as written after the tabs; an entry restores, and what it held that
// this program does not understand (an unknown member, a member of another type) is saved with its
// tab again wherever the tab does not write that member itself.
TEST(SessionStore, WhatTheSavedTabsDoNotUnderstandIsSavedAgainAsWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    const QList<std::pair<QByteArray, QByteArray>> good{
        {"shell", R"("/bin/sh")"}, {"cwd", R"("/srv")"},     {"tabId", R"("T1")"},
        {"colorHue", "0.5"},       {"customName", R"("a")"}, {"gitPosition", R"("none")"}};
    const QByteArray last = R"({"type":"editor","editorURL":"/etc/hosts","editorMode":"vim"})";
    // What the tab of a terminal entry always writes: a stored value of these gives way to its own.
    const QList<QByteArray> alwaysWritten{"shell",    "cwd",       "tabId",    "gitPosition",
                                          "gitRatio", "gitRatioV", "gitRatioH"};
    for (const storecases::Case& c : storecases::recordCases(good, entryFields())) {
        SCOPED_TRACE(c.name);
        const QByteArray list = "[" + storecases::objectText(good) + ", " + c.record + ",\n  " + last + "]";
        ASSERT_TRUE(storecases::writeFile(path, storecases::defaultsFile(kSessionTabs, list)));
        // A "type" of another type names no kind this version knows: that record is kept as written.
        const bool entry = c.record.startsWith('{') && !(c.member == "type" && c.name != "without type");
        {
            Defaults defaults(path);
            SessionStore store(defaults);
            const std::optional<RestorePlan> plan = store.restorePlan([](const QString&) { return true; });
            ASSERT_TRUE(plan);
            ASSERT_EQ(plan->tabs.size(), entry ? 3u : 2u);
            SessionSnapshot snapshot;
            for (const RestoreTab& tab : plan->tabs) {
                SavedTab saved;
                saved.type = tab.type;
                saved.primary = {tab.shell, tab.cwd.value_or("/"), tab.tabId.value_or("")};
                saved.editorPath = tab.editorPath;
                saved.keptMembers = tab.keptMembers;
                snapshot.tabs.push_back(saved);
            }
            ASSERT_TRUE(store.save([&] { return snapshot; }));
            ASSERT_TRUE(defaults.synchronize());
        }
        const QByteArray file = storecases::readFile(path);
        if (!entry) {
            EXPECT_TRUE(file.contains(c.record)) << file.toStdString();
        } else if (!alwaysWritten.contains(c.member)) {
            for (const QByteArray& kept : c.notUnderstood)
                EXPECT_TRUE(file.contains(kept)) << file.toStdString();
        }
        Defaults reread(path);
        EXPECT_EQ(reread.array(kSessionTabs).size(), 3);
    }

    // A value that is no list at all is set aside as it was, and the tabs of this run are saved.
    ASSERT_TRUE(
        storecases::writeFile(path, storecases::defaultsFile(kSessionTabs, R"({"shell": "/bin/sh"})")));
    Defaults defaults(path);
    SessionStore store(defaults);
    EXPECT_FALSE(store.restorePlan());
    ASSERT_TRUE(store.save([] { return snapshotWith(1); }));
    EXPECT_EQ(defaults.jsonText(kSessionTabs + ".unreadable"), R"({"shell": "/bin/sh"})");
    EXPECT_EQ(defaults.array(kSessionTabs).size(), 1);
}

// A saved tab of a kind this version does not know is no tab of another kind: it is not opened, the
// user is told its kind, and it stays in the list as it was written.
// Folder bytes edited by hand into something that does not read as bytes are not understood: the
// folder comes back by its text, and the bytes are saved again as they were written.
TEST(SessionStore, FolderBytesThatDoNotReadAreSavedAgainAsWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    const QList<QByteArray> unread{R"("/srv/a%")",  R"("/srv/a%E")", R"("/srv/a%GG")",
                                   R"("/srv/a b")", R"("")",         R"("/srv/a%00b")"};
    QByteArray list = "[";
    for (const QByteArray& bytes : unread)
        list += R"({"shell":"/bin/sh","cwd":"/srv/a\ufffd","cwdBytes":)" + bytes +
                R"(,"splitVertical":true,"splitCwd":"/srv/a\ufffd","splitCwdBytes":)" + bytes + "},";
    list.chop(1);
    list += "]";
    ASSERT_TRUE(storecases::writeFile(path, storecases::defaultsFile(kSessionTabs, list)));
    {
        Defaults defaults(path);
        SessionStore store(defaults);
        const std::optional<RestorePlan> plan = store.restorePlan([](const QString&) { return false; });
        ASSERT_TRUE(plan);
        ASSERT_EQ(plan->tabs.size(), size_t(unread.size()));
        SessionSnapshot snapshot;
        for (const RestoreTab& tab : plan->tabs) {
            // The shells started elsewhere, in a folder of UTF-8 text.
            SavedTab saved;
            saved.primary = {tab.shell, QStringLiteral("/home"), tab.tabId.value_or("")};
            saved.split = SplitSnapshot{true, 0.5, {tab.shell, QStringLiteral("/home"), QString()}};
            saved.keptMembers = tab.keptMembers;
            snapshot.tabs.push_back(saved);
        }
        ASSERT_TRUE(store.save([&] { return snapshot; }));
        ASSERT_TRUE(defaults.synchronize());
    }
    const QByteArray file = storecases::readFile(path);
    for (const QByteArray& bytes : unread) {
        EXPECT_TRUE(file.contains(R"("cwdBytes": )" + bytes) || file.contains(R"("cwdBytes":)" + bytes))
            << bytes.toStdString() << "\n"
            << file.toStdString();
        EXPECT_TRUE(file.contains(R"("splitCwdBytes": )" + bytes) ||
                    file.contains(R"("splitCwdBytes":)" + bytes))
            << bytes.toStdString();
    }
}

TEST(SessionStore, ATabOfAKindNotKnownIsKeptAsWrittenAndNamed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    const QByteArray alien = R"({"type": "alien", "zz": 1})";
    const QByteArray odd = R"({"type": 7, "shell": "/bin/sh"})";
    ASSERT_TRUE(storecases::writeFile(
        path,
        storecases::defaultsFile(
            kSessionTabs, "[" + alien + ", {\"shell\": \"/bin/sh\", \"tabId\": \"T-1\"}, " + odd + "]")));
    {
        Defaults defaults(path);
        SessionStore store(defaults);
        const std::optional<RestorePlan> plan = store.restorePlan();
        ASSERT_TRUE(plan);
        ASSERT_EQ(plan->tabs.size(), 1u);
        EXPECT_EQ(plan->tabs[0].type, TabType::terminal);
        EXPECT_EQ(plan->unknownKinds, (QStringList{"alien", "?"}));
        ASSERT_TRUE(store.save([] { return snapshotWith(1); }));
        ASSERT_TRUE(defaults.synchronize());
    }
    const QByteArray after = storecases::readFile(path);
    EXPECT_TRUE(after.contains(alien)) << after.toStdString();
    EXPECT_TRUE(after.contains(odd)) << after.toStdString();
}
