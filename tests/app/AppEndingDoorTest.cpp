// Every way the running program can end a shell, a pane, a tab, the window's contents or itself,
// each tried with vim holding unsaved text in a pane (a real vi in a real terminal). The ways come
// from the program's own tables: every action of the action table, every item of the tray menu,
// every button of the footer and the header, every command of the palette; then the ways that are
// no action: the reset to defaults, the updater's install and hand-over, the window's close, the
// saved tabs restored over open ones, a shell ending beside vim. Each way either leaves vim
// running, or asks a question that names it with Cancel the default; and Cancel leaves everything
// as it was.
#include "AppTestSupport.h"
#include "app/MainMenu.h"
#include "app/settings/SettingsPanelController.h"
#include "app/updater/UpdaterServiceAdapter.h"
#include "chrome/AlertSheetView.h"
#include "chrome/AnswerKeys.h"
#include "chrome/FooterBarView.h"
#include "chrome/HeaderBarView.h"
#include "chrome/HoverClick.h"
#include "chrome/MessageLayer.h"
#include "palette/PaletteSubsystem.h"
#include "settings/SettingsKeys.h"
#include "support/PaneProcessTestAccess.h"
#include "support/Waits.h"
#include "terminalview/ForegroundProgram.h"
#include "terminalview/TerminalView.h"
#include "updater/Updater.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace apptest;

namespace {

// Where vim runs when a way is tried.
enum class Layout {
    secondPaneFocused, // a split tab, vim in its second pane, which has the keyboard
    firstPaneFocused,  // a split tab, vim in its first pane, which has the keyboard
    tabAmongTwo,       // vim alone in the second of two tabs, on show
    onlyTab,           // vim alone in the only tab
};

const char* nameOf(Layout layout) {
    switch (layout) {
    case Layout::secondPaneFocused:
        return "vim in a split's second pane, focused";
    case Layout::firstPaneFocused:
        return "vim in a split's first pane, focused";
    case Layout::tabAmongTwo:
        return "vim in the second of two tabs";
    case Layout::onlyTab:
        return "vim in the only tab";
    }
    return "?";
}

struct Way {
    QString name;
    std::function<void()> run;
    // Whether Cancel must leave the tabs exactly as they were; not for a shell that ended by
    // itself, which Cancel replaces with a fresh one.
    bool cancelKeepsShape = true;
};

// What the tabs are: enough to tell that a Cancel left everything as it was.
struct Shape {
    struct Tab {
        QPointer<QWidget> page = {};
        QList<QPointer<TerminalView>> panes = {};
        QList<pid_t> shells = {};
        bool vertical = true;
        friend bool operator==(const Tab&, const Tab&) = default;
    };
    QList<Tab> tabs;
    int active = -1;
    friend bool operator==(const Shape&, const Shape&) = default;
};

// What a pane shows, for a failure's message.
std::string screenOf(const TerminalView* view) {
    std::string out;
    const Terminal& terminal = view->terminal();
    for (std::int64_t y = 0; y < terminal.rows(); ++y)
        out += screenLine(terminal, y).trimmed().toStdString() + "\n";
    return out;
}

// Every button of a bar: each has its clicks watched by a HoverClick (which has no meta-object of
// its own, so it is told apart by its type).
QList<HoverClick*> clicksOf(QWidget* bar) {
    QList<HoverClick*> clicks;
    for (QObject* o : bar->findChildren<QObject*>())
        if (auto* click = dynamic_cast<HoverClick*>(o)) clicks << click;
    return clicks;
}

class AppEndingDoor : public AppTest {
protected:
    void start(Layout layout) {
        layout_ = layout;
        internals(*app).termination().quitApplication = [this](int) { ++quits; };
        ASSERT_NO_FATAL_FAILURE(launchWithMenu(menu));
        // A paste reaches vim as typed keys: an empty one types nothing.
        QGuiApplication::clipboard()->setText(QString());
        ASSERT_TRUE(waitForShell(view(0)));
        TerminalView* vimPane = nullptr;
        switch (layout) {
        case Layout::secondPaneFocused:
            app->workspace().toggleSplit(true);
            vimPane = tab(0).splitContainer->secondaryView();
            break;
        case Layout::firstPaneFocused:
            app->workspace().toggleSplit(true);
            app->workspace().switchSplitPane();
            vimPane = view(0);
            break;
        case Layout::tabAmongTwo:
            app->workspace().addTab();
            vimPane = view(1);
            break;
        case Layout::onlyTab:
            vimPane = view(0);
            break;
        }
        ASSERT_TRUE(waitForShell(vimPane));
        settle();
        vimPane->setFocus();
        vim = vimPane;
        // A real vi, its text typed and not written.
        vim->process().write(QStringLiteral("vi -N -u NONE -i NONE -n '%1'\r").arg(notes()));
        ASSERT_TRUE(waitForForegroundProgram(vim, QStringLiteral("vi")));
        vim->process().write(QStringLiteral("iunsaved words\x1b"));
        ASSERT_TRUE(waitForScreenText(vim, QStringLiteral("unsaved words")));
        vimPid = ::tcgetpgrp(PaneProcessTestAccess(vim->process()).masterFd());
        ASSERT_GT(vimPid, 0);
        vimShell = PaneProcessTestAccess(vim->process()).shellPid();
        for (const TabState& t : app->workspace().tabs().tabs()) original << t.page();
        startShape = shape();
    }

    Shape shape() const {
        Shape s;
        for (const TabState& t : app->workspace().tabs().tabs()) {
            Shape::Tab tab{t.page()};
            for (TerminalView* pane : t.panes()) {
                tab.panes << pane;
                tab.shells << PaneProcessTestAccess(pane->process()).shellPid();
            }
            if (t.splitContainer) tab.vertical = t.splitContainer->isVerticalSplit();
            s.tabs << tab;
        }
        s.active = app->workspace().tabs().activeTab();
        return s;
    }

    // The question of the door on show, if any: the quit question, the one before ending programs
    // or unsaved text.
    AlertSheetView* doorQuestion() const {
        for (AlertSheetView* sheet : app->contentView()->findChildren<AlertSheetView*>()) {
            if (sheet->isDismissing() || !sheet->isVisible()) continue;
            const Question q = sheet->question();
            if (q == Question::quit || q == Question::endPrograms || q == Question::unsavedChanges)
                return sheet;
        }
        return nullptr;
    }

    bool vimRuns() const {
        return vim && ::kill(vimPid, 0) == 0 &&
               PaneProcessTestAccess(vim->process()).shellPid() == vimShell &&
               ::tcgetpgrp(PaneProcessTestAccess(vim->process()).masterFd()) == vimPid &&
               app->workspace().tabs().allTerminalViews().contains(vim.data());
    }

    // Tries one way: it asks (and Cancel then changes nothing) or vim runs on.
    void tryWay(const Way& way) {
        SCOPED_TRACE(way.name.toStdString());

        const Shape before = shape();
        const int quitsBefore = quits;
        way.run();
        if (AlertSheetView* sheet = doorQuestion()) {
            ++asked;
            EXPECT_TRUE(sheet->message().contains(QStringLiteral("vi")))
                << "the question names vim: " << sheet->message().toStdString();
            // Cancel is Return's answer as well as Escape's while vim runs.
            QTest::keyClick(app->window()->windowHandle(), Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return doorQuestion() == nullptr; }, testsupport::kPatienceMs))
                << "Return answered nothing; holding "
                << MessageLayer::of(app->window())->answerKeys().isHolding() << " focus "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                : "none")
                << " modal " << (QApplication::activeModalWidget() != nullptr) << " active "
                << (QApplication::activeWindow() == app->window());
            settle();
            QCoreApplication::processEvents();
            if (way.cancelKeepsShape) {
                EXPECT_EQ(shape(), before) << "Cancel changed the tabs";
            }
            EXPECT_EQ(quits, quitsBefore);
        }
        EXPECT_TRUE(vimRuns()) << "vim was ended unasked";
        restore();
    }

    // Puts back what a way that ends nothing changed: the window shown, no panel open, the tabs and
    // the split as the layout has them, vim's pane on show with the keyboard.
    void restore() {
        // The reset chose zsh for new tabs; bash starts faster and is what the layout began with.
        if (defaults->integer("defaultShellIndex") != 1) defaults->setValue("defaultShellIndex", 1);
        if (untouched()) return;
        for (AlertSheetView* sheet : app->contentView()->findChildren<AlertSheetView*>()) sheet->withdraw();
        app->services().palette->dismissCommandPalette();
        // The header's microphone starts a dictation; it ends here, unused.
        app->services().dictation->cancel();
        if (app->settingsPanel().isOpen()) app->settingsPanel().hide();
        internals(*app).headerView()->finishEditingTab();
        // The side panels close again (each way starts from the same window).
        if (app->sidePanels().isWebPickerShown()) app->sidePanels().toggleWebPicker();
        if (app->sidePanels().isSSHManagerShown()) app->sidePanels().toggleSSHManager();
        for (int i = 0; i < app->workspace().tabs().count(); ++i) {
            if (tab(i).gitPosition == GitPanelPosition::none) continue;
            app->workspace().switchToTab(i);
            while (tab(i).gitPosition != GitPanelPosition::none) app->perform(Action::toggleGitPanel);
        }
        // A fade under way ends first: a show asked for during a hide is not taken.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app->windowController().isAnimating(); },
                                    testsupport::kPatienceMs));
        if (!app->window()->isVisible()) app->windowController().showWindowAnimated();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return app->window()->isVisible() && !app->windowController().isAnimating(); },
            testsupport::kPatienceMs));
        QApplication::setActiveWindow(app->window());
        settle();
        // Tabs the way opened go again; an idle shell closes unasked.
        for (int i = app->workspace().tabs().count() - 1; i >= 0; --i) {
            if (original.contains(tab(i).page())) continue;
            app->workspace().endings().closeTab(i);
            ASSERT_EQ(doorQuestion(), nullptr) << "a fresh tab asked before closing";
        }
        // A tab beside vim's that a way closed comes back, in front of vim's.
        if (layout_ == Layout::tabAmongTwo && app->workspace().tabs().count() < 2) {
            app->workspace().addTab();
            app->workspace().reorderTab(1, 0);
            ASSERT_TRUE(waitForShell(view(0)));
        }
        original.clear();
        for (const TabState& t : app->workspace().tabs().tabs()) original << t.page();
        int vimTab = -1;
        for (int i = 0; i < app->workspace().tabs().count(); ++i)
            if (tab(i).panes().contains(vim.data())) vimTab = i;
        ASSERT_GE(vimTab, 0);
        app->workspace().switchToTab(vimTab);
        settle();
        SplitContainer* c = tab(vimTab).splitContainer;
        const bool split = layout_ == Layout::secondPaneFocused || layout_ == Layout::firstPaneFocused;
        if (split && !c->isSplit()) app->workspace().toggleSplit(true);
        if (split && !c->isVerticalSplit()) app->workspace().toggleSplit(true);
        if (!split && c->isSplit()) {
            app->workspace().endings().closePane(c->primaryView() == vim ? c->secondaryView()
                                                                         : c->primaryView());
            ASSERT_EQ(doorQuestion(), nullptr);
        }
        if (split && (c->primaryView() == vim.data()) != c->activePaneIsPrimary())
            app->workspace().switchSplitPane();
        settle();
        if (split) {
            ASSERT_TRUE(waitForShell(c->primaryView() == vim ? c->secondaryView() : c->primaryView()));
        }
        vim->setFocus();
        QCoreApplication::processEvents();
        startShape = shape();
    }

    // Whether the way left everything as the layout has it: nothing to put back.
    bool untouched() const {
        if (QApplication::activeWindow() != app->window()) return false;
        if (shape() != startShape || !app->window()->isVisible() || app->window()->focusWidget() != vim)
            return false;
        if (!app->contentView()->findChildren<AlertSheetView*>().isEmpty()) return false;
        if (app->services().palette->isCommandPaletteShown() || app->settingsPanel().isOpen()) return false;
        if (app->sidePanels().isWebPickerShown() || app->sidePanels().isSSHManagerShown()) return false;
        for (const TabState& t : app->workspace().tabs().tabs())
            if (t.gitPosition != GitPanelPosition::none) return false;
        // A rename field open in the header has the keyboard, so the focus tells of it too.
        return true;
    }

    // Every way, from the program's tables.
    QList<Way> ways() {
        QList<Way> all;
        // The action table, through the menu's chain as a key or a menu item sends it: the focused
        // pane first, then the controller.
        for (const Action action : actions::kAll) {
            all << Way{QStringLiteral("action %1").arg(actions::name(action)),
                       [this, action] { menu->sendAction(action); }};
        }
        // The tray menu's items.
        {
            QMenu tray;
            app->windowController().buildStatusItemMenu(tray);
            int index = 0;
            for (QAction* item : tray.actions()) {
                if (item->isSeparator()) continue;
                all << Way{QStringLiteral("tray item %1 \"%2\"").arg(index).arg(item->text()), [this, index] {
                               QMenu again;
                               app->windowController().buildStatusItemMenu(again);
                               QList<QAction*> items;
                               for (QAction* i : again.actions())
                                   if (!i->isSeparator()) items << i;
                               items[index]->trigger();
                           }};
                ++index;
            }
        }
        // Every button of the footer and the header, as a click makes it. The bars build some of
        // their buttons anew (the tab strip's), so each is found again when it is clicked.
        for (const bool footer : {true, false}) {
            const auto bar = [this, footer]() -> QWidget* {
                if (footer) return internals(*app).footerView();
                return internals(*app).headerView();
            };
            const QList<HoverClick*> clicks = clicksOf(bar());
            for (int i = 0; i < clicks.size(); ++i) {
                const QObject* button = clicks[i]->parent();
                const auto* widget = qobject_cast<const QWidget*>(button);
                const QString name = QStringLiteral("%1 button %2 (%3 \"%4\")")
                                         .arg(footer ? "footer" : "header")
                                         .arg(i)
                                         .arg(button ? button->metaObject()->className() : "?",
                                              widget ? widget->accessibleName() : QString());
                all << Way{name, [bar, i] {
                               const QList<HoverClick*> now = clicksOf(bar());
                               HoverClick* click = i < now.size() ? now[i] : nullptr;
                               // Only what the user can see can be clicked.
                               const auto* widget = click ? qobject_cast<QWidget*>(click->parent()) : nullptr;
                               if (widget && widget->isVisible() && click->onClick) click->onClick();
                           }};
            }
        }
        // The palette's commands.
        auto* palette = dynamic_cast<PaletteSubsystem*>(app->services().palette.get());
        EXPECT_NE(palette, nullptr);
        if (palette) {
            const std::vector<PaletteCommand> commands = palette->paletteCommands();
            for (size_t i = 0; i < commands.size(); ++i)
                all << Way{QStringLiteral("palette \"%1\"").arg(commands[i].title),
                           [palette, i] { palette->paletteCommands()[i].action(); }};
        }
        // What is no action.
        all << Way{"the reset to defaults", [this] {
                       defaults->setValue(settings::kResetDefaults, true);
                       internals(*app).settingsApplier().apply(settings::kResetDefaults, true);
                   }};
        all << Way{"Install on an update toast", [this] { updater().startUpdateDownload(release()); }};
        all << Way{"the updater's hand-over after the download", [this] { updater().relaunch(installed()); }};
        all << Way{"the window's close", [this] { app->window()->close(); }};
        all << Way{"the saved tabs restored over the open ones",
                   [this] { app->workspace().restoreSession(); }};
        all << Way{"the shell beside vim ending",
                   [this] {
                       for (TerminalView* pane : app->workspace().tabs().allTerminalViews()) {
                           if (pane == vim) continue;
                           const pid_t shell = PaneProcessTestAccess(pane->process()).shellPid();
                           if (shell <= 0) continue;
                           const QPointer<TerminalView> guard(pane);
                           EXPECT_TRUE(app->window()->isVisible());
                           EXPECT_FALSE(app->windowController().isAnimating());
                           // A fresh line first: a way may have left a character on it.
                           pane->process().write(QStringLiteral("\x15"
                                                                "exit\r"));
                           ASSERT_TRUE(waitForProcessEnd(shell)) << screenOf(pane);
                           // Its end closes its pane or tab, or asks to quit in the last tab.
                           ASSERT_TRUE(QTest::qWaitFor(
                               [&] {
                                   return !guard ||
                                          !app->workspace().tabs().allTerminalViews().contains(guard) ||
                                          doorQuestion() != nullptr;
                               },
                               testsupport::kPatienceMs))
                               << "window shown: " << app->window()->isVisible()
                               << ", sheets: " << app->contentView()->findChildren<AlertSheetView*>().size()
                               << "\n"
                               << screenOf(pane);
                           return;
                       }
                   },
                   false};
        return all;
    }

    QString notes() const { return dir.filePath(QStringLiteral("notes.txt")); }

    Updater& updater() {
        if (!updater_) {
            UpdaterOptions options;
            options.install =
                RunningInstall{dir.filePath("install"), dir.filePath("install/Dunmar"), QString()};
            options.watcherExecutable = QStringLiteral("/bin/false");
            updater_ =
                std::make_unique<Updater>(std::make_unique<UpdaterServiceAdapter>(
                                              app->toasts(), *defaults, app->windowController(),
                                              app->workspace(), internals(*app).termination(), -1, nullptr),
                                          options);
        }
        return *updater_;
    }
    static GitHubRelease release() {
        GitHubRelease r;
        r.tagName = QStringLiteral("v99.0.0");
        return r;
    }
    InstalledUpdate installed() const {
        InstalledUpdate i;
        i.installRoot = dir.filePath("install");
        i.executablePath = dir.filePath("install/Dunmar");
        i.backupPath = dir.filePath("backup");
        return i;
    }

    void tryEveryWay(Layout layout) {
        SCOPED_TRACE(nameOf(layout));
        start(layout);
        const QList<Way> all = ways();
        ASSERT_GT(all.size(), 100);
        for (const Way& way : all) {
            tryWay(way);
            if (HasFatalFailure()) return;
        }
        EXPECT_GT(asked, 3) << "the ways that end vim asked";
        EXPECT_EQ(quits, 0);
        // Nothing sent vim a signal it only acts on a moment later, and its text is whole: it
        // writes it now.
        EXPECT_FALSE(waitForProcessEnd(vimPid, 1000));
        ASSERT_TRUE(vimRuns());
        vim->process().write(QStringLiteral("\x1b:w\r"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(notes()); }, testsupport::kPatienceMs))
            << "vim wrote nothing";
        QFile written(notes());
        ASSERT_TRUE(QTest::qWaitFor([&] { return written.size() > 0; }, testsupport::kPatienceMs));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), "unsaved words\n");
    }

    std::unique_ptr<MainMenu> menu;
    std::unique_ptr<Updater> updater_;
    Layout layout_ = Layout::onlyTab;
    QPointer<TerminalView> vim;
    pid_t vimPid = -1;
    pid_t vimShell = -1;
    QList<QPointer<QWidget>> original;
    Shape startShape;
    int asked = 0;
    int quits = 0;
};

} // namespace

TEST_F(AppEndingDoor, EveryWayAsksOrLeavesVimRunningWithVimInASplitsSecondPane) {
    tryEveryWay(Layout::secondPaneFocused);
}

TEST_F(AppEndingDoor, EveryWayAsksOrLeavesVimRunningWithVimInASplitsFirstPane) {
    tryEveryWay(Layout::firstPaneFocused);
}

TEST_F(AppEndingDoor, EveryWayAsksOrLeavesVimRunningWithVimInOneOfTwoTabs) {
    tryEveryWay(Layout::tabAmongTwo);
}

TEST_F(AppEndingDoor, EveryWayAsksOrLeavesVimRunningWithVimInTheOnlyTab) {
    tryEveryWay(Layout::onlyTab);
}

// The question names a program whole: the kernel keeps only a name's first 15 bytes, the rest comes
// from the command line that started it.
TEST(ForegroundProgram, AProgramIsNamedWholeBeyondTheKernelsFifteenBytes) {
    // The kernel's 15 bytes may end inside a character (the last name's "é").
    for (const QString& name :
         {QStringLiteral("render-thumbnails-for-the-whole-photo-library-at-full-size60"),
          QStringLiteral("abcdefghijklmn\u00e9-and-more")}) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        ASSERT_TRUE(QFile::link(QStringLiteral("/bin/sleep"), dir.filePath(name)));
        QProcess program;
        program.start(dir.filePath(name), {QStringLiteral("600")});
        ASSERT_TRUE(program.waitForStarted());
        const pid_t pid = static_cast<pid_t>(program.processId());
        const QByteArray kept = name.toUtf8().left(15);
        // The new name and the new command line come a moment apart in an exec: both are waited for.
        const auto read = [pid](const char* what) {
            QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(what)));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return read("comm").trimmed() == kept &&
                       read("cmdline").startsWith(QFile::encodeName(dir.path()));
            },
            testsupport::kPatienceMs));
        EXPECT_EQ(wholeProgramName(QString::fromUtf8(kept), pid), name);
        EXPECT_EQ(wholeProgramName(QStringLiteral("sleep"), pid), QStringLiteral("sleep"))
            << "a short name is whole";
        EXPECT_EQ(wholeProgramName(QStringLiteral("something-else1"), pid), QStringLiteral("something-else1"))
            << "a command line of another name says nothing";
        program.kill();
        program.waitForFinished();
    }
}

// A tab closed as it opens: its shell's process is still our own copy, between the fork and the
// exec, and runs nothing of the user's; once it has become another program, that program is named.
TEST(ForegroundProgram, AShellNotYetStartedRunsNothingAndAnotherProgramIsNamed) {
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t copy = ::fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {
        ::setsid();
        ::close(gate[1]);
        char byte;
        while (::read(gate[0], &byte, 1) < 0) {
        }
        ::_exit(0);
    }
    EXPECT_FALSE(foregroundProgram(-1, copy, QStringLiteral("/bin/bash")).has_value());
    ::close(gate[1]);
    ::waitpid(copy, nullptr, 0);
    ::close(gate[0]);

    QProcess sleeper;
    sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const pid_t pid = static_cast<pid_t>(sleeper.processId());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return foregroundProgram(-1, pid, QStringLiteral("/bin/bash")).has_value(); }, 5000));
    EXPECT_EQ(foregroundProgram(-1, pid, QStringLiteral("/bin/bash"))->name, QStringLiteral("sleep"));
    sleeper.kill();
    sleeper.waitForFinished();
}
