// Every sheet, alert and modal panel of the running program has the keyboard while it is shown:
// Return is its default answer, Escape cancels, and no key reaches what lies behind it. Behind
// lies a shell running `cat` (every byte typed would reach it) or an editor in vim mode (where
// "dd" and "x" change the text). Keys go in through the window, as the desktop delivers them, so
// that the window's shortcuts and its own key routing are tried as well.
#include "AppTestSupport.h"
#include "app/MainMenu.h"
#include "app/editor/EditorFiles.h"
#include "app/settings/SettingsPanelController.h"
#include "chrome/AlertSheetView.h"
#include "chrome/FooterBarView.h"
#include "chrome/UnsavedAlertView.h"
#include "editor/EditorAlertOverlay.h"
#include "editor/EditorInputModes.h"
#include "editor/EditorView.h"
#include "editor/PrintModal.h"
#include "editor/RecoveryStore.h"
#include "editor/TextFileCheck.h"
#include "support/Waits.h"
#include "terminalview/TerminalView.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>

using namespace apptest;

namespace {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Letters that vim's normal mode acts on, keys that move or edit, and the program's own chords
// (a new tab, paste, close, quit, a new editor tab): none may act behind a modal.
const std::vector<Key> kStrayKeys = {
    {Qt::Key_D},
    {Qt::Key_D},
    {Qt::Key_X},
    {Qt::Key_I},
    {Qt::Key_A},
    {Qt::Key_Tab},
    {Qt::Key_Backspace},
    {Qt::Key_Return, Qt::ShiftModifier},
    {Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier},
};

class AppModalKeys : public AppTest {
protected:
    // A program of our own making, as main() makes it: the menu's shortcuts live in the window.
    void start() {
        if (starts > 0) {
            menu.reset();
            TearDown();
            // Nothing of the last start's tabs comes back.
            QFile::remove(dir.filePath(QStringLiteral("defaults.json")));
            SetUp();
        }
        // Each start keeps its records apart: no start is offered what an earlier one kept.
        app->editorFiles().recovery().keeper().setFolder(
            dir.filePath(QStringLiteral("recovery-%1").arg(++starts)));
        app->editorFiles().recovery().setFallbackFolder(
            dir.filePath(QStringLiteral("recovery-%1-fallback").arg(starts)));
        internals(*app).termination().quitApplication = [this](int) { ++quits; };
        ASSERT_NO_FATAL_FAILURE(launchWithMenu(menu));
        settle();
    }

    // A shell running `cat` in a tab of its own, shown and with the keyboard.
    void shellBehind() {
        app->workspace().addTab();
        settle();
        TerminalView* pane = app->workspace().tabs().activePane();
        ASSERT_TRUE(waitForShell(pane));
        pane->process().write(QStringLiteral("cat\r"));
        ASSERT_TRUE(waitForForegroundProgram(pane, QStringLiteral("cat")));
        pane->setFocus();
    }

    // An editor tab in vim's normal mode with text, unsaved unless it came from a file.
    EditorView* editorBehind(const std::optional<QString>& path = std::nullopt) {
        if (path)
            EXPECT_TRUE(app->editorFiles().openInNewTab(*path));
        else
            app->editorFiles().newTab();
        settle();
        EditorView* editor = app->workspace().tabs().active()->editorView;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, testsupport::kPatienceMs));
        if (!path) editor->textView()->insertPlainText(QStringLiteral("line one\nline two\n"));
        internals(*app).footerView()->onEditorModeChange(EditorInputMode::vim);
        editor->textView()->setFocus();
        return editor;
    }

    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    // What lies behind: the active tab's shell or editor, and what it has had so far.
    struct Behind {
        QPointer<TerminalView> pane;
        quint64 written = 0;
        QPointer<EditorView> editor;
        QString text;
        bool vimInsert = false;
        qsizetype sheets = 0;
    };
    Behind behind() const {
        Behind b;
        b.sheets = app->window()->findChildren<AlertSheetView*>().size();
        const TabState* tab = app->workspace().tabs().active();
        if (tab->editorView) {
            b.editor = tab->editorView;
            b.text = tab->editorView->text();
            b.vimInsert = tab->editorView->modes().isVimInsertMode();
        } else {
            b.pane = app->workspace().tabs().activePane();
            b.written = b.pane->process().counters().writeBytes;
        }
        return b;
    }
    // `textMoves`: the document's text changes by itself meanwhile (a load under way).
    void expectUntouched(const Behind& before, bool textMoves = false) const {
        if (before.editor) {
            ASSERT_TRUE(before.editor);
            if (!textMoves) {
                EXPECT_EQ(before.editor->text(), before.text) << "keys reached the document";
            }
            EXPECT_EQ(before.editor->modes().isVimInsertMode(), before.vimInsert) << "keys reached vim";
        } else {
            ASSERT_TRUE(before.pane);
            EXPECT_EQ(before.pane->process().counters().writeBytes, before.written)
                << "keys reached the shell";
        }
    }
    void focusBehind(const Behind& b) const {
        if (b.editor) b.editor->textView()->setFocus();
        if (b.pane) b.pane->setFocus();
    }

    void press(const Key& key) { QTest::keyClick(app->window()->windowHandle(), key.key, key.modifiers); }

    std::unique_ptr<MainMenu> menu;
    int starts = 0;
    int quits = 0;
};

template <typename T> T* onShow(QWidget* root) {
    for (T* modal : root->findChildren<T*>())
        if (modal->isVisible()) return modal;
    return nullptr;
}

AlertSheetView* sheetTitled(QWidget* root, const QString& title) {
    for (AlertSheetView* sheet : root->findChildren<AlertSheetView*>())
        if (!sheet->isDismissing() && (title.isEmpty() || sheet->title() == title)) return sheet;
    return nullptr;
}

} // namespace

TEST_F(AppModalKeys, EverySheetAndPanelHasTheKeyboardWhileItIsShown) {
    struct Modal {
        const char* name;
        // Builds what lies behind and asks for the modal.
        std::function<void()> open;
        // The modal while it is on show and not on its way out.
        std::function<QWidget*()> shown;
        // What Escape (cancel) leaves, checked once the modal has gone.
        std::function<void()> escaped;
        // What Return (the default answer) does, checked once the modal has gone; none when the
        // modal has no default: then Return chooses nothing.
        std::function<void()> returned;
        // The modal asks again in the same state for the Return round.
        std::function<void()> openAgain = {};
        // The document behind changes by itself while the modal is shown (a load under way).
        bool textMoves = false;
    };
    int tabsBefore = 0;
    QString path;
    QByteArray onDisk;
    QPointer<EditorView> editor;
    int rewrites = 0;
    const auto rewriteWhileAway = [&] {
        const int editorTab = app->workspace().tabs().activeTab();
        app->workspace().switchToTab(0);
        settle();
        file("watched.txt", QByteArray("changed elsewhere ") + QByteArray::number(++rewrites) + "\n");
        app->workspace().switchToTab(editorTab);
        settle();
    };
    const auto tabsKept = [&] { EXPECT_EQ(app->workspace().tabs().count(), tabsBefore); };
    const auto anySheet = [&]() -> QWidget* { return sheetTitled(app->window(), QString()); };
    const auto settingsPanel = [&]() -> QWidget* {
        SettingsPanelController& settings = app->settingsPanel();
        return settings.isOpen() && settings.panel()->isVisible() ? settings.panel() : nullptr;
    };
    const Modal modals[] = {
        {"Unsaved Changes",
         [&] {
             editor = editorBehind();
             tabsBefore = app->workspace().tabs().count();
             app->workspace().endings().closeCurrentTab();
         },
         [&]() -> QWidget* { return onShow<UnsavedAlertView>(app->window()); },
         [&] {
             tabsKept();
             EXPECT_EQ(fileQuestions, 0) << "Escape is Cancel";
         },
         [&] {
             tabsKept();
             EXPECT_EQ(fileQuestions, 1) << "Return is Save: it asked where to (and was cancelled)";
         },
         [&] { app->workspace().endings().closeCurrentTab(); }},
        {"a program running in the tab",
         [&] {
             shellBehind();
             tabsBefore = app->workspace().tabs().count();
             app->workspace().endings().closeCurrentTab();
         },
         anySheet, tabsKept, tabsKept, [&] { app->workspace().endings().closeCurrentTab(); }},
        {"quitting with unsaved text",
         [&] {
             editorBehind();
             app->handleQuitRequest();
         },
         [&]() -> QWidget* { return internals(*app).termination().confirmation(); },
         [&] { EXPECT_EQ(quits, 0); }, [&] { EXPECT_EQ(quits, 0) << "Return is Cancel with text at stake"; },
         [&] { app->handleQuitRequest(); }},
        {"the about panel",
         [&] {
             shellBehind();
             menu->action(Action::about)->trigger();
         },
         [&]() -> QWidget* { return sheetTitled(app->contentView(), QStringLiteral("Dunmar")); }, [] {},
         [] {}, [&] { menu->action(Action::about)->trigger(); }},
        {"the offer of text an earlier run kept",
         [&] {
             shellBehind();
             tabsBefore = app->workspace().tabs().count();
             ASSERT_TRUE(recovery::write(app->editorFiles().recovery().keeper().folder(),
                                         {QStringLiteral("earlier"), std::nullopt, QStringLiteral("Untitled"),
                                          QStringLiteral("kept text")}));
             app->editorFiles().recovery().offerRecoveredText();
         },
         anySheet,
         [&] {
             tabsKept();
             EXPECT_EQ(recovery::readAll(app->editorFiles().recovery().keeper().folder()).size(), 1u)
                 << "Later keeps it";
         },
         [&] {
             ASSERT_TRUE(QTest::qWaitFor([&] { return app->workspace().tabs().count() == tabsBefore + 1; },
                                         testsupport::kPatienceMs))
                 << "Return is Open";
             EXPECT_EQ(app->workspace().tabs().active()->editorView->text(), "kept text");
         },
         [&] { app->editorFiles().recovery().offerRecoveredText(); }},
        {"a save over a file another program changed",
         [&] {
             path = file("shared.txt", "one\n");
             editor = editorBehind(path);
             editor->textView()->moveCursor(QTextCursor::End);
             editor->textView()->insertPlainText(QStringLiteral("mine\n"));
             onDisk = "one\ntheirs\n";
             file("shared.txt", onDisk);
             app->editorFiles().saveActive();
         },
         anySheet, [&] { EXPECT_EQ(read(path), onDisk); },
         [&] { EXPECT_EQ(read(path), onDisk) << "Return is Cancel: both other answers lose a version"; },
         [&] { app->editorFiles().saveActive(); }},
        {"a character the file's encoding cannot hold",
         [&] {
             path = file("latin.txt", "caf\xe9\n");
             editor = editorBehind(path);
             editor->textView()->moveCursor(QTextCursor::End);
             editor->textView()->insertPlainText(QStringLiteral("\u2713\n"));
             app->editorFiles().saveActive();
         },
         anySheet, [&] { EXPECT_EQ(read(path), "caf\xe9\n"); },
         [&] { EXPECT_EQ(read(path), "caf\xc3\xa9\n\xe2\x9c\x93\n") << "Return saves as UTF-8"; },
         [&] { app->editorFiles().saveActive(); }},
        {"the file changed while its tab was away",
         [&] {
             path = file("watched.txt", "before\n");
             editor = editorBehind(path);
             rewriteWhileAway();
         },
         anySheet, [&] { EXPECT_EQ(editor->text(), "before\n") << "Escape keeps the text"; },
         [&] {
             ASSERT_TRUE(QTest::qWaitFor([&] { return editor->text() == "changed elsewhere 2\n"; },
                                         testsupport::kPatienceMs))
                 << "Return reloads an unchanged text";
         },
         rewriteWhileAway},
        {"a file that cannot be opened",
         [&] {
             editorBehind();
             fileAnswers << QDir(dir.path()).filePath("missing.txt");
             app->editorFiles().openIntoActiveTab();
         },
         [&]() -> QWidget* {
             EditorAlertOverlay* overlay = onShow<EditorAlertOverlay>(app->contentView());
             return overlay && !overlay->isDismissing() ? overlay : nullptr;
         },
         [] {}, [] {},
         [&] {
             fileAnswers << QDir(dir.path()).filePath("missing.txt");
             app->editorFiles().openIntoActiveTab();
         }},
        {"a large file loading",
         [&] {
             editor = editorBehind();
             QByteArray big;
             while (big.size() < 24 * 1024 * 1024) big += "a line of a large file, one of many\n";
             fileAnswers << file("big.log", big);
             app->editorFiles().openIntoActiveTab();
             // The text before it is let go first.
             UnsavedAlertView* replace = nullptr;
             ASSERT_TRUE(
                 QTest::qWaitFor([&] { return (replace = onShow<UnsavedAlertView>(app->contentView())); },
                                 testsupport::kPatienceMs));
             replace->choose(1);
             ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isLoading(); }, testsupport::kPatienceMs));
         },
         [&]() -> QWidget* {
             EditorAlertOverlay* overlay = editor ? editor->loadingOverlay() : nullptr;
             return overlay && overlay->isVisible() && !overlay->isDismissing() ? overlay : nullptr;
         },
         [&] {
             ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, testsupport::kPatienceMs))
                 << "Escape cancels";
             EXPECT_EQ(editor->text(), "line one\nline two\n");
             EXPECT_TRUE(app->workspace().tabs().active()->editorURL.isEmpty());
         },
         nullptr,
         {},
         true},
        {"the print panel",
         [&] {
             editorBehind();
             app->perform(Action::print);
         },
         [&]() -> QWidget* { return onShow<PrintModal>(app->contentView()); }, [] {}, nullptr},
        {"the settings panel over a shell",
         [&] {
             shellBehind();
             app->perform(Action::toggleSettings);
         },
         settingsPanel, [] {}, nullptr},
        {"the settings panel over an editor in vim mode",
         [&] {
             editorBehind();
             app->perform(Action::toggleSettings);
         },
         settingsPanel, [] {}, nullptr},
    };

    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    for (const Modal& m : modals) {
        SCOPED_TRACE(m.name);
        start();
        m.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m.shown() != nullptr; }, testsupport::kPatienceMs))
            << "it did not show";
        QPointer<QWidget> modal = m.shown();
        settle();
        const Behind before = behind();
        const int tabs = app->workspace().tabs().count();

        // Once as the modal left the keyboard, once with the view behind holding it (the window's
        // showing hands it back to a pane).
        for (const bool focusedBehind : {false, true}) {
            SCOPED_TRACE(focusedBehind ? "the view behind has the focus" : "as the modal left the focus");
            if (focusedBehind) focusBehind(before);
            for (const Key& key : kStrayKeys) press(key);
            expectUntouched(before, m.textMoves);
            EXPECT_EQ(app->window()->findChildren<AlertSheetView*>().size(), before.sheets)
                << "a key asked something";
            EXPECT_EQ(app->workspace().tabs().count(), tabs) << "a chord acted behind the modal";
            EXPECT_EQ(m.shown(), modal.data()) << "a stray key answered it";
            EXPECT_EQ(quits, 0);
        }

        press({Qt::Key_Escape});
        ASSERT_TRUE(QTest::qWaitFor([&] { return m.shown() == nullptr; }, testsupport::kPatienceMs))
            << "Escape did not cancel";
        settle();
        m.escaped();
        expectUntouched(before, m.textMoves);

        if (m.returned) {
            m.openAgain();
            ASSERT_TRUE(QTest::qWaitFor([&] { return m.shown() != nullptr; }, testsupport::kPatienceMs))
                << "it did not show again";
            settle();
            press({Qt::Key_Return});
            ASSERT_TRUE(QTest::qWaitFor([&] { return m.shown() == nullptr; }, testsupport::kPatienceMs))
                << "Return chose nothing";
            settle();
            m.returned();
        } else {
            // Without a default, Return chooses nothing.
            m.open();
            ASSERT_TRUE(QTest::qWaitFor([&] { return m.shown() != nullptr; }, testsupport::kPatienceMs))
                << "it did not show again";
            const QPointer<QWidget> again = m.shown();
            press({Qt::Key_Return});
            EXPECT_EQ(m.shown(), again.data()) << "it has no default, yet Return answered it";
        }
    }
}
