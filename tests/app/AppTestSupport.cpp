/*
 * Builds a real application controller for each test inside a temporary folder, and supplies
 * polling helpers that wait on shells, screens and processes. SetUp creates the settings,
 * notifications, bell and delegate in that order, each later object taking references to earlier
 * ones, and TearDown destroys them in reverse. The file dialog is replaced by a queue of answers
 * that the test fills through fileAnswers. The launch helpers must run before the tab and strip
 * queries, which read the workspace and the header's tab items. Every wait helper polls with
 * QTest::qWaitFor, which handles events between checks, and returns false on timeout.
 */
#include "AppTestSupport.h"

#include "TabColumns.h"
#include "app/MainMenu.h"
#include "app/dictation/DictationServiceAdapter.h"
#include "chrome/HeaderBarView.h"
#include "chrome/TabItemView.h"
#include "dictation/DictationManager.h"
#include "dictation/PocketSphinxBackend.h"
#include "dictation/WavFileAudioSource.h"
#include "support/HeaderBarViewTestAccess.h"
#include "support/PaneProcessTestAccess.h"
#include "support/TestPrograms.h"
#include "support/Waits.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace apptest {

void AppTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    defaults = std::make_unique<Defaults>(dir.filePath("defaults.json"));
    // bash starts quickly and exists everywhere the tests run.
    defaults->setValue("defaultShellIndex", 1);
    // The connection is looked up by a name that nothing here connects, so it is not connected to
    // any bus.
    notifications =
        std::make_unique<DesktopNotifications>(QDBusConnection(QStringLiteral("app-tests-no-bus")));
    bell = std::make_unique<BellManager>(*defaults, *notifications, dir.filePath("no-sounds"));
    app = std::make_unique<AppDelegate>(*defaults);
    app->setBellManager(bell.get());
    // Each test keeps unsaved editor text in its own folder: no test is offered another's.
    app->editorFiles().recovery().keeper().setFolder(dir.filePath("recovery"));
    app->editorFiles().recovery().setFallbackFolder(dir.filePath("recovery-fallback"));
    // Every question is counted, even a cancelled one. Answers are taken from the front, and an
    // empty list or a nullopt entry both mean cancelled: with fileAnswers holding b and then
    // nullopt, the first question gets b and the second is cancelled.
    app->editorFiles().chooseFile = [this](EditorFiles::FileChoice,
                                           const QString&) -> std::optional<QString> {
        ++fileQuestions;
        if (fileAnswers.isEmpty()) return std::nullopt;
        return fileAnswers.takeFirst();
    };
}

void AppTest::TearDown() {
    // The delegate goes first because it holds the bell and the settings. Its widgets queued with
    // deleteLater are then deleted while those objects still exist, and the rest go in the reverse
    // order of SetUp.
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bell.reset();
    notifications.reset();
    defaults.reset();
}

void AppTest::launch() {
    app->applicationDidFinishLaunching();
    ASSERT_FALSE(app->workspace().tabs().isEmpty());
}

void AppTest::launchWithMenu(std::unique_ptr<MainMenu>& menu) {
    launch();
    menu = std::make_unique<MainMenu>(&app->actions());
    menu->attachTo(app->window());
    menu->setAlertHost(app->contentView());
    // A failed ASSERT here returns only from this helper. The calling test carries on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
    QApplication::setActiveWindow(app->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->window()));
}

void AppTest::settle() {
    // The window's fades are children of its widgets; the controller owns the frame and dimming ones.
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd({app.get()}));
}

QStringList AppTest::names() const {
    QStringList out;
    // A tab with no custom name gives an empty string, so the list always has one entry per tab.
    for (const auto& name : app->workspace().tabs().tabCustomNames()) out << name.value_or(QString());
    return out;
}

void AppTest::nameTabsInOrder() {
    // With three tabs, they are named t0, t1 and t2.
    for (int i = 0; i < app->workspace().tabs().count(); ++i)
        app->workspace().tabs().at(i).customName = QStringLiteral("t%1").arg(i);
}

void AppTest::expectTabsInStep() {
    const TabList& tabs = app->workspace().tabs();
    const size_t n = size_t(tabs.count());
    // Every per-tab column must be exactly as long as the tab count.
    for (size_t length : columnLengths(tabs)) EXPECT_EQ(length, n);
    ASSERT_TRUE(tabs.contains(tabs.activeTab()));
    for (int i = 0; i < tabs.count(); ++i) {
        const TabState& t = tabs.at(i);
        ASSERT_NE(t.page(), nullptr) << "tab " << i;
        EXPECT_EQ(t.page()->isVisibleTo(app->contentView()), i == tabs.activeTab()) << "page of tab " << i;
        // A terminal tab needs both its view and its split container, and an editor tab needs its
        // editor view.
        EXPECT_EQ(t.type == TabType::terminal, t.termView != nullptr && t.splitContainer != nullptr);
        EXPECT_EQ(t.type == TabType::editor, t.editorView != nullptr);
    }
    EXPECT_EQ(stripTitles().size(), tabs.count());
    EXPECT_EQ(stripActiveIndex(), tabs.activeTab());
}

QStringList AppTest::stripTitles() const {
    QStringList out;
    // Null items are skipped, so a missing item makes the list shorter than the tab count.
    for (const auto& item : internals(*internals(*app).headerView()).tabItems())
        if (item) out << item->title();
    return out;
}

int AppTest::stripActiveIndex() const {
    const auto& items = internals(*internals(*app).headerView()).tabItems();
    // The index counts null slots too; -1 means no item is active.
    for (int i = 0; i < items.size(); ++i)
        if (items[i] && items[i]->isActive()) return i;
    return -1;
}

DictationManager* AppTest::dictationFrom(const QString& wav, const QString& grammar) {
    DictationParts parts;
    parts.backend = std::make_unique<PocketSphinxBackend>(
        PocketSphinxBackend::Config{QStringLiteral("/usr/share/pocketsphinx/model/en-us"), grammar});
    parts.audio = std::make_unique<WavFileAudioSource>(wav, WavFileAudioSource::Pace::asFastAsPossible);
    // The first session's tip about the push-to-talk key is no part of what is tried here.
    defaults->setValue(QStringLiteral("dictationFnConflictShown"), true);
    // This replaces the program's dictation service, and the returned manager belongs to that
    // service.
    app->services().dictation = makeDictationService(
        *defaults, app->workspace(), internals(*app).headerView(), app->window(), std::move(parts));
    return app->services().dictation->manager();
}

QString AppTest::folder(const QString& name) const {
    const QString path = QDir(dir.path()).filePath(name);
    QDir().mkpath(path);
    // The folder was just made, so the canonical path exists; it is given with links resolved, the
    // way the kernel reports working folders.
    return QDir(path).canonicalPath();
}

bool waitForShell(const TerminalView* view, int timeoutMs) {
    return view &&
           QTest::qWaitFor([view] { return view->process().isRunning() && view->process().shellReady(); },
                           timeoutMs);
}

bool waitForCwd(const TerminalView* view, const QString& folder, int timeoutMs) {
    // The kernel names a folder by its real path: a temporary folder reached through a link (a
    // TMPDIR that is one) is compared by where it really is.
    const QString real = QFileInfo(folder).canonicalFilePath();
    return view && QTest::qWaitFor(
                       [view, folder, real] {
                           if (!view->process().isRunning()) return false;
                           const QString cwd = view->process().workingDirectory();
                           // If the folder does not exist, real is empty and only an exact match
                           // of the given path counts.
                           return cwd == folder || (!real.isEmpty() && cwd == real);
                       },
                       timeoutMs);
}

bool waitForProcessEnd(pid_t pid, int timeoutMs) {
    return QTest::qWaitFor(
        [pid] {
            // Signal 0 only tests for the process. Any failure, including a missing process,
            // counts as ended.
            if (::kill(pid, 0) != 0) return true;
            // A zombie has ended; its parent reaps it in its own time.
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly)) return true;
            const QByteArray text = stat.readAll();
            // The name in parentheses may itself hold ')', so the last one is used. The state
            // letter sits two characters later: in "123 (sh) Z", close is 7 and mid(9, 1) is "Z".
            const int close = text.lastIndexOf(')');
            return close > 0 && text.mid(close + 2, 1) == "Z";
        },
        timeoutMs);
}

bool waitForShellInForeground(const TerminalView* view, int timeoutMs) {
    return QTest::qWaitFor([&] { return view->process().shellOwnsTerminal(); }, timeoutMs);
}

} // namespace apptest

namespace apptest {

QString screenLine(const Terminal& terminal, std::int64_t y) {
    QString line;
    for (const Cell& cell : terminal.gridRow(y))
        if (cell.width != 0) {
            const char32_t ch = cell.ch ? cell.ch : U' ';
            line += QString::fromUcs4(&ch, 1);
        }
    return line;
}

bool waitForScreenText(const TerminalView* view, const QString& text, int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            const Terminal& terminal = view->terminal();
            for (std::int64_t y = 0; y < terminal.rows(); ++y)
                if (screenLine(terminal, y).contains(text)) return true;
            return false;
        },
        timeoutMs);
}

bool waitForForegroundProgram(const TerminalView* view, const QString& program, int timeoutMs) {
    // A program a fresh machine lacks never comes to the front: say so now rather than wait.
    if (testProgram(program).isEmpty()) return false;
    return QTest::qWaitFor(
        [&] {
            const PaneProcessTestAccess process(view->process());
            // This is the terminal's foreground process group. No group, or the shell's own group,
            // means no job is in front yet.
            const pid_t foreground = ::tcgetpgrp(process.masterFd());
            if (foreground <= 0 || foreground == ::getpgid(process.shellPid())) return false;
            // Until the job's exec the group's leader is still a copy of the shell.
            QFile comm(QStringLiteral("/proc/%1/comm").arg(foreground));
            return comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == program;
        },
        timeoutMs);
}

} // namespace apptest
