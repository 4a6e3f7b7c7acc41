// Every way of pasting, into every place that takes a paste, against the clipboard owners a paste
// meets in the wild: none at all, one that answers once and exits, one that goes before it answers,
// one that answers late, with nothing, with only an image or with more text than a paste takes. The
// program runs on a real X server with its menu's shortcuts, as main() starts it; the keys and the
// middle button come through the server (xdotool), and each owner is another program
// (clipboard-owner) that owns the X selection as an editor or a script would.
#include "../dictation/SpeechFixtures.h"
#include "AppTestSupport.h"
#include "actions/KeyBindings.h"
#include "app/MainMenu.h"
#include "app/process/TermSignalHandler.h"
#include "app/tabs/ActiveEditor.h"
#include "chrome/WrappedText.h"
#include "dictation/DictationManager.h"
#include "editor/EditorTextView.h"
#include "editor/EditorView.h"
#include "editor/FindReplaceBar.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/ClipboardText.h"
#include "platform/PendingPaste.h"
#include "support/WebPickerTestAccess.h"
#include "support/X11Desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <csignal>
#include <functional>
#include <memory>

using namespace apptest;

namespace {

// Another program owning the clipboard or the primary selection in one of clipboard-owner's ways.
class Owner {
public:
    Owner(const QString& selection, const QStringList& behaviour) {
        process_.setProgram(QStringLiteral(DUNMAR_CLIPBOARD_OWNER));
        process_.setArguments(QStringList{selection} + behaviour);
        process_.start();
    }
    ~Owner() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(testsupport::kPatienceMs);
        }
    }
    // Waits until the server names it the owner.
    bool ready() { return says("ready\n"); }
    // Waits until it has printed `line`.
    bool says(const QByteArray& line) {
        return QTest::qWaitFor(
                   [this, &line] {
                       output_ += process_.readAllStandardOutput();
                       return output_.contains(line) || process_.state() == QProcess::NotRunning;
                   },
                   testsupport::kPatienceMs) &&
               output_.contains(line);
    }

    // What it has printed so far.
    QByteArray output() {
        output_ += process_.readAllStandardOutput();
        return output_;
    }

private:
    QProcess process_;
    QByteArray output_;
};

struct OwnerCase {
    const char* name;
    QStringList behaviour;
    // What a paste may bring: the text, or nothing ("" is nothing).
    QStringList outcomes;
    // What the word says when nothing came (none: text comes, or may).
    std::optional<clipboard::Missing> said;
    // An answer comes late or never: fewer ways are tried.
    bool slow = false;
    // A one-line field takes the start of it.
    bool fieldsTakeAPart = false;
};

// The most a one-line field of the toolkit takes.
constexpr int kFieldLength = 32767;

QString text(const char* s) {
    return QString::fromUtf8(s);
}

const std::vector<OwnerCase>& ownerCases() {
    static const std::vector<OwnerCase> cases{
        {"an owner that answers", {text("text"), text("PASTED")}, {text("PASTED")}, std::nullopt},
        {"no owner at all", {}, {QString()}, clipboard::Missing::nothing},
        {"an owner that answers once and exits",
         {text("once"), text("PASTED")},
         {QString(), text("PASTED")},
         std::nullopt,
         true},
        // It lists text and refuses each request for it (it leaves at the list's request): the
        // owner refused, in so many words.
        {"an owner that names its formats and exits",
         {text("formats-then-exit")},
         {QString()},
         clipboard::Missing::refused,
         true},
        {"an owner that exits at the request",
         {text("exit-on-request")},
         {QString()},
         clipboard::Missing::nothing,
         true},
        {"an owner that offers nothing", {text("nothing")}, {QString()}, clipboard::Missing::nothing},
        {"an owner that answers with no text",
         {text("empty-text")},
         {QString()},
         clipboard::Missing::nothing},
        {"an owner of only an image", {text("image")}, {QString()}, clipboard::Missing::notText},
        {"an owner that answers a second late",
         {text("late"), text("1"), text("LATE")},
         {text("LATE")},
         std::nullopt,
         true},
        // One character more than a paste takes, in pieces of a quarter megabyte. A one-line field
        // takes its first 32767 characters, as the toolkit's fields always have.
        {"an owner of more text than a paste takes",
         {text("huge"), QString::number(clipboard::kMaxCharacters + 1)},
         {QString()},
         clipboard::Missing::tooLarge,
         true,
         true},
    };
    return cases;
}

} // namespace

class PasteOnX11 : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(launchWithMenu(menu));
        app->window()->activateWindow();
        // Nothing of the program's own on the clipboard or the selection: no owner at all.
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        QGuiApplication::clipboard()->clear(QClipboard::Selection);
    }
    void TearDown() override {
        menu.reset();
        AppTest::TearDown();
    }

    // Gives `widget` the keyboard and waits until it has it.
    void focus(QWidget* widget) {
        widget->activateWindow();
        widget->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([widget] { return widget->hasFocus(); }, testsupport::kPatienceMs));
    }

    // Presses a chord through the X server (xdotool's names).
    static void key(const QString& chord) {
        ASSERT_TRUE(x11desktop::xdotool({QStringLiteral("key"), chord}));
    }
    // A middle click in the middle of `widget`.
    static void middleClick(QWidget* widget) {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        ASSERT_TRUE(
            x11desktop::xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                                 QString::number(at.y()), QStringLiteral("click"), QStringLiteral("2")}));
    }

    std::unique_ptr<MainMenu> menu;
};

namespace {

// A key chord as xdotool names it.
QString xdotoolChord(const QKeyCombination chord) {
    QStringList parts;
    const Qt::KeyboardModifiers m = chord.keyboardModifiers();
    if (m & Qt::ControlModifier) parts << QStringLiteral("ctrl");
    if (m & Qt::ShiftModifier) parts << QStringLiteral("shift");
    if (m & Qt::AltModifier) parts << QStringLiteral("alt");
    if (m & Qt::MetaModifier) parts << QStringLiteral("super");
    switch (chord.key()) {
    case Qt::Key_Insert:
        parts << QStringLiteral("Insert");
        break;
    case Qt::Key_Paste:
        parts << QStringLiteral("XF86Paste");
        break;
    default:
        if (chord.key() >= Qt::Key_F1 && chord.key() <= Qt::Key_F35)
            parts << QStringLiteral("F%1").arg(chord.key() - Qt::Key_F1 + 1);
        else
            parts << QKeySequence(chord.key()).toString().toLower();
    }
    return parts.join(u'+');
}

// A way of asking for a paste, and the selection it pastes.
struct PasteWay {
    QString keys; // xdotool's names; empty for the middle button
    bool primary = false;
    QString name() const { return keys.isEmpty() ? QStringLiteral("the middle button") : keys; }
};

// The ways a paste is asked for: the program's paste chords, from its bindings table; the platform's
// own paste keys, which the text widgets know themselves (Control+Shift+Insert pastes the X11
// selection there); and the middle button, which pastes the selection.
std::vector<PasteWay> pasteWays() {
    std::vector<PasteWay> ways;
    const auto add = [&ways](const QKeyCombination chord) {
        // Super chords are the desktop's here (openbox takes them); the keyboard of the test's X
        // server has no keys past F12 (a key xdotool maps for the moment comes as no key at all).
        if ((chord.keyboardModifiers() & Qt::MetaModifier) ||
            (chord.key() >= Qt::Key_F13 && chord.key() <= Qt::Key_F35))
            return;
        const bool primary = chord.key() == Qt::Key_Insert &&
                             chord.keyboardModifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        const QString keys = xdotoolChord(chord);
        if (std::none_of(ways.begin(), ways.end(), [&keys](const PasteWay& w) { return w.keys == keys; }))
            ways.push_back({keys, primary});
    };
    for (const QKeyCombination chord : bindings::chordsOf(Action::paste)) add(chord);
    for (const QKeySequence& sequence : QKeySequence::keyBindings(QKeySequence::Paste)) add(sequence[0]);
    ways.push_back({QString(), true});
    return ways;
}

} // namespace

// Each target: how it is brought up and given the keyboard, how it is emptied for the next paste,
// what it holds now, and the keys that type a marker after the paste (the marker's arrival says
// that the paste before it was handled whole).
struct PasteTarget {
    QString name;
    std::function<QWidget*()> open;
    std::function<QWidget*()> empty;
    std::function<QString()> content;
    QString marker = QStringLiteral("Z");
    // Only the program's own chords paste here: the platform's paste keys are a shell's (^V types
    // the next key as it is) or vim's (which takes every key of its normal sub-mode and line).
    bool programChordsOnly = false;
    // The ways tried with a slow owner (each such paste waits up to the toolkit's five seconds for
    // an answer that never comes): one of each kind of path is enough there.
    QStringList slowWays;
};

TEST_F(PasteOnX11, EveryPastePathSurvivesEveryOwnerAndPastesOnlyText) {
    const std::vector<PasteWay> allWays = pasteWays();
    const auto has = [&allWays](const char* keys) {
        return std::any_of(allWays.begin(), allWays.end(),
                           [keys](const PasteWay& w) { return w.keys == QLatin1String(keys); });
    };
    ASSERT_TRUE(has("ctrl+shift+v") && has("ctrl+v") && has("shift+Insert"));

    Workspace& workspace = app->workspace();
    const auto editor = [this]() -> EditorView* {
        const TabState* tab = app->workspace().tabs().active();
        return tab ? tab->editorView.data() : nullptr;
    };
    // A new editor tab in `mode`.
    const auto newEditor = [&](EditorInputMode mode) -> QWidget* {
        app->actions().perform(Action::newEditorTab);
        if (!editor()) return nullptr;
        // As the footer's mode buttons set it: the tab keeps its mode, which routes its keys.
        activeeditor::setMode(app->workspace().tabs(), mode);
        return editor()->textView();
    };
    // The editor's text emptied, in vim's normal sub-mode when vim is on, and with the keyboard.
    const auto emptyText = [&]() -> QWidget* {
        if (!editor()) return nullptr;
        // As a user empties it: an edit of the text on show, not a new document (unsaved text is
        // never replaced by one unasked).
        QTextCursor all(editor()->textView()->document());
        all.select(QTextCursor::Document);
        all.removeSelectedText();
        if (editor()->modes().inputMode() == EditorInputMode::vim)
            editor()->modes().setVimMode(VimSubMode::normal);
        return editor()->textView();
    };
    const auto editorText = [&] { return editor() ? editor()->text() : QStringLiteral("<no editor>"); };
    const auto findBar = [&]() -> FindReplaceBar* { return editor() ? editor()->finder().bar() : nullptr; };
    const auto shownFindBar = [&]() -> FindReplaceBar* {
        if (!editor()) return nullptr;
        editor()->finder().showBar();
        return editor()->finder().bar();
    };
    const auto emptied = [](QLineEdit* field) -> QWidget* {
        if (field) field->clear();
        return field;
    };
    const auto urlField = [&]() -> QLineEdit* {
        WebPickerSidebarView* sidebar = app->sidePanels().webPickerSidebarView();
        return sidebar ? WebPickerTestAccess(*sidebar).urlField() : nullptr;
    };
    TerminalView* pane = nullptr;
    const auto promptLine = [&] {
        const QString line = pane ? screenLine(pane->terminal(), 0).trimmed() + u' ' : QString();
        return line.startsWith(QStringLiteral("$ ")) ? line.mid(2).trimmed() : QStringLiteral("<no prompt>");
    };

    const std::vector<PasteTarget> targets{
        {"the editor",
         [&] { return newEditor(EditorInputMode::normal); },
         emptyText,
         editorText,
         QStringLiteral("Z"),
         false,
         {QStringLiteral("ctrl+shift+v")}},
        {"the editor in vim's normal sub-mode",
         [&] { return newEditor(EditorInputMode::vim); },
         emptyText,
         editorText,
         QStringLiteral("i Z Escape"),
         true,
         {}},
        {"vim's command line",
         [&] { return newEditor(EditorInputMode::vim); },
         [&]() -> QWidget* {
             QWidget* text = emptyText();
             if (!text) return nullptr;
             focus(text);
             key(QStringLiteral("colon"));
             const bool open =
                 QTest::qWaitFor([&] { return editor() && editor()->modes().isVimCommandLineOpen(); },
                                 testsupport::kPatienceMs);
             return open ? text : nullptr;
         },
         [&] {
             const auto& line = editor() ? editor()->modes().vim().commandLine() : std::nullopt;
             return line ? *line : QStringLiteral("<closed>");
         },
         QStringLiteral("Z"),
         true,
         {}},
        {"the editor's find field",
         [&] { return newEditor(EditorInputMode::normal); },
         [&] { return shownFindBar() ? emptied(findBar()->findField()) : nullptr; },
         [&] { return findBar() ? findBar()->findField()->text() : QString(); },
         QStringLiteral("Z"),
         false,
         {QStringLiteral("ctrl+v")}},
        {"the editor's replace field",
         [&] { return newEditor(EditorInputMode::normal); },
         [&] { return shownFindBar() ? emptied(findBar()->replaceField()) : nullptr; },
         [&] { return findBar() ? findBar()->replaceField()->text() : QString(); },
         QStringLiteral("Z"),
         false,
         {}},
        {"a terminal pane",
         [&]() -> QWidget* {
             workspace.addTab();
             pane = workspace.tabs().active()->termView;
             if (!waitForShell(pane)) return nullptr;
             // A prompt of its own and an empty screen: what the paste types stands right after it.
             pane->process().write(QStringLiteral(" PS1='$ '; clear\n"));
             return pane;
         },
         [&]() -> QWidget* {
             // Control-U: the shell's line is emptied.
             pane->process().write(QStringLiteral("\x15"));
             return QTest::qWaitFor([&] { return promptLine().isEmpty(); }, testsupport::kPatienceMs)
                        ? pane
                        : nullptr;
         },
         promptLine,
         QStringLiteral("Z"),
         true,
         {QStringLiteral("ctrl+shift+v"), QString()}},
        {"the picker's address field",
         [&]() -> QWidget* {
             if (!app->sidePanels().isWebPickerShown()) app->actions().perform(Action::toggleWebPicker);
             WebPickerSidebarView* sidebar = app->sidePanels().webPickerSidebarView();
             if (!sidebar) return nullptr;
             // The field is on show while a browser is connected, which none is here. The panel's own
             // attempt (with a browser that exits at once) is ended first: its end, coming later,
             // would hide the field again in the middle of the pastes.
             sidebar->disconnect();
             const WebPickerTestAccess access(*sidebar);
             access.showConnectedTo(QStringLiteral("localhost"));
             // Where it comes to rest: the middle button clicks there.
             settle();
             return urlField();
         },
         [&]() -> QWidget* { return urlField() && urlField()->isVisible() ? emptied(urlField()) : nullptr; },
         [&] { return urlField() ? urlField()->text() : QString(); },
         QStringLiteral("Z"),
         false,
         {}},
    };

    for (const PasteTarget& target : targets) {
        SCOPED_TRACE(target.name.toStdString());
        ASSERT_NE(target.open(), nullptr);
        for (const OwnerCase& owner : ownerCases()) {
            std::vector<PasteWay> ways = allWays;
            if (target.programChordsOnly)
                ways = {PasteWay{QStringLiteral("ctrl+shift+v")}, PasteWay{QString(), true}};
            if (owner.slow)
                std::erase_if(ways,
                              [&target](const PasteWay& w) { return !target.slowWays.contains(w.keys); });
            for (const PasteWay& way : ways) {
                const bool middle = way.keys.isEmpty();
                SCOPED_TRACE("by " + way.name().toStdString() + " from " + owner.name);
                QWidget* widget = target.empty();
                ASSERT_NE(widget, nullptr);
                ASSERT_NO_FATAL_FAILURE(focus(widget));
                ASSERT_TRUE(target.content().isEmpty()) << target.content().toStdString();
                std::unique_ptr<Owner> running;
                if (!owner.behaviour.isEmpty()) {
                    running = std::make_unique<Owner>(way.primary ? QStringLiteral("primary")
                                                                  : QStringLiteral("clipboard"),
                                                      owner.behaviour);
                    ASSERT_TRUE(running->ready());
                }
                app->toasts().removeToasts(QStringLiteral("pasteToast"));
                if (middle)
                    ASSERT_NO_FATAL_FAILURE(middleClick(widget));
                else
                    ASSERT_NO_FATAL_FAILURE(key(way.keys));
                for (const QString& k : target.marker.split(u' ')) ASSERT_NO_FATAL_FAILURE(key(k));
                // A one-line field full to its toolkit's length takes no marker.
                const bool fieldMayFill =
                    owner.fieldsTakeAPart && qobject_cast<QLineEdit*>(widget) != nullptr;
                const auto done = [&] {
                    const QString now = target.content();
                    return now.endsWith(QStringLiteral("Z")) || (fieldMayFill && now.size() == kFieldLength);
                };
                ASSERT_TRUE(QTest::qWaitFor(done, testsupport::kPatienceMs))
                    << "now: " << target.content().left(80).toStdString();
                const QString now = target.content();
                const QString pasted = now.endsWith(QStringLiteral("Z")) ? now.chopped(1) : now;
                const bool partInAField =
                    fieldMayFill && pasted.size() == kFieldLength && pasted.startsWith(QString(79, u'x'));
                EXPECT_TRUE(owner.outcomes.contains(pasted) || partInAField)
                    << "pasted: " << pasted.left(80).toStdString() << " (" << pasted.size() << ")";
                // The word, wherever the paste was asked for (a one-line field as much as a pane), for
                // a paste that brought nothing; never for the middle button's selection.
                const QWidget* toast = app->toasts().toast(QStringLiteral("pasteToast"));
                const bool wordDue = !middle && pasted.isEmpty();
                EXPECT_EQ(toast != nullptr, wordDue);
                if (toast && wordDue && owner.said) {
                    const std::string said =
                        *owner.said == clipboard::Missing::notText    ? Loc::pasteOnlyOtherData()
                        : *owner.said == clipboard::Missing::tooLarge ? Loc::pasteTooLarge()
                        : *owner.said == clipboard::Missing::refused  ? Loc::pasteRefused("clipboard-owner")
                                                                      : Loc::pasteNoText();
                    EXPECT_EQ(toast->findChild<chrome::WrappedText*>()->text().toStdString(), said)
                        << "the owner said: " << (running ? running->output().toStdString() : "");
                }
            }
        }
        // Closed without a question: an editor's text is put back to what it was.
        if (editor()) editor()->textView()->document()->setModified(false);
        if (workspace.tabs().count() > 1) workspace.endings().closeTabUnasked(workspace.tabs().activeTab());
    }
}

namespace {

// The places a paste that waits is tried in: an editor and a terminal pane, each with what it holds.
struct WaitingTarget {
    const char* name;
    std::function<QWidget*()> open;
    std::function<QString()> content;
};

} // namespace

class PasteFromASilentOwner : public PasteOnX11 {
protected:
    void SetUp() override {
        PasteOnX11::SetUp();
        // The owner's own time limit is made longer than any test: nothing below may wait for it.
        clipboard::PendingPaste::setSilenceLimitMs(24 * 3600 * 1000);
    }
    void TearDown() override {
        clipboard::PendingPaste::setSilenceLimitMs(4000);
        PasteOnX11::TearDown();
    }

    std::vector<WaitingTarget> targets() {
        return {
            {"an editor",
             [this]() -> QWidget* {
                 app->actions().perform(Action::newEditorTab);
                 return editor() ? editor()->textView() : nullptr;
             },
             [this] { return editor() ? editor()->text() : QStringLiteral("<no editor>"); }},
            {"a terminal pane",
             [this]() -> QWidget* {
                 app->workspace().addTab();
                 pane_ = app->workspace().tabs().active()->termView;
                 if (!waitForShell(pane_)) return nullptr;
                 pane_->process().write(QStringLiteral(" PS1='$ '; clear\n"));
                 return pane_;
             },
             [this] {
                 const QString line = pane_ ? screenLine(pane_->terminal(), 0).trimmed() + u' ' : QString();
                 return line.startsWith(QStringLiteral("$ ")) ? line.mid(2).trimmed()
                                                              : QStringLiteral("<no prompt>");
             }},
        };
    }

    EditorView* editor() {
        const TabState* tab = app->workspace().tabs().active();
        return tab ? tab->editorView.data() : nullptr;
    }

private:
    TerminalView* pane_ = nullptr;
};

// A program that holds the clipboard and never answers (stopped, hung): the keys typed after the
// paste reach the place they were typed without waiting for that owner, the paste is given up, and
// the word names the owner and says that it did not answer, never that the clipboard held no text.
TEST_F(PasteFromASilentOwner, KeysTypedAfterThePasteArriveAndTheWordNamesTheOwner) {
    for (const WaitingTarget& target : targets()) {
        SCOPED_TRACE(target.name);
        QWidget* widget = target.open();
        ASSERT_NE(widget, nullptr);
        ASSERT_NO_FATAL_FAILURE(focus(widget));
        ASSERT_TRUE(QTest::qWaitFor([&] { return target.content().isEmpty(); }, testsupport::kPatienceMs));
        Owner owner(QStringLiteral("clipboard"), {QStringLiteral("silent")});
        ASSERT_TRUE(owner.ready());
        app->toasts().removeToasts(QStringLiteral("pasteToast"));
        ASSERT_NO_FATAL_FAILURE(key(QStringLiteral("ctrl+shift+v")));
        ASSERT_TRUE(owner.says("asked\n"));
        for (const char* k : {"k", "e", "y", "s"}) ASSERT_NO_FATAL_FAILURE(key(QString::fromLatin1(k)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return target.content() == QLatin1String("keys"); },
                                    testsupport::kPatienceMs))
            << target.content().toStdString();
        const QWidget* toast = app->toasts().toast(QStringLiteral("pasteToast"));
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->findChild<chrome::WrappedText*>()->text(),
                  QString::fromStdString(Loc::pasteNoAnswerFrom("clipboard-owner")));
        EXPECT_FALSE(clipboard::PendingPaste::reading());
    }
}

// Escape gives a waiting paste up without a word, and the keys after it go where they are typed.
TEST_F(PasteFromASilentOwner, EscapeGivesTheWaitUpWithoutAWord) {
    for (const WaitingTarget& target : targets()) {
        SCOPED_TRACE(target.name);
        QWidget* widget = target.open();
        ASSERT_NE(widget, nullptr);
        ASSERT_NO_FATAL_FAILURE(focus(widget));
        ASSERT_TRUE(QTest::qWaitFor([&] { return target.content().isEmpty(); }, testsupport::kPatienceMs));
        Owner owner(QStringLiteral("clipboard"), {QStringLiteral("silent")});
        ASSERT_TRUE(owner.ready());
        app->toasts().removeToasts(QStringLiteral("pasteToast"));
        ASSERT_NO_FATAL_FAILURE(key(QStringLiteral("ctrl+shift+v")));
        ASSERT_TRUE(owner.says("asked\n"));
        ASSERT_NO_FATAL_FAILURE(key(QStringLiteral("Escape")));
        ASSERT_TRUE(
            QTest::qWaitFor([] { return !clipboard::PendingPaste::reading(); }, testsupport::kPatienceMs));
        const QWidget* said = app->toasts().toast(QStringLiteral("pasteToast"));
        EXPECT_EQ(said, nullptr) << (said ? said->findChild<chrome::WrappedText*>()->text().toStdString()
                                          : "");
        // The keys after it go straight in.
        ASSERT_NO_FATAL_FAILURE(key(QStringLiteral("a")));
        ASSERT_NO_FATAL_FAILURE(key(QStringLiteral("b")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return target.content() == QLatin1String("ab"); },
                                    testsupport::kPatienceMs))
            << target.content().toStdString();
        EXPECT_EQ(app->toasts().toast(QStringLiteral("pasteToast")), nullptr);
    }
}

// The signals that end the program are heard while a paste waits on an owner that never answers:
// the callback that ends the program runs while the paste is still waiting.
TEST_F(PasteFromASilentOwner, ASignalToEndIsHeardWhileThePasteWaits) {
    TermSignalHandler handler;
    bool heard = false;
    handler.onTerminate = [&heard] { heard = true; };
    QWidget* widget = targets().front().open();
    ASSERT_NE(widget, nullptr);
    ASSERT_NO_FATAL_FAILURE(focus(widget));
    Owner owner(QStringLiteral("clipboard"), {QStringLiteral("silent")});
    ASSERT_TRUE(owner.ready());
    ASSERT_NO_FATAL_FAILURE(key(QStringLiteral("ctrl+shift+v")));
    ASSERT_TRUE(owner.says("asked\n"));
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_TRUE(QTest::qWaitFor([&heard] { return heard; }, testsupport::kPatienceMs));
    EXPECT_TRUE(clipboard::PendingPaste::reading());
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (const int signal : TermSignalHandler::kSignals) ::sigaction(signal, &standard, nullptr);
}

// A paste of 50 MB comes in pieces while the window goes on: a tab opened by its chord meanwhile
// opens while the text is still coming, and the text reaches the editor it was asked for, whole.
TEST_F(PasteOnX11, ALargePasteComesInWhileTheWindowAnswers) {
    constexpr qsizetype kBytes = 50 * 1024 * 1024;
    app->actions().perform(Action::newEditorTab);
    const TabState* tab = app->workspace().tabs().active();
    ASSERT_TRUE(tab && tab->editorView);
    const QPointer<EditorView> asked = tab->editorView.data();
    ASSERT_NO_FATAL_FAILURE(focus(asked->textView()));
    Owner owner(QStringLiteral("clipboard"), {QStringLiteral("huge"), QString::number(kBytes)});
    ASSERT_TRUE(owner.ready());
    const int tabsBefore = app->workspace().tabs().count();
    // The paste is under way from its read until its last part is in: the tab must open within it,
    // whichever of the two it is in when the chord comes (a fast transfer may already be done).
    const auto characters = [&] { return asked ? asked->textView()->document()->characterCount() : -1; };
    const auto underWay = [&] { return asked && characters() < kBytes + 1; };
    ASSERT_NO_FATAL_FAILURE(key(QStringLiteral("ctrl+shift+v")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard::PendingPaste::reading() || characters() > 1; },
                                testsupport::kPatienceMs));
    ASSERT_NO_FATAL_FAILURE(key(QStringLiteral("ctrl+shift+t")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->workspace().tabs().count() == tabsBefore + 1; },
                                testsupport::kPatienceMs));
    // Under the sanitizers every turn of the window costs several times what it costs a user, and
    // the paste may be in before the tab's chord is handled: there the run looks for memory faults
    // along this path, not at its timing.
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    constexpr bool kSanitized = true;
#else
    constexpr bool kSanitized = false;
#endif
#else
    constexpr bool kSanitized = false;
#endif
    if (!kSanitized) {
        EXPECT_TRUE(underWay()) << "the tab opened only after the paste had gone in";
    }
    // (The document's count, not its text: a copy of 50 MB at each look would be most of the work.)
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return asked && asked->textView()->document()->characterCount() == kBytes + 1; },
        testsupport::kPatienceMs))
        << (asked ? asked->textView()->document()->characterCount() : -1);
    EXPECT_TRUE(asked->text().startsWith(QString(79, u'x') + u'\n'));
}

namespace {

// An owner, and what a paste from it brings: the text, or the words said for none.
struct PartCase {
    const char* name;
    QStringList behaviour;
    QString text;            // empty: nothing is pasted
    QString words;           // what the toast says when nothing is
    bool editorOnly = false; // text the test reads back from the editor only (wide characters)
};

QString said(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// A text that did not come whole is not pasted, in the editor or in a terminal, and the word says
// what happened and how much had come (never that the owner did not answer); every form of text an
// owner offers is taken, and an answer that is no text is refused in words.
TEST_F(PasteOnX11, APasteThatCameInPartIsNotPastedAndEveryFormOfTextIsTaken) {
    // An owner that stops is given up a second after its last piece.
    clipboard::PendingPaste::setSilenceLimitMs(1000);
    const std::string owner = "clipboard-owner";
    const std::vector<PartCase> cases{
        {"an owner that quits partway",
         {text("incr-exit"), text("900000"), text("5")},
         QString(),
         said(Loc::pasteQuitAfter(owner, Loc::pasteAmountOf("320 KB", "879 KB")))},
        {"an owner that stops sending partway",
         {text("incr-stall"), text("900000"), text("3")},
         QString(),
         said(Loc::pasteStoppedAfter(owner, Loc::pasteAmountOf("192 KB", "879 KB")))},
        {"an owner that ends short of what it announced",
         {text("incr-short"), text("900000"), text("300000")},
         QString(),
         said(Loc::pasteEndedShort(owner, Loc::pasteAmountOf("293 KB", "879 KB")))},
        {"an owner that lists text and refuses it",
         {text("lying-targets")},
         QString(),
         said(Loc::pasteRefused(owner))},
        {"an owner that answers with a number",
         {text("typed"), text("INTEGER"), text("32")},
         QString(),
         said(Loc::pasteNotTextAnswer(owner))},
        {"an owner of only text/plain",
         {text("text-plain"), text("plain text")},
         text("plain text"),
         QString()},
        {"an owner that refuses the first form it lists",
         {text("refuses-utf8"), text("NEXT FORM")},
         text("NEXT FORM"),
         QString()},
        {"an owner of only Compound Text",
         {text("compound-text")},
         text("café あ中한€ 😀 Ω"),
         QString(),
         true},
    };
    TerminalView* pane = nullptr;
    const auto editor = [this]() -> EditorView* {
        const TabState* tab = app->workspace().tabs().active();
        return tab ? tab->editorView.data() : nullptr;
    };
    const auto promptLine = [&] {
        const QString line = pane ? screenLine(pane->terminal(), 0).trimmed() + u' ' : QString();
        return line.startsWith(QStringLiteral("$ ")) ? line.mid(2).trimmed() : QStringLiteral("<no prompt>");
    };
    struct Place {
        const char* name;
        std::function<QWidget*()> open;
        std::function<QWidget*()> empty;
        std::function<QString()> content;
        bool isEditor;
    };
    const std::vector<Place> places{
        {"an editor",
         [&]() -> QWidget* {
             app->actions().perform(Action::newEditorTab);
             return editor() ? editor()->textView() : nullptr;
         },
         [&]() -> QWidget* {
             QTextCursor all(editor()->textView()->document());
             all.select(QTextCursor::Document);
             all.removeSelectedText();
             return editor()->textView();
         },
         [&] { return editor() ? editor()->text() : QStringLiteral("<no editor>"); }, true},
        {"a terminal pane",
         [&]() -> QWidget* {
             app->workspace().addTab();
             pane = app->workspace().tabs().active()->termView;
             if (!waitForShell(pane)) return nullptr;
             pane->process().write(QStringLiteral(" PS1='$ '; clear\n"));
             return pane;
         },
         [&]() -> QWidget* {
             pane->process().write(QStringLiteral("\x15"));
             return QTest::qWaitFor([&] { return promptLine().isEmpty(); }, testsupport::kPatienceMs)
                        ? pane
                        : nullptr;
         },
         promptLine, false},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        ASSERT_NE(place.open(), nullptr);
        for (const PartCase& c : cases) {
            if (c.editorOnly && !place.isEditor) continue;
            SCOPED_TRACE(c.name);
            QWidget* widget = place.empty();
            ASSERT_NE(widget, nullptr);
            ASSERT_NO_FATAL_FAILURE(focus(widget));
            ASSERT_TRUE(QTest::qWaitFor([&] { return place.content().isEmpty(); }, testsupport::kPatienceMs));
            Owner running(QStringLiteral("clipboard"), c.behaviour);
            ASSERT_TRUE(running.ready());
            app->toasts().removeToasts(QStringLiteral("pasteToast"));
            ASSERT_NO_FATAL_FAILURE(key(QStringLiteral("ctrl+shift+v")));
            // The marker follows the paste: its arrival says that the paste was handled.
            ASSERT_NO_FATAL_FAILURE(key(QStringLiteral("Z")));
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return place.content().endsWith(u'Z'); }, testsupport::kPatienceMs))
                << place.content().left(80).toStdString();
            EXPECT_EQ(place.content().chopped(1), c.text);
            const QWidget* toast = app->toasts().toast(QStringLiteral("pasteToast"));
            if (c.words.isEmpty()) {
                EXPECT_EQ(toast, nullptr);
            } else {
                ASSERT_NE(toast, nullptr);
                EXPECT_EQ(toast->findChild<chrome::WrappedText*>()->text().toStdString(),
                          c.words.toStdString());
            }
        }
        if (editor()) editor()->textView()->document()->setModified(false);
    }
    clipboard::PendingPaste::setSilenceLimitMs(4000);
}

// A key held while a paste waits on a slow owner is no key typed: a modifier held on its own (a
// Shift, a Control) waits with the paste and gives it up no sooner, and the text comes when the
// owner answers.
TEST_F(PasteFromASilentOwner, AHeldModifierDoesNotGiveAWaitingPasteUp) {
    for (const WaitingTarget& target : targets()) {
        for (const char* held : {"Shift_L", "Control_L"}) {
            SCOPED_TRACE(std::string(target.name) + ", " + held + " held");
            QWidget* widget = target.open();
            ASSERT_NE(widget, nullptr);
            ASSERT_NO_FATAL_FAILURE(focus(widget));
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return target.content().isEmpty(); }, testsupport::kPatienceMs));
            // Answers three seconds after it is asked: past the time keys typed behind a paste wait.
            Owner owner(QStringLiteral("clipboard"),
                        {QStringLiteral("late"), QStringLiteral("3"), QStringLiteral("LATE")});
            ASSERT_TRUE(owner.ready());
            app->toasts().removeToasts(QStringLiteral("pasteToast"));
            ASSERT_NO_FATAL_FAILURE(key(QStringLiteral("ctrl+shift+v")));
            ASSERT_TRUE(owner.says("asked\n"));
            ASSERT_TRUE(x11desktop::xdotool({QStringLiteral("keydown"), QString::fromLatin1(held)}));
            ASSERT_TRUE(owner.says("answered 1\n"));
            ASSERT_TRUE(x11desktop::xdotool({QStringLiteral("keyup"), QString::fromLatin1(held)}));
            ASSERT_TRUE(QTest::qWaitFor([&] { return target.content() == QLatin1String("LATE"); },
                                        testsupport::kPatienceMs))
                << target.content().toStdString();
            EXPECT_EQ(app->toasts().toast(QStringLiteral("pasteToast")), nullptr);
        }
    }
}

// A terminal paste that takes its time shows that it is under way, and Escape, which the panel
// names, gives it up even after other keys: those keys then go in as typed.
TEST_F(PasteFromASilentOwner, ATerminalPasteThatTakesItsTimeShowsItIsUnderWay) {
    const std::vector<WaitingTarget> places = targets();
    const WaitingTarget& target = places.back();
    QWidget* pane = target.open();
    ASSERT_NE(pane, nullptr);
    ASSERT_NO_FATAL_FAILURE(focus(pane));
    Owner owner(QStringLiteral("clipboard"), {QStringLiteral("silent")});
    ASSERT_TRUE(owner.ready());
    app->toasts().removeToasts(QStringLiteral("pasteToast"));
    ASSERT_NO_FATAL_FAILURE(key(QStringLiteral("ctrl+shift+v")));
    ASSERT_TRUE(owner.says("asked\n"));
    const auto panel = [pane] { return pane->findChild<QWidget*>(QStringLiteral("pasteProgress")); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel() && panel()->isVisible(); }, testsupport::kPatienceMs));
    ASSERT_NO_FATAL_FAILURE(key(QStringLiteral("a")));
    ASSERT_NO_FATAL_FAILURE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return !clipboard::PendingPaste::reading(); }, testsupport::kPatienceMs));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return target.content() == QLatin1String("a"); }, testsupport::kPatienceMs))
        << target.content().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel() == nullptr; }, testsupport::kPatienceMs));
    EXPECT_EQ(app->toasts().toast(QStringLiteral("pasteToast")), nullptr);
}

// Words dictated while a paste waits on its owner go in as typed keys would: after the pasted text,
// whenever the owner answers, through the program's own way from the recogniser to the place the
// dictation was aimed at.
TEST_F(PasteFromASilentOwner, DictatedWordsWaitBehindAPasteLikeTypedKeys) {
    const QString words = QStringLiteral("list all files");
    const QString wav = speechfixtures::spokenWav(words);
    ASSERT_FALSE(wav.isEmpty());
    const QString gate = folder(QStringLiteral("paste")) + QStringLiteral("/gate");
    for (const WaitingTarget& target : targets()) {
        SCOPED_TRACE(target.name);
        QWidget* widget = target.open();
        ASSERT_NE(widget, nullptr);
        ASSERT_NO_FATAL_FAILURE(focus(widget));
        ASSERT_TRUE(QTest::qWaitFor([&] { return target.content().isEmpty(); }, testsupport::kPatienceMs));
        DictationManager* manager = dictationFrom(wav, speechfixtures::commandGrammar());
        QStringList undelivered;
        manager->onUndelivered = [&undelivered](const QString& text, TargetGone) { undelivered << text; };
        QStringList heard;
        manager->onTranscriptionUpdate = [&heard](const QString& text) { heard << text; };

        QFile::remove(gate);
        Owner owner(QStringLiteral("clipboard"), {QStringLiteral("gated"), gate, QStringLiteral("PASTED")});
        ASSERT_TRUE(owner.ready());
        ASSERT_NO_FATAL_FAILURE(key(QStringLiteral("ctrl+shift+v")));
        ASSERT_TRUE(owner.says("asked\n"));
        // Said and let go while the owner has not answered: the session ends and hands its words on.
        manager->pushToTalkPressed();
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.contains(words); }, testsupport::kPatienceMs));
        manager->endRecording(RecordingEnd::keyReleased);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return manager->state().kind == DictationState::Kind::idle && manager->finishingCount() == 0;
            },
            60000));
        EXPECT_TRUE(clipboard::PendingPaste::reading());
        EXPECT_EQ(target.content().toStdString(), "");
        // The owner answers now: its text, then the words.
        ASSERT_TRUE(QFile(gate).open(QIODevice::WriteOnly));
        ASSERT_TRUE(owner.says("answered 1\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return target.content() == QStringLiteral("PASTED") + words; },
                                    testsupport::kPatienceMs))
            << target.content().toStdString();
        EXPECT_EQ(undelivered, QStringList());
        manager->onUndelivered = nullptr;
        manager->onTranscriptionUpdate = nullptr;
        if (editor()) editor()->textView()->document()->setModified(false);
    }
}
