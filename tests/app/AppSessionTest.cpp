// The saved tabs with the running controller: restored at launch, written after every opened and
// closed tab, and once more at the end.
#include "AppTestSupport.h"
#include "app/session/SessionFormat.h"
#include "app/session/StorageNotices.h"
#include "app/stores/ProgramStores.h"
#include "chrome/HeaderBarView.h"
#include "chrome/TabItemView.h"
#include "editor/EditorAlertOverlay.h"
#include "platform/JsonText.h"
#include "support/GitPanelViewTestAccess.h"
#include "support/HeaderBarViewTestAccess.h"
#include "support/HostileText.h"
#include "support/PaneProcessTestAccess.h"
#include "support/QtWarnings.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace apptest;

namespace {

class AppSession : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        QObject::connect(defaults.get(), &Defaults::valueChanged, [this](const QString& key) {
            if (key == QLatin1String("sessionTabs")) ++sessionWrites;
        });
    }
    QVariantList savedTabs() const { return defaults->array("sessionTabs"); }
    QString writeFile(const QString& name, const QByteArray& content) const {
        const QString path = QDir(dir.path()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }
    int sessionWrites = 0;
};

} // namespace

TEST_F(AppSession, ALaunchRestoresFoldersSplitsNamesEditorsAndTheActiveTab) {
    const QString a = folder("alpha"), b = folder("beta");
    const QString notes = writeFile("notes.md", "# Notes\n");
    const QString missing = QDir(dir.path()).filePath("gone/todo.txt");
    defaults->setValue(
        "sessionTabs",
        QVariantList{
            QVariantMap{{"shell", "/bin/bash"},
                        {"cwd", a},
                        {"tabId", "id-a"},
                        {"colorHue", 0.25},
                        {"customName", "alpha"},
                        {"splitVertical", false},
                        {"splitRatio", 0.7},
                        {"splitShell", "/bin/sh"},
                        {"splitCwd", b},
                        {"splitTabId", "id-b"},
                        {"zzFromANewerVersion", QVariantList{1, "x"}}},
            42, // not an entry: skipped, and kept
            QVariantMap{{"type", "editor"}, {"editorURL", notes}, {"editorMode", "vim"}, {"colorHue", "red"}},
            QVariantMap{{"type", "editor"}, {"editorURL", missing}, {"customName", "todo"}},
            QVariantMap{{"shell", "/bin/bash"}, {"cwd", "/"}, {"gitPosition", "left"}, {"gitRatioV", 0.4}},
        });
    defaults->setValue("sessionActiveTab", 2); // the stored list's third element: the notes
    sessionWrites = 0;
    launch();

    ASSERT_EQ(app->workspace().tabs().count(), 4);
    EXPECT_EQ(names(), (QStringList{"alpha", "notes.md", "todo", ""}));
    EXPECT_EQ(app->workspace().tabs().activeTab(), 1);
    EXPECT_EQ(sessionWrites, 1) << "one save, at the end of the restore";
    EXPECT_FALSE(bell->isSuppressed());

    // The split tab: both shells in their folders, stacked, the stored share.
    EXPECT_TRUE(waitForCwd(view(0), a));
    EXPECT_EQ(view(0)->process().tabId(), "id-a");
    EXPECT_NEAR(*tabColorHue(tab(0).color), 0.25, 1e-4);
    SplitContainer* c = tab(0).splitContainer;
    ASSERT_TRUE(c->isSplit());
    EXPECT_FALSE(c->isVerticalSplit());
    EXPECT_DOUBLE_EQ(c->splitRatio(), 0.7);
    EXPECT_TRUE(c->activePaneIsPrimary());
    EXPECT_EQ(c->secondaryView()->process().currentShell(), "/bin/sh");
    EXPECT_EQ(c->secondaryView()->process().tabId(), "id-b");
    EXPECT_TRUE(waitForCwd(c->secondaryView(), b));
    EXPECT_FALSE(defaults->hasStoredValue("splitRatioH"))
        << "the remembered share of new splits is untouched";

    // The editors: one with its file, one whose file is gone but keeps it for the next save.
    EXPECT_EQ(tab(1).editorView->textView()->toPlainText(), "# Notes\n");
    EXPECT_EQ(tab(1).editorView->language(), SyntaxLanguage::markdown) << "by the file's name";
    EXPECT_EQ(tab(1).editorMode, EditorInputMode::vim);
    EXPECT_FALSE(tab(1).editorDirty);
    EXPECT_TRUE(tab(2).editorView->textView()->toPlainText().isEmpty());

    // "/" is no folder to restore; "left" is a right-hand git panel, kept until the panel exists.
    // The panel of a tab in the background is made when the tab first shows (below).
    EXPECT_TRUE(waitForCwd(view(3), QDir::homePath()));
    EXPECT_EQ(tab(3).gitPosition, GitPanelPosition::right);
    EXPECT_DOUBLE_EQ(tab(3).gitRatioV, 0.4);
    EXPECT_EQ(tab(3).gitPanel, nullptr);

    settle();
    expectTabsInStep();
    const QVariantList saved = savedTabs();
    ASSERT_EQ(saved.size(), 5);
    // What the entries held that this program does not understand goes with their tabs; the element
    // that was no entry at all stays, after them.
    const auto entries = jsontext::elements(*defaults->jsonText("sessionTabs"));
    ASSERT_TRUE(entries);
    const auto zz = jsontext::members((*entries)[0].text);
    ASSERT_TRUE(zz);
    EXPECT_TRUE(std::any_of(zz->begin(), zz->end(), [](const jsontext::Part& m) {
        return m.key == "zzFromANewerVersion" && m.value == QJsonArray{1, "x"};
    }));
    EXPECT_EQ(saved[1].toMap().value("colorHue").value<jsontext::RawJson>().text, R"("red")");
    EXPECT_EQ((*entries)[4].text, "42");
    EXPECT_EQ(saved[0].toMap().value("splitVertical"), false);
    EXPECT_EQ(saved[0].toMap().value("splitCwd"), b);
    EXPECT_EQ(saved[1].toMap().value("editorMode"), "vim");
    EXPECT_EQ(saved[2].toMap().value("editorURL"), missing) << "the unreadable file's entry is kept";
    EXPECT_EQ(saved[3].toMap().value("gitPosition"), "right");
    EXPECT_EQ(defaults->integer("sessionActiveTab"), 1);

    app->workspace().switchToTab(3);
    ASSERT_NE(tab(3).gitPanel, nullptr);
    EXPECT_EQ(internals(*tab(3).gitPanel).lastCwd(), "/") << "the panel follows the stored folder text";
    EXPECT_TRUE(tab(3).gitDivider->isVertical);
    EXPECT_FALSE(tab(3).gitPanel->isHidden());
    EXPECT_DOUBLE_EQ(tab(3).gitRatioV, 0.4);
}

// Nothing usable stored: the first tab opens. Elements that are no entries stay after it; a value
// that is no list is set aside under a key of its own and the user is told.
TEST_F(AppSession, NothingUsableStoredOpensTheFirstTab) {
    const struct {
        QVariant stored;
        int savedElements;
        bool setAside;
    } cases[] = {{QVariant(), 1, false},
                 {QVariant(QVariantList{}), 1, false},
                 {QVariant(QVariantList{1, "x"}), 3, false},
                 {QVariant(QStringLiteral("tabs")), 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        TearDown();
        QFile::remove(dir.filePath("defaults.json")); // each case starts from nothing stored
        SetUp();
        if (c.stored.isValid()) defaults->setValue("sessionTabs", c.stored);
        launch();
        EXPECT_EQ(app->workspace().tabs().count(), 1);
        EXPECT_EQ(tab(0).type, TabType::terminal);
        EXPECT_EQ(savedTabs().size(), c.savedElements);
        EXPECT_EQ(defaults->object("sessionTabs.unreadable"), c.setAside ? c.stored : QVariant());
        EXPECT_EQ(app->toasts().toast(QStringLiteral("valueSetAsideToast:sessionTabs")) != nullptr,
                  c.setAside);
    }
}

// Every list the settings file keeps (from the stores' own list) that is not a list at all is set
// aside at start and said there, the SSH profiles and the picks too, whose panels read them only
// when they open.
TEST_F(AppSession, EveryStoredListThatCannotBeReadIsSaidAtStart) {
    const QVariant broken(QStringLiteral("no list"));
    QStringList keys;
    for (const programstores::Store& store : programstores::all()) {
        if (store.form != programstores::Form::settingsValue || !store.records) continue;
        keys << store.key;
        defaults->setValue(store.key, broken);
    }
    ASSERT_TRUE(keys.contains("sshProfiles"));
    launch();
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(defaults->object(key + ".unreadable"), broken);
        EXPECT_NE(app->toasts().toast(QStringLiteral("valueSetAsideToast:") + key), nullptr);
    }
}

// The notices of a start (a stored value set aside, unsaved text that does not read) are raised
// before the window first shows. Once it shows, each is on screen whole: inside the window, under
// no other notice and under none of the window's views.
TEST_F(AppSession, TheNoticesOfTheStartAreEachSeenOnceTheWindowShows) {
    defaults->setValue("sessionTabs", QStringLiteral("tabs"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("recovery")));
    writeFile("recovery/unreadable.recovery", "[1]\nnot a record\n");
    launch();
    const QList<QWidget*> notices{app->toasts().toast(QStringLiteral("valueSetAsideToast:sessionTabs")),
                                  app->toasts().toast(QStringLiteral("recoveryUnreadableToast"))};
    ASSERT_FALSE(notices.contains(nullptr));
    EXPECT_FALSE(app->window()->isVisible()) << "raised before the window shows";

    ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
    settle();
    QWidget* content = app->toasts().host();
    for (QWidget* notice : notices) {
        SCOPED_TRACE(notice->objectName().toStdString());
        ASSERT_TRUE(notice->isVisible());
        EXPECT_TRUE(content->rect().contains(notice->geometry()));
        const QRect r = notice->geometry();
        for (const QPoint& p : {r.center(), r.topLeft() + QPoint(2, 2), r.bottomRight() - QPoint(2, 2)}) {
            QWidget* there = content->childAt(p);
            EXPECT_TRUE(there == notice || notice->isAncestorOf(there))
                << "something else lies over it at " << p.x() << "," << p.y();
        }
    }
    EXPECT_FALSE(notices[0]->geometry().intersects(notices[1]->geometry()));
}

TEST_F(AppSession, EveryOpenedAndClosedTabIsSaved) {
    launch();
    const int afterLaunch = sessionWrites;
    app->workspace().addTab();
    EXPECT_EQ(savedTabs().size(), 2);
    app->editorFiles().newTab();
    EXPECT_EQ(savedTabs().size(), 3);
    EXPECT_EQ(savedTabs()[2].toMap().value("type"), "editor");
    app->workspace().endings().closeTab(0);
    EXPECT_EQ(savedTabs().size(), 2);
    EXPECT_EQ(sessionWrites, afterLaunch + 3);
    EXPECT_EQ(defaults->integer("sessionActiveTab"), app->workspace().tabs().activeTab());
}

TEST_F(AppSession, TheEndSavesTabsAndGeometryAndEndsTheShells) {
    launch();
    app->workspace().toggleSplit(true);
    app->workspace().addTab();
    QList<pid_t> shells;
    for (TerminalView* pane : app->workspace().tabs().allTerminalViews()) {
        ASSERT_TRUE(waitForShell(pane));
        shells << PaneProcessTestAccess(pane->process()).shellPid();
    }
    ASSERT_EQ(shells.size(), 3);
    int quits = 0;
    int status = -1;
    internals(*app).termination().quitApplication = [&](int s) {
        ++quits;
        status = s;
    };
    app->terminateWithoutConfirmation();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(savedTabs().size(), 2);
    EXPECT_EQ(savedTabs()[0].toMap().value("splitVertical"), true);
    EXPECT_TRUE(defaults->hasStoredValue("windowWidth"));
    EXPECT_TRUE(defaults->hasStoredValue("dockedWindowX"));
    EXPECT_FALSE(internals(*app).shellFollow().isFollowing());
    for (pid_t pid : shells) EXPECT_TRUE(waitForProcessEnd(pid)) << "shell " << pid;
}

TEST_F(AppSession, ClosingTabsWithAndWithoutAGitPanelKeepsTheGitColumnsInStep) {
    defaults->setValue(
        "sessionTabs",
        QVariantList{QVariantMap{{"shell", "/bin/bash"}, {"gitPosition", "bottom"}, {"gitRatioH", 0.45}},
                     QVariantMap{{"shell", "/bin/bash"}},
                     QVariantMap{{"shell", "/bin/bash"}, {"gitPosition", "right"}}});
    launch();
    nameTabsInOrder();
    QPointer<GitPanelView> lastPanel = tab(2).gitPanel;
    app->workspace().endings().closeTab(1); // no git panel
    settle();
    expectTabsInStep();
    EXPECT_EQ(app->workspace().tabs().tabGitPositions(),
              (std::vector<GitPanelPosition>{GitPanelPosition::bottom, GitPanelPosition::right}));
    EXPECT_DOUBLE_EQ(tab(0).gitRatioH, 0.45);
    EXPECT_EQ(tab(1).gitPanel, lastPanel);
    app->workspace().endings().closeTab(1); // with a git panel
    settle();
    expectTabsInStep();
    EXPECT_EQ(lastPanel, nullptr) << "the closed tab's git panel goes with it";
    EXPECT_EQ(names(), QStringList{"t0"});
}

TEST_F(AppSession, SavedEditorTabsOnFifosAndDevicesComeBackUnreadWithAToastAndAreKeptTillClosed) {
    const QString fifo = QDir(dir.path()).filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString notes = writeFile("notes.md", "# Notes\n");
    defaults->setValue(
        "sessionTabs",
        QVariantList{
            QVariantMap{{"shell", "/bin/bash"}},
            QVariantMap{{"type", "editor"}, {"editorURL", fifo}},
            QVariantMap{{"type", "editor"}, {"editorURL", "/dev/zero"}, {"zzNewer", QVariantList{1, "x"}}},
            QVariantMap{{"type", "editor"}, {"editorURL", notes}},
        });
    defaults->setValue("sessionActiveTab", 3);
    launch(); // hung here at the FIFO's open, and read /dev/zero without end

    ASSERT_EQ(app->workspace().tabs().count(), 4);
    EXPECT_EQ(tab(1).editorView->textView()->toPlainText(), "");
    EXPECT_EQ(tab(2).editorView->textView()->toPlainText(), "");
    EXPECT_EQ(tab(3).editorView->textView()->toPlainText(), "# Notes\n");
    EXPECT_EQ(names(), (QStringList{"", "pipe", "zero", "notes.md"})) << "each says which file it stands for";
    EXPECT_EQ(app->workspace().tabs().activeTab(), 3);
    QWidget* toast = app->toasts().toast(QStringLiteral("filesSkippedToast"));
    ASSERT_NE(toast, nullptr);
    QString shown;
    for (const QLabel* label : toast->findChildren<QLabel*>()) shown += label->text();
    EXPECT_TRUE(shown.contains(fifo) && shown.contains("/dev/zero")) << shown.toStdString();
    settle();
    EXPECT_EQ(app->window()->findChild<EditorAlertOverlay*>(), nullptr)
        << "each file is reported once, by the notice, not again by a sheet while its tab shows";

    // Every save keeps them as they were stored, until the user closes one.
    app->workspace().saveSession();
    ASSERT_EQ(savedTabs().size(), 4);
    EXPECT_EQ(savedTabs()[1].toMap().value("editorURL"), fifo);
    EXPECT_EQ(savedTabs()[2].toMap().value("editorURL"), "/dev/zero");
    EXPECT_TRUE(defaults->jsonText("sessionTabs").value_or("").contains(R"("zzNewer")"));
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile()) << "the FIFO is left as it is";
    app->workspace().endings().closeTab(1);
    settle();
    ASSERT_EQ(savedTabs().size(), 3);
    EXPECT_EQ(savedTabs()[1].toMap().value("editorURL"), "/dev/zero");
}

// A settings file that cannot be read as a whole is never written over in that run: the program
// starts on its defaults, says why, and saves its changes beside the file, where the toast says.
TEST_F(AppSession, ABrokenSettingsFileIsLeftAloneAndTheToastSaysWhereChangesGo) {
    TearDown();
    const QByteArray written = "{\"sessionTabs\": [";
    {
        QFile broken(dir.filePath("defaults.json"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(written);
    }
    const qtwarnings::Expected said(QStringLiteral("not read (not a JSON object"));
    SetUp();
    EXPECT_EQ(defaults->refusedReason(), "not a JSON object: a syntax error at line 1, column 18");
    const QString beside = defaults->besidePath();
    ASSERT_FALSE(beside.isEmpty());
    launch();
    QWidget* toast = app->toasts().toast(QStringLiteral("settingsNotReadToast"));
    ASSERT_NE(toast, nullptr);
    QString shown;
    for (const QLabel* label : toast->findChildren<QLabel*>()) shown += label->text();
    EXPECT_TRUE(shown.contains(QFileInfo(beside).fileName())) << shown.toStdString();
    ASSERT_TRUE(defaults->synchronize());
    QFile kept(dir.filePath("defaults.json"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), written) << "written over";
    EXPECT_TRUE(Defaults(beside).hasStoredValue(session::kSessionTabs)) << "the run's tabs are not kept";
}

TEST_F(AppSession, ASettingsValueThatIsNoUtf8IsNamedAndTheOthersAreUsed) {
    TearDown();
    const QByteArray written = "{\"sessionTabs\": [{\"shell\": \"/bin/sh\", \"customName\": \"kept\"}],\n"
                               " \"zzNewer\": \"caf\xe9\xff\"}";
    {
        QFile file(dir.filePath("defaults.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(written);
    }
    SetUp();
    EXPECT_EQ(defaults->unreadableValues(), QStringList{"zzNewer"});
    const QString copy = defaults->unreadableCopyPath();
    launch();
    EXPECT_EQ(names(), QStringList{"kept"}) << "the values that read are used";
    QWidget* toast = app->toasts().toast(QStringLiteral("valuesNotReadToast"));
    ASSERT_NE(toast, nullptr);
    QString shown;
    for (const QLabel* label : toast->findChildren<QLabel*>()) shown += label->text();
    EXPECT_TRUE(shown.contains("zzNewer") && shown.contains(copy)) << shown.toStdString();
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), written) << "the file as it was";
}

// A file written by hand may hold thousands of values that do not read: the notice stays one line.
TEST(StorageNotices, ManyValuesThatCannotBeReadAreCountedAfterTheFirstFew) {
    QStringList keys;
    for (int i = 0; i < 12; ++i) keys << QStringLiteral("key%1").arg(i);
    const std::optional<storagenotices::Notice> notice = storagenotices::valuesNotRead(keys, "/c/copy");
    ASSERT_TRUE(notice);
    const QString text = notice->text();
    EXPECT_TRUE(text.contains("key0, key1") && text.contains("key9") && text.contains("(+2)") &&
                text.contains("/c/copy"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("key10"));
    EXPECT_FALSE(storagenotices::valuesNotRead({}, "/c/copy"));
}

// Every tab whose folder lost its name's bytes is named in one notice, however many a file holds,
// and a folder's name shows its controls.
TEST(StorageNotices, TabsThatCouldNotGoBackToTheirFoldersAreNamedInOneNotice) {
    std::vector<std::pair<int, QString>> lost;
    for (int i = 1; i <= 12; ++i) lost.push_back({i, QStringLiteral("/f%1\uFFFD").arg(i)});
    lost.push_back({12, QStringLiteral("/split\n\uFFFD")});
    const std::optional<storagenotices::Notice> notice = storagenotices::tabFoldersLost(lost);
    ASSERT_TRUE(notice);
    const QString text = notice->text();
    EXPECT_TRUE(text.contains("1, 2") && text.contains("10") && text.contains("(+2)") &&
                text.contains("/f1\uFFFD") && text.contains("(+3)"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("/f11"));
    const std::optional<storagenotices::Notice> one = storagenotices::tabFoldersLost({{3, "/a\nb\uFFFD"}});
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->text().contains("Tab 3 ") && one->text().contains("/a\\nb\uFFFD"))
        << one->text().toStdString();
    EXPECT_FALSE(storagenotices::tabFoldersLost({}));
}

TEST_F(AppSession, ASettingsPathThatIsAFifoStartsTheAppAndTheToastSaysWhereTheSettingsAreSaved) {
    TearDown();
    QFile::remove(dir.filePath("defaults.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("defaults.json")).constData(), 0600), 0);
    const qtwarnings::Expected said(QStringLiteral("not read (not a regular file)"));
    SetUp(); // held here at the FIFO's open
    EXPECT_EQ(defaults->refusedReason(), "not a regular file");
    launch();
    QWidget* toast = app->toasts().toast(QStringLiteral("settingsNotReadToast"));
    ASSERT_NE(toast, nullptr);
    QString shown;
    for (const QLabel* label : toast->findChildren<QLabel*>()) shown += label->text();
    EXPECT_TRUE(shown.contains("defaults.json") && shown.contains("not a regular file") &&
                shown.contains(QFileInfo(defaults->besidePath()).fileName()))
        << shown.toStdString();
}

// A saved tab's name comes back from a file anyone may have edited: each hostile name is restored
// as it was written and its tab draws it as its characters, one line, in its own order.
TEST_F(AppSession, RestoredTabsWithHostileNamesDrawThemAsText) {
    QVariantList tabs;
    for (const auto& [name, raw] : testsupport::hostileTexts())
        tabs << QVariantMap{{"shell", "/bin/sh"}, {"cwd", dir.path()}, {"customName", raw}};
    defaults->setValue("sessionTabs", tabs);
    launch();
    settle();
    const auto& items = internals(*internals(*app).headerView()).tabItems();
    ASSERT_EQ(items.size(), qsizetype(testsupport::hostileTexts().size()));
    for (std::size_t i = 0; i < testsupport::hostileTexts().size(); ++i) {
        const auto& [name, raw] = testsupport::hostileTexts()[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(names()[int(i)], raw) << "restored as written";
        TabItemView* item = items[int(i)].data();
        testsupport::expectShownAsText(item->title(), raw);
        EXPECT_EQ(item->accessibleName(), plaintext::visibleEscapes(raw));
    }
}

// A program in the terminal names the window: the desktop gets that name as characters, with no
// control character or change of direction left in it.
TEST_F(AppSession, AProgramsWindowTitleReachesTheDesktopAsText) {
    launch();
    Terminal& terminal = view(0)->terminal();
    for (const auto& [name, raw] : testsupport::hostileTexts()) {
        SCOPED_TRACE(name);
        const QByteArray utf8 = raw.toUtf8();
        terminal.process(std::string_view("\x1b]2;"));
        terminal.process(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        terminal.process(std::string_view("\x07"));
        const QString kept = QString::fromStdString(terminal.currentTitle());
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_EQ(app->window()->windowTitle(), plaintext::visibleEscapes(kept));
        testsupport::expectShownAsText(app->window()->windowTitle(), kept);
    }
}

namespace {

// Counts, when the window first comes on show, the restored panes whose shell has started.
class ShellsAtShow : public QObject {
public:
    ShellsAtShow(QWidget* window, const TabList& tabs) : tabs_(tabs) { window->installEventFilter(this); }
    int started = -1;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && started < 0) {
            started = 0;
            for (const TerminalView* pane : tabs_.allTerminalViews())
                if (pane->process().isRunning()) ++started;
        }
        return false;
    }

private:
    const TabList& tabs_;
};

} // namespace

// A start with many saved tabs shows the window as soon as the tab on show is ready: the other
// tabs' shells start behind it, the shown tab's first. Until a shell has started its tab is saved
// as its entry was stored, so a save at any moment of the start keeps every tab.
TEST_F(AppSession, TheWindowComesUpBeforeTheOtherTabsShellsStartAndEveryTabIsKept) {
    constexpr int kTabs = 24;
    constexpr int kShown = 9;
    QVariantList stored;
    QStringList folders;
    for (int i = 0; i < kTabs; ++i) {
        // One folder is gone: its tab is kept with it all the same until its shell starts.
        folders << (i == 3 ? QDir(dir.path()).filePath("unmounted/t3")
                           : folder(QStringLiteral("t%1").arg(i)));
        stored << QVariantMap{
            {"shell", "/bin/sh"}, {"cwd", folders.last()}, {"tabId", QStringLiteral("T%1").arg(i)}};
    }
    defaults->setValue("sessionTabs", stored);
    defaults->setValue("sessionActiveTab", kShown);
    const auto expectAllKept = [&](const char* when) {
        SCOPED_TRACE(when);
        const QVariantList saved = savedTabs();
        ASSERT_EQ(saved.size(), kTabs);
        for (int i = 0; i < kTabs; ++i) {
            EXPECT_EQ(saved[i].toMap().value("tabId"), QStringLiteral("T%1").arg(i));
            if (i != 3 || view(3)->process().isStartPending()) {
                EXPECT_EQ(saved[i].toMap().value("cwd"), folders[i]) << "tab " << i;
            }
        }
    };

    launch();
    ShellsAtShow atShow(app->window(), app->workspace().tabs());
    EXPECT_TRUE(view(kShown)->process().isRunning()) << "the tab on show starts first";
    expectAllKept("right after the restore");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
    EXPECT_GE(atShow.started, 1);
    EXPECT_LT(atShow.started, kTabs) << "the window waited for every shell";

    // The others follow by themselves, each in its folder; a save meanwhile keeps every tab.
    app->workspace().saveSession();
    expectAllKept("while the shells start");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->workspace().shellsWaitingToStart() == 0; },
                                testsupport::kPatienceMs));
    for (int i = 0; i < kTabs; ++i) {
        if (i != 3) {
            EXPECT_TRUE(waitForCwd(view(i), folders[i])) << "tab " << i;
        }
    }
    EXPECT_TRUE(waitForCwd(view(3), QDir::homePath())) << "a folder that is gone starts in home";
}

namespace {

// The folder a process is in, as the kernel names it: bytes.
QByteArray folderBytesOf(pid_t pid) {
    char buffer[4096];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/cwd";
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

QString toastShown(const ToastService& toasts, const QString& identifier) {
    QWidget* toast = toasts.toast(identifier);
    QString shown;
    if (toast)
        for (const QLabel* label : toast->findChildren<QLabel*>()) shown += label->text();
    return shown;
}

} // namespace

// A tab whose shell is in a folder named with bytes that are not UTF-8 goes back to that folder at
// the next start: its bytes are kept through the saved file.
TEST_F(AppSession, ATabInAFolderWhoseNameIsNoUtf8ComesBackInItAfterARestart) {
    const QByteArray parent = QFile::encodeName(QDir(dir.path()).canonicalPath());
    const QByteArray bytes = parent + "/bad\xe9name";
    ASSERT_EQ(::mkdir(bytes.constData(), 0700), 0);
    // The test's folder reads names as UTF-8 text and cannot remove this one itself.
    const auto removed = qScopeGuard([&] { ::rmdir(bytes.constData()); });
    launch();
    ASSERT_TRUE(waitForShell(view(0)));
    // The shell makes the name itself: nothing but ASCII is typed.
    view(0)->process().write(
        QByteArrayView(QByteArray("cd '" + parent + "'/\"$(printf 'bad\\351name')\"\n")));
    const pid_t first = PaneProcessTestAccess(view(0)->process()).shellPid();
    ASSERT_TRUE(QTest::qWaitFor([&] { return folderBytesOf(first) == bytes; }, testsupport::kPatienceMs));
    internals(*app).termination().quitApplication = [](int) {};
    app->terminateWithoutConfirmation();
    ASSERT_TRUE(waitForProcessEnd(first));

    // A new start on the same settings file, as written to disk.
    TearDown();
    SetUp();
    const std::optional<QByteArray> stored = defaults->jsonText("sessionTabs");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->contains(R"("cwdBytes")") && stored->contains("bad%E9name")) << stored->toStdString();
    launch();
    ASSERT_EQ(app->workspace().tabs().count(), 1);
    ASSERT_TRUE(waitForShell(view(0)));
    const pid_t restored = PaneProcessTestAccess(view(0)->process()).shellPid();
    EXPECT_TRUE(QTest::qWaitFor([&] { return folderBytesOf(restored) == bytes; }, testsupport::kPatienceMs))
        << folderBytesOf(restored).toStdString();
    // The shell itself says where it is.
    view(0)->process().write(QByteArrayView(QByteArray("pwd -P | od -An -c | tr -d ' \\n'; echo\n")));
    EXPECT_TRUE(waitForScreenText(view(0), "bad351name"));
    EXPECT_TRUE(toastShown(app->toasts(), "tabFolderLostToast").isEmpty());
}

// A folder saved by an earlier version, whose name lost its bytes that are not UTF-8, cannot be
// found again: the tab starts elsewhere, and the user is told which tab and which folder.
TEST_F(AppSession, ATabWhoseSavedFolderLostItsBytesIsNamed) {
    const QByteArray bytes = QFile::encodeName(QDir(dir.path()).canonicalPath()) + "/bad\xe9name";
    ASSERT_EQ(::mkdir(bytes.constData(), 0700), 0);
    const auto removed = qScopeGuard([&] { ::rmdir(bytes.constData()); });
    const QString text = QFile::decodeName(bytes);
    defaults->setValue("sessionTabs",
                       QVariantList{QVariantMap{{"shell", "/bin/sh"}, {"cwd", dir.path()}},
                                    QVariantMap{{"shell", "/bin/sh"}, {"cwd", text}, {"customName", "work"}},
                                    QVariantMap{{"shell", "/bin/sh"}, {"cwd", dir.path() + "/gone"}}});
    launch();
    ASSERT_EQ(app->workspace().tabs().count(), 3);
    app->workspace().switchToTab(1);
    EXPECT_TRUE(waitForCwd(view(1), QDir::homePath()));
    const QString shown = toastShown(app->toasts(), "tabFolderLostToast");
    EXPECT_TRUE(shown.contains("Tab 2 ") && shown.contains(text)) << shown.toStdString();
    EXPECT_FALSE(shown.contains("gone"))
        << "a folder that is gone starts the shell in the home folder without a word";
}
