// The open tabs on their own: real shells in real panes, with stand-ins for the window's state, the
// panes' owner and the owner of what belongs to each tab. No controller.
#include "app/workspace/Workspace.h"

#include "AppTestSupport.h"
#include "app/ToastService.h"
#include "app/window/ContentView.h"
#include "chrome/FooterBarView.h"
#include "chrome/HeaderBarView.h"
#include "chrome/TabItemView.h"
#include "platform/Defaults.h"
#include "support/FakeEditorTabFiles.h"
#include "support/FakeTabObserver.h"
#include "support/FakeTerminalViewHost.h"
#include "support/FakeWindowState.h"
#include "support/HeaderBarViewTestAccess.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Event = testsupport::FakeTabObserver::Event;

class WorkspaceAlone : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<Defaults>(dir.filePath("defaults.json"));
        // bash starts quickly and exists everywhere the tests run.
        defaults->setValue("defaultShellIndex", 1);
        content = std::make_unique<ContentView>();
        content->resize(800, 500);
        workspace = std::make_unique<Workspace>(*defaults, toasts, window);
        workspace->setPaneHost(panes);
        workspace->setTabObserver(observer);
        workspace->setEditorFiles(files);
        workspace->attach(content.get(), new HeaderBarView(content.get()), new FooterBarView(content.get()));
        workspace->pageFrame = [this] { return content->rect(); };
        // No window or side panels around these tabs: what the workspace tells them goes nowhere.
        workspace->paneSettings = [] { return PaneSettings(); };
        workspace->onPagesChanged = [] {};
        workspace->onWindowTitle = [](const QString&) {};
        workspace->onHideWindow = [] {};
        workspace->onShowWindow = [] {};
        workspace->onStatusItemDimmed = [](bool) {};
        workspace->onLastShellEnded = [](std::function<void()>) {};
        workspace->onTabSwitched = [] {};
        workspace->onSaveWindowState = [](session::SessionSnapshot&) {};
        workspace->onRestoreWindowState = [](const session::RestorePlan&) {};
        ASSERT_TRUE(workspace->requiredWires().unset().empty());
    }
    void TearDown() override {
        workspace->releaseAllPanes();
        workspace.reset();
        content.reset();
    }

    // Opens a terminal tab and waits for its shell, so that closing it asks nothing.
    QPointer<QWidget> open() {
        workspace->addTab();
        const TabState* tab = workspace->tabs().active();
        EXPECT_TRUE(tab && apptest::waitForShell(tab->termView));
        return tab ? tab->page() : nullptr;
    }
    // What the observer heard since the last look.
    QList<Event> heard() { return std::exchange(observer.events, {}); }

    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    ToastService toasts;
    testsupport::FakeWindowState window;
    testsupport::FakeTerminalViewHost panes;
    testsupport::FakeTabObserver observer;
    testsupport::FakeEditorTabFiles files;
    std::unique_ptr<ContentView> content;
    std::unique_ptr<Workspace> workspace;
};

} // namespace

TEST_F(WorkspaceAlone, WhatBelongsToATabHearsItGoAndComeBack) {
    const QPointer<QWidget> first = open();
    EXPECT_EQ(heard(), (QList<Event>{{"shown", first}}));
    const QPointer<QWidget> second = open();
    EXPECT_EQ(heard(), (QList<Event>{{"hidden", first}, {"shown", second}}));
    workspace->switchToTab(0);
    EXPECT_EQ(heard(), (QList<Event>{{"hidden", second}, {"shown", first}}));

    // A tab in the background goes alone; the tab on show going brings the next one on show.
    const QPointer<QWidget> third = open();
    heard();
    workspace->endings().closeTab(1);
    EXPECT_EQ(heard(), (QList<Event>{{"closed", second}}));
    workspace->endings().closeTab(1);
    EXPECT_EQ(heard(), (QList<Event>{{"closed", third}, {"shown", first}}));

    // The end of the program lets every tab's parts go at once.
    workspace->releaseAllPanes();
    EXPECT_EQ(heard(), (QList<Event>{{"released", first}}));
    EXPECT_TRUE(workspace->tabs().isEmpty());
}

TEST_F(WorkspaceAlone, TheSavedTabsComeBackWithTheirPartsHandedToTheirOwners) {
    const QString notes = dir.filePath("notes.md");
    defaults->setValue(
        "sessionTabs",
        QVariantList{
            QVariantMap{{"shell", "/bin/bash"}, {"cwd", dir.path()}, {"gitPosition", "bottom"}},
            QVariantMap{{"type", "editor"}, {"editorURL", notes}},
        });
    ASSERT_TRUE(workspace->restoreSession());

    // The terminal tab is the workspace's own; what goes with it is told to its owner.
    ASSERT_EQ(workspace->tabs().count(), 1);
    const QPointer<QWidget> terminal = workspace->tabs().at(0).page();
    EXPECT_EQ(heard(), (QList<Event>{{"restored", terminal}, {"shown", terminal}}));
    // The editor tab is the files': opened there, not here.
    ASSERT_EQ(files.restored.size(), 1);
    EXPECT_EQ(files.restored[0].editorPath, notes);
}

namespace {

// `count` saved terminal tabs in `folder`, the last one on show.
QVariantList savedTerminalTabs(int count, const QString& folder) {
    QVariantList tabs;
    for (int i = 0; i < count; ++i)
        tabs << QVariantMap{
            {"shell", "/bin/sh"}, {"cwd", folder}, {"tabId", QStringLiteral("RESTORE-%1").arg(i)}};
    return tabs;
}

} // namespace

// Each restored tab used to rebuild the whole strip and fade its page in over the others: the
// strip was built 1 + 2 + ... + n times, a cost that grew with the square of the tabs. Now the
// strip is built once, when the last tab is in, and only the last page shows.
TEST_F(WorkspaceAlone, ManySavedTabsComeBackWithTheStripBuiltOnceAndOnePageShown) {
    constexpr int kTabs = 40;
    defaults->setValue("sessionTabs", savedTerminalTabs(kTabs, dir.path()));
    defaults->setValue("sessionActiveTab", kTabs - 1);
    ASSERT_TRUE(workspace->restoreSession());
    ASSERT_EQ(workspace->tabs().count(), kTabs);

    // Looked at before the event loop turns: the items of every earlier build would still be
    // there, waiting to be deleted.
    const HeaderBarViewTestAccess header(*workspace->bars().header());
    EXPECT_EQ(header.tabContainer()->findChildren<TabItemView*>().size(), kTabs);
    ASSERT_EQ(header.tabItems().size(), kTabs);
    EXPECT_TRUE(header.tabItems().last()->isActive());

    int shown = 0;
    for (const TabState& tab : workspace->tabs().tabs()) shown += tab.page() && !tab.page()->isHidden();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(workspace->tabs().active()->page()->isHidden());
    // Every tab told its owner it came back; only the one left on show came on show.
    const QList<Event> events = heard();
    ASSERT_EQ(events.size(), kTabs + 1);
    EXPECT_EQ(events.last(), (Event{"shown", workspace->tabs().active()->page()}));
    for (int i = 0; i < kTabs; ++i) EXPECT_EQ(events[i].what, QStringLiteral("restored"));
}

// A signal to end the program during the restore is heard between two tabs: the restore stops
// there, and what is stored stays the whole list, whatever is saved after.
TEST_F(WorkspaceAlone, ARestoreStoppedHalfwayKeepsTheStoredTabsAsTheyWere) {
    defaults->setValue("sessionTabs", savedTerminalTabs(10, dir.path()));
    defaults->setValue("sessionActiveTab", 9);
    const QVariant stored = defaults->object("sessionTabs");
    int asked = 0;
    workspace->shouldStopRestore = [&asked] { return ++asked > 4; };

    ASSERT_TRUE(workspace->restoreSession());
    EXPECT_TRUE(workspace->restoreWasCut());
    EXPECT_EQ(workspace->tabs().count(), 4);
    EXPECT_EQ(asked, 5) << "asked before each tab, and not after the stop";

    workspace->saveSession();
    workspace->addTab();
    EXPECT_EQ(defaults->object("sessionTabs"), stored);
    EXPECT_EQ(defaults->integer("sessionActiveTab"), 9);
}
