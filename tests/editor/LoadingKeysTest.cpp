// The keys of an editor while a large file loads into it: every key typed for the editor, the
// program's chords of the bindings table included, is kept until the whole text is in and then
// reaches the window (whose routing performs the chords) in the order it was typed; no shortcut of
// the window acts meanwhile, keys typed while the kept ones still wait go behind them, and keys
// that cannot be applied are named. Keys go in as the desktop delivers them: to the window, whose
// shortcuts are tried first, faster than the program answers them.
#include "editor/LoadingKeys.h"

#include "EditorTestSupport.h"
#include "actions/KeyBindings.h"
#include "editor/EditorAlertOverlay.h"
#include "localisation/Loc.h"
#include "platform/KeyMapping.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// A key pressed and let go at the window as the desktop delivers it, its shortcuts tried first,
// with no turn of the event loop after it.
void press(QWindow* window, int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {}) {
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text);
}

QString describe(const std::vector<QKeyCombination>& keys) {
    QStringList names;
    for (const QKeyCombination k : keys) names << QKeySequence(k).toString();
    return names.join(u' ');
}

// The key presses that reach the window, where its own routing (the program's chords, the input
// modes) takes them.
class WindowKeys : public QObject {
public:
    explicit WindowKeys(QWindow* window) { window->installEventFilter(this); }
    std::vector<QKeyCombination> pressed;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!keymap::isModifierOnlyKey(key->key()))
                pressed.emplace_back(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
        }
        return false;
    }
};

// An editor in a window of its own beside a field of another kind, with a shortcut for each of
// the program's chords as the main menu makes them.
class LoadingKeysTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("numbered.log"));
        bytes = editortest::numberedLines(200000); // 2.6 MB: many turns of the event loop
        ASSERT_TRUE(editortest::writeAll(path, bytes));
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        view = new EditorView(&window);
        layout->addWidget(field);
        layout->addWidget(view, 1);
        window.resize(700, 500);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        for (const bindings::Binding& b : bindings::table()) {
            if (bindings::actionFor(b.chord, bindings::Place::editor) != b.action) continue;
            if (std::find(chords.begin(), chords.end(), b.chord) != chords.end()) continue;
            chords.push_back(b.chord);
            auto* shortcut = new QAction(&window);
            shortcut->setShortcut(QKeySequence(b.chord));
            shortcut->setShortcutContext(Qt::ApplicationShortcut);
            QObject::connect(shortcut, &QAction::triggered, [this] { ++shortcutsFired; });
            window.addAction(shortcut);
        }
        view->onNotice = [this](const LocText&, const LocText& notice) { notices << notice(); };
    }

    QWindow* handle() { return window.windowHandle(); }

    // A load of the file, its first lines on show and its panel stepped aside, still coming in.
    void startLoad() {
        ASSERT_TRUE(editortest::loadFile(*view, path));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const EditorAlertOverlay* overlay = view->loadingOverlay();
                return view->isLoading() && overlay && overlay->isVisible() && !overlay->isCovering();
            },
            testsupport::kPatienceMs));
    }
    void waitForTheKeys() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isLoading() && !view->loadingKeys().isKeeping(); },
                                    testsupport::kPatienceMs));
        testsupport::drainEvents();
    }

    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
    QWidget window;
    QLineEdit* field = nullptr;
    EditorView* view = nullptr;
    std::vector<QKeyCombination> chords;
    int shortcutsFired = 0;
    QStringList notices;
};

} // namespace

TEST_F(LoadingKeysTest, EveryKeyTypedDuringALoadGoesToTheWindowAfterItInTheOrderTyped) {
    ASSERT_GT(chords.size(), 10u) << "the bindings table has the file and edit commands";
    // The shortcuts are live: the chords typed into the text outside a load take them (but where
    // the text takes the key itself, as Redo).
    view->textView()->setFocus();
    for (const QKeyCombination chord : chords) press(handle(), chord.key(), chord.keyboardModifiers());
    const int firedWhenTyped = std::exchange(shortcutsFired, 0);
    ASSERT_GT(firedWhenTyped, 10);

    startLoad();
    const QString before = view->text();
    WindowKeys atWindow(handle());
    std::vector<QKeyCombination> typed;
    const auto type = [&](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        press(handle(), key, modifiers, text);
        typed.emplace_back(modifiers, Qt::Key(key));
    };
    // Letters and the keys the panel would otherwise take for itself (Tab to its Cancel, then
    // Space pressing it), moves and selections, then every chord of the table.
    type(Qt::Key_Q, {}, QStringLiteral("q"));
    type(Qt::Key_Tab, {}, QStringLiteral("\t"));
    type(Qt::Key_Space, {}, QStringLiteral(" "));
    type(Qt::Key_Return, {}, QStringLiteral("\r"));
    type(Qt::Key_Right, Qt::ShiftModifier, {});
    for (const QKeyCombination chord : chords) type(chord.key(), chord.keyboardModifiers(), {});
    type(Qt::Key_End, Qt::ControlModifier, {});
    // Text an input method composed, sent where the desktop sends it.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("\u00e9"));
    QApplication::sendEvent(QGuiApplication::focusObject(), &composed);

    EXPECT_TRUE(view->isLoading()) << "a key cancelled the load";
    EXPECT_EQ(shortcutsFired, 0) << "a shortcut acted on a text half read";
    EXPECT_TRUE(atWindow.pressed.empty())
        << describe(atWindow.pressed).toStdString() << ": routed on a text half read";
    EXPECT_EQ(view->text(), before) << "a key reached the text as it came in";
    EXPECT_EQ(view->loadingKeys().count(), int(typed.size()) + 1);

    waitForTheKeys();
    EXPECT_EQ(describe(atWindow.pressed), describe(typed)) << "each key reached the window, in order";
    // Here no routing of the window takes a chord, so each goes on to the text, where a key sent
    // again meets the window's shortcuts as a typed one does: the chords act now, as typed ones.
    EXPECT_EQ(shortcutsFired, firedWhenTyped) << "the chords act after the load as typed ones do";
    const QString text = view->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("q\t \nline 0000000\n"))) << text.left(40).toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("line 0199999\n\u00e9"))) << text.right(40).toStdString();
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'|').toStdString();
}

// Once the text is in, the kept keys wait while the keyboard is elsewhere; keys typed there are
// that widget's. Keys that reach the window before the kept ones have gone (typed the moment the
// editor has the keyboard back) go behind them, a chord of the program as much as a letter.
TEST_F(LoadingKeysTest, KeysTypedWhileTheKeptOnesWaitGoBehindThem) {
    view->textView()->setFocus();
    startLoad();
    press(handle(), Qt::Key_A, {}, QStringLiteral("a"));
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isLoading(); }, testsupport::kPatienceMs));
    testsupport::drainEvents();
    ASSERT_EQ(view->loadingKeys().count(), 1) << "the kept key waits for the editor to have the keyboard";

    WindowKeys atWindow(handle());
    press(handle(), Qt::Key_Z, {}, QStringLiteral("z"));
    EXPECT_EQ(field->text(), QStringLiteral("z"));
    QCoreApplication::postEvent(
        handle(), new QKeyEvent(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
    QCoreApplication::postEvent(handle(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_B, {}, QStringLiteral("b")));
    view->textView()->setFocus();
    waitForTheKeys();
    EXPECT_EQ(describe(atWindow.pressed), QStringLiteral("Z A Ctrl+Shift+S B"));
    EXPECT_TRUE(view->text().startsWith(QStringLiteral("abline 0000000\n")));
}

// A load that does not come in gives back the text from before it: the keys typed for it are not
// applied, and the notice names them.
TEST_F(LoadingKeysTest, KeysOfACancelledLoadAreNamed) {
    editortest::setText(*view, QStringLiteral("mine\n"));
    view->textView()->setFocus();
    startLoad();
    press(handle(), Qt::Key_Q, Qt::ShiftModifier, QStringLiteral("Q"));
    press(handle(), Qt::Key_End, Qt::ControlModifier);
    press(handle(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    for (int i = 0; i < 3; ++i) press(handle(), Qt::Key_X, {}, QStringLiteral("x"));
    press(handle(), Qt::Key_Escape, {}, QStringLiteral("\x1b"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !view->isLoading() && !notices.isEmpty(); }, testsupport::kPatienceMs));
    EXPECT_EQ(view->text(), QStringLiteral("mine\n"));
    EXPECT_EQ(notices, QStringList{QString::fromStdString(Loc::editorKeysNotApplied(
                           "numbered.log", "Q, Ctrl+End, Ctrl+Shift+S, x \u00d73"))});
    EXPECT_EQ(shortcutsFired, 0);
}

// A key held down through a long load repeats past what is kept: once the text is in, the keys
// kept go in and the notice names those that did not.
TEST_F(LoadingKeysTest, KeysPastTheBoundAreNamedOnceTheTextIsIn) {
    view->textView()->setFocus();
    startLoad();
    for (int i = 0; i < LoadingKeys::kMostKept + 7; ++i) press(handle(), Qt::Key_X, {}, QStringLiteral("x"));
    waitForTheKeys();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, testsupport::kPatienceMs));
    EXPECT_EQ(notices, QStringList{QString::fromStdString(
                           Loc::editorSomeKeysNotApplied("numbered.log", "x \u00d77"))});
    EXPECT_TRUE(
        view->text().startsWith(QString(LoadingKeys::kMostKept, u'x') + QStringLiteral("line 0000000\n")));
}
