// Keys typed while a large file loads into an editor tab act once its text is in, as the same keys
// typed after the load would: letters, moves and selections, vim's keys, and the program's
// commands (save, undo, find, close). The program runs as main() makes it, with the menu's
// shortcuts live in its window, and the keys go in as the desktop delivers them.
#include "AppTestSupport.h"
#include "app/MainMenu.h"
#include "app/editor/EditorFiles.h"
#include "chrome/FooterBarView.h"
#include "editor/EditorFind.h"
#include "editor/EditorInputModes.h"
#include "editor/EditorView.h"
#include "editor/FindReplaceBar.h"
#include "editor/LoadingKeys.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

using namespace apptest;

namespace {

struct Key {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};
using Keys = std::vector<Key>;

Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Keys typing(const QString& text) {
    Keys keys;
    for (const QChar c : text) {
        const int key = c == u' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode());
        keys.push_back({key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c)});
    }
    return keys;
}
Keys chord(Qt::Key key, Qt::KeyboardModifiers modifiers, int times = 1) {
    return Keys(size_t(times), Key{key, modifiers, QString()});
}
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// What the keys left: the tab, its text, caret and selection, its mode and find bar, and the file.
struct Outcome {
    int tabs = 0;
    bool editor = false;
    QString text;
    int caret = -1;
    int anchor = -1;
    bool dirty = false;
    bool vimInsert = false;
    QString findQuery;
    QByteArray onDisk;
};

class AppLoadingKeys : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(launchWithMenu(menu));
        settle();
        for (int i = 0; i < 60000; ++i)
            bytes += QByteArray("line ") + QByteArray::number(i).rightJustified(7, '0') + '\n';
    }

    QString file(const QString& name) {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    // A key pressed and let go at the window as the desktop delivers it (the window's shortcuts
    // tried first), with no turn of the event loop after it: typed faster than the program answers.
    void press(const Key& key) {
        QWindow* window = app->window()->windowHandle();
        qt_handleKeyEvent(window, QEvent::KeyPress, key.key, key.modifiers, key.text);
        qt_handleKeyEvent(window, QEvent::KeyRelease, key.key, key.modifiers, key.text);
    }

    EditorView* activeEditor() const { return app->workspace().tabs().active()->editorView; }

    // The file opened in a new tab; `keys` typed while it loads (`held`) or once its text is in.
    Outcome run(const QString& path, EditorInputMode mode, const Keys& keys, bool held) {
        EXPECT_TRUE(app->editorFiles().openInNewTab(path));
        QPointer<EditorView> editor = activeEditor();
        if (!held) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, testsupport::kPatienceMs));
            settle();
        }
        EXPECT_EQ(editor->isLoading(), held);
        internals(*app).footerView()->onEditorModeChange(mode);
        for (const Key& key : keys) {
            press(key);
            if (!held) testsupport::drainEvents();
        }
        if (held) {
            EXPECT_TRUE(editor && editor->isLoading()) << "the keys were typed while the file loaded";
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !editor || (!editor->isLoading() && !editor->loadingKeys().isKeeping()); },
                testsupport::kPatienceMs));
        }
        testsupport::drainEvents();
        settle();
        Outcome out;
        out.tabs = app->workspace().tabs().count();
        out.onDisk = read(path);
        if (!editor) return out;
        out.editor = true;
        out.text = editor->text();
        out.caret = editor->textView()->textCursor().position();
        out.anchor = editor->textView()->textCursor().anchor();
        out.dirty = editor->isDirty();
        out.vimInsert = editor->modes().isVimInsertMode();
        if (const FindReplaceBar* bar = editor->finder().bar()) out.findQuery = bar->findField()->text();
        // The next run starts from the shell's tab alone.
        app->workspace().endings().closeTabUnasked(app->workspace().tabs().indexOfEditorView(editor));
        settle();
        return out;
    }

    std::unique_ptr<MainMenu> menu;
    QByteArray bytes;
};

} // namespace

TEST_F(AppLoadingKeys, KeysTypedWhileAFileLoadsActAsTheSameKeysTypedAfterTheLoad) {
    const struct {
        const char* name;
        EditorInputMode mode;
        Keys keys;
    } rows[] = {
        {"letters go in at the caret", EditorInputMode::normal, typing("Qz")},
        {"Control+End, then a letter at the end", EditorInputMode::normal,
         chord(Qt::Key_End, Qt::ControlModifier) + typing("Q")},
        {"Control+Home after Control+End", EditorInputMode::normal,
         chord(Qt::Key_End, Qt::ControlModifier) + chord(Qt::Key_Home, Qt::ControlModifier) + typing("Q")},
        {"Shift and the arrows select, a letter takes the selection's place", EditorInputMode::normal,
         chord(Qt::Key_Right, Qt::ShiftModifier, 3) + typing("Z")},
        {"a selection stays as the keys left it", EditorInputMode::normal,
         chord(Qt::Key_End, Qt::ControlModifier) + chord(Qt::Key_Left, Qt::ShiftModifier, 2) +
             chord(Qt::Key_Up, Qt::ShiftModifier)},
        {"undo takes back what the keys before it typed", EditorInputMode::normal,
         typing("abc") + chord(Qt::Key_Z, kCtrlShift) + typing("d")},
        {"save writes what the keys before it typed", EditorInputMode::normal,
         chord(Qt::Key_End, Qt::ControlModifier) + typing("tail") + chord(Qt::Key_S, kCtrlShift) +
             typing("x")},
        {"find opens its bar, and the letters after it search", EditorInputMode::normal,
         chord(Qt::Key_F, kCtrlShift) + typing("line 0001")},
        {"vim's keys mean what they mean in the mode", EditorInputMode::vim, typing("jjohi")},
        {"close takes the tab", EditorInputMode::normal, chord(Qt::Key_W, kCtrlShift)},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ++n;
        const Outcome typed = run(file(QStringLiteral("typed-%1.log").arg(n)), row.mode, row.keys, false);
        const Outcome held = run(file(QStringLiteral("held-%1.log").arg(n)), row.mode, row.keys, true);
        EXPECT_EQ(held.tabs, typed.tabs);
        EXPECT_EQ(held.editor, typed.editor);
        EXPECT_EQ(held.text.size(), typed.text.size());
        EXPECT_TRUE(held.text == typed.text) << "held: " << held.text.left(60).toStdString()
                                             << "\ntyped: " << typed.text.left(60).toStdString();
        EXPECT_EQ(held.caret, typed.caret);
        EXPECT_EQ(held.anchor, typed.anchor);
        EXPECT_EQ(held.dirty, typed.dirty);
        EXPECT_EQ(held.vimInsert, typed.vimInsert);
        EXPECT_EQ(held.findQuery, typed.findQuery);
        EXPECT_TRUE(held.onDisk == typed.onDisk) << "held: " << held.onDisk.right(30).toStdString()
                                                 << "\ntyped: " << typed.onDisk.right(30).toStdString();
    }
}
