// The keys of vim's normal sub-mode and of nano mode in the running program, against vim and nano
// themselves. Every key of the modes' tables, every Control letter and Alt with every letter and
// digit is pressed on the same small file, the caret inside its second line, and a "#" typed after
// it shows where the caret went and what was selected: a command of the mode leaves the file as the
// real editor (vim -u NONE -N, nano --ignorercfile, on a pseudo-terminal) leaves it, a line key as
// the line key means, and any other key leaves the file as it was.
#include "AppEditorKeysFixture.h"
#include "app/tabs/EditorKeyRouting.h"
#include "editor/LineKeys.h"
#include "editor/NanoMode.h"
#include "editor/VimMode.h"
#include "support/TerminalProgram.h"
#include "support/Waits.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QStandardPaths>
#include <map>
#include <optional>

using namespace apptest;

namespace {

const QByteArray kFile = "counter = 41\nkeep this line\nand this one\n";
// The file after a key that changes nothing: the "#" where the caret stood, before "this".
const QByteArray kUnchanged = "counter = 41\nkeep #this line\nand this one\n";

// What the line key means on the file, with the "#" typed after it.
QByteArray lineKeyFile(linekeys::Action action) {
    switch (action) {
    case linekeys::Action::lineStart:
        return "counter = 41\n#keep this line\nand this one\n";
    case linekeys::Action::lineEnd:
        return "counter = 41\nkeep this line#\nand this one\n";
    case linekeys::Action::forward:
        return "counter = 41\nkeep t#his line\nand this one\n";
    case linekeys::Action::backward:
        return "counter = 41\nkeep# this line\nand this one\n";
    case linekeys::Action::down:
        return "counter = 41\nkeep this line\nand t#his one\n";
    case linekeys::Action::up:
        return "count#er = 41\nkeep this line\nand this one\n";
    case linekeys::Action::deleteForward:
        return "counter = 41\nkeep #his line\nand this one\n";
    case linekeys::Action::deleteToLineEnd:
        return "counter = 41\nkeep #\nand this one\n";
    }
    return {};
}

// A key as X11 reports it to the program and as a terminal sends it to vim or nano.
struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};
using Keys = std::vector<Press>;

Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Qt names a letter's key by its capital, other characters by themselves.
Press typed(QChar c) {
    return {Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)};
}
Keys typed(QLatin1String text) {
    Keys keys;
    for (const char c : text) keys.push_back(typed(QChar::fromLatin1(c)));
    return keys;
}
Press named(Qt::Key key) {
    if (key == Qt::Key_Escape) return {key, Qt::NoModifier, QStringLiteral("\x1b")};
    if (key == Qt::Key_Return) return {key, Qt::NoModifier, QStringLiteral("\r")};
    return {key, Qt::NoModifier, QString()};
}
// Control with a letter types its control character.
Press control(Qt::Key letter) {
    return {letter, Qt::ControlModifier, QString(QChar(letter - Qt::Key_A + 1))};
}
// Alt with a character types the character; a terminal sends Escape before it.
Press alt(QChar c) {
    Press press = typed(c);
    press.modifiers = Qt::AltModifier;
    return press;
}

QByteArray terminalBytes(const Keys& keys) {
    QByteArray bytes;
    for (const Press& p : keys) {
        if (p.modifiers & Qt::ControlModifier)
            bytes += char(p.key - Qt::Key_A + 1);
        else if (p.modifiers & Qt::AltModifier)
            bytes += "\x1b" + p.text.toUtf8();
        else if (p.key == Qt::Key_Up)
            bytes += "\x1b[A";
        else if (p.key == Qt::Key_Down)
            bytes += "\x1b[B";
        else if (p.key == Qt::Key_Right)
            bytes += "\x1b[C";
        else if (p.key == Qt::Key_Left)
            bytes += "\x1b[D";
        else
            bytes += p.text.toUtf8();
    }
    return bytes;
}

std::string describe(const Keys& keys) {
    QString out;
    for (const Press& p : keys) {
        if (p.modifiers & Qt::ControlModifier)
            out += QStringLiteral("^") + QChar(p.key);
        else if (p.modifiers & Qt::AltModifier)
            out += QStringLiteral("M-") + p.text;
        else if (p.text.isEmpty() || !p.text.front().isPrint())
            out += QStringLiteral("<") + QKeySequence(p.key).toString() + QStringLiteral(">");
        else
            out += p.text;
    }
    return out.toStdString();
}

// One row of the table: the keys, and what the file must be after them and the "#".
struct Case {
    Keys keys;
    bool asTheEditor = false;             // as the real editor leaves it
    std::optional<QByteArray> expected{}; // as the line key means, or unchanged
};

// Every Control letter and Alt with every letter and digit: a line key, or nothing. `own` is
// the mode's own Control keys, which are compared with the editor instead.
std::vector<Case> chordCases(const std::vector<Qt::Key>& own) {
    std::vector<Case> cases;
    for (int letter = Qt::Key_A; letter <= Qt::Key_Z; ++letter) {
        const Qt::Key key = Qt::Key(letter);
        if (std::find(own.begin(), own.end(), key) != own.end()) continue;
        const Press press = control(key);
        const std::optional<linekeys::Action> action =
            linekeys::actionFor({press.text, press.key, press.modifiers});
        cases.push_back({{press}, false, action ? lineKeyFile(*action) : kUnchanged});
    }
    for (const char c : QLatin1String("abcdefghijklmnopqrstuvwxyz0123456789"))
        cases.push_back({{alt(QChar::fromLatin1(c))}, false, kUnchanged});
    return cases;
}

class EditorKeyReference : public AppEditorKeys {
protected:
    // The keys pressed at the window, each as the desktop delivers it (through the shortcut map).
    void press(const Keys& keys) {
        QWindow* window = app->window()->windowHandle();
        for (const Press& p : keys) QTest::sendKeyEvent(QTest::Click, window, p.key, p.text, p.modifiers);
        testsupport::drainEvents();
    }

    // The keys on the file in a tab of the mode, after `prefix`, then the "#" and a save as the
    // mode makes them (in vim's normal sub-mode the "#" comes with `marker`, i or a). The file as it is on
    // disk after them; `tail` is what was typed after the keys (nothing when they closed the tab).
    QByteArray runOurs(EditorInputMode mode, const Keys& prefix, const Keys& keys, const char* marker,
                       int index, Keys& tail) {
        const QString name = QStringLiteral("case%1.txt").arg(index);
        const QPointer<EditorView> editor = open(name, kFile, mode);
        const int tabs = app->workspace().tabs().count();
        press(prefix + keys);
        tail.clear();
        if (editor && app->workspace().tabs().count() == tabs) {
            if (mode == EditorInputMode::nano)
                tail = Keys{typed(u'#')} + Keys{control(Qt::Key_S)};
            else
                tail = typed(QLatin1String(editor->modes().isVimInsertMode() ? "#" : marker)) +
                       Keys{named(Qt::Key_Escape)} + typed(QLatin1String(":w")) + Keys{named(Qt::Key_Return)};
            press(tail);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !editor || !editor->hasUnsavedText(); },
                                        testsupport::kPatienceMs))
                << "not saved";
        }
        EXPECT_EQ(sheets(), 0);
        const QByteArray file = read(path(name));
        if (editor && app->workspace().tabs().count() == tabs) {
            const auto& all = app->workspace().tabs().tabs();
            for (int i = 0; i < int(all.size()); ++i)
                if (all[i].editorView == editor) app->workspace().endings().closeTab(i);
            testsupport::drainEvents();
        }
        EXPECT_EQ(sheets(), 0);
        return file;
    }

    // The same keys typed into the real editor on a copy of the file, and the file it leaves.
    QByteArray runEditor(EditorInputMode mode, const Keys& keys) {
        const QString file = path(QStringLiteral("editor.txt"));
        QFile::remove(file);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(kFile);
        out.close();
        terminalprogram::Run run;
        run.term = "xterm";
        if (mode == EditorInputMode::nano) {
            // nano ends a file it writes with a line break; the editor writes what the text
            // holds. The keys are compared, not that.
            run.argv = QStringList{QStringLiteral("nano"), QStringLiteral("--ignorercfile"),
                                   QStringLiteral("--nonewlines"), file};
            run.ready = "Help";
            run.input = terminalBytes(keys) + "\x18"; // ^X: written already, it leaves
        } else {
            run.argv = QStringList{vim_, "-u", "NONE", "-N", "-n", "-i", "NONE", file};
            run.input = terminalBytes(keys) + "\x1b:q\r"; // written already, it leaves
        }
        EXPECT_TRUE(terminalprogram::run(run)) << "the editor did not end";
        return read(file);
    }

    // Runs every case: in the program, and in the real editor where the case says so.
    void runTable(EditorInputMode mode, const Keys& prefix, const std::vector<Case>& cases) {
        const quint64 shellBytes = shell->process().counters().writeBytes;
        int index = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(describe(c.keys));
            Keys tail;
            // In vim, i shows a selection (the "#" replaces it), so that a key that selected is
            // seen; a shows the place of the caret as vim's own block cursor has it, so that the
            // file is vim's: after $ the caret stands after the line's last character, on which
            // vim's cursor stands, and only what i types would land one character apart.
            const QByteArray ours = runOurs(mode, prefix, c.keys, c.asTheEditor ? "a#" : "i#", index++, tail);
            if (c.expected) {
                EXPECT_EQ(ours, *c.expected);
            }
            if (c.asTheEditor) {
                EXPECT_EQ(ours, runEditor(mode, prefix + c.keys + tail));
            }
            EXPECT_EQ(app->workspace().tabs().count(), 1);
        }
        EXPECT_EQ(shell->process().counters().writeBytes, shellBytes) << "a key reached the shell";
    }

    void SetUp() override {
        AppEditorKeys::SetUp();
        vim_ = QStandardPaths::findExecutable(QStringLiteral("vim.tiny"));
        ASSERT_FALSE(vim_.isEmpty()) << "vim.tiny is missing (scripts/install-deps installs it)";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("nano")).isEmpty())
            << "nano is missing (scripts/install-deps installs it)";
        // A paste of the clipboard where nano's or vim's buffer was meant would show.
        QApplication::clipboard()->setText(QStringLiteral("clipboard"));
    }

    QString vim_;
};

} // namespace

TEST_F(EditorKeyReference, VimsNormalSubModeIsVimsCommandsTheLineKeysOrNothing) {
    std::vector<Case> cases;
    // Each command of the normal sub-mode; each two-key command, with a p that puts what it took;
    // each command of the command line, after a dd that leaves something to write or to lose.
    for (const VimMode::NormalKey& k : VimMode::normalKeys())
        cases.push_back({{k.text ? typed(QChar::fromLatin1(k.text[0])) : named(k.key)}, true});
    for (const VimMode::TwoKeyOp& op : VimMode::twoKeyOps())
        cases.push_back({Keys{typed(op.letter), typed(op.letter), typed(u'p')}, true});
    for (const VimMode::LineCommand& command : VimMode::lineCommands())
        cases.push_back(
            {typed(QLatin1String("dd:")) + typed(QLatin1String(command.name)) + Keys{named(Qt::Key_Return)},
             true});
    // vim counts nothing: a digit (but 0, the start of the line) does nothing.
    for (const char digit : QLatin1String("123456789"))
        cases.push_back({{typed(QChar::fromLatin1(digit))}, false, kUnchanged});
    for (const Case& c : chordCases({})) cases.push_back(c);
    runTable(EditorInputMode::vim, typed(QLatin1String("jlllll")), cases);
}

TEST_F(EditorKeyReference, NanoModeIsNanosKeysTheLineKeysNanoSharesOrNothing) {
    std::vector<Case> cases;
    std::vector<Qt::Key> own;
    // nano's own keys, alone and two in a row (cuts gather, a paste puts them back).
    for (const NanoMode::Key& k : NanoMode::keys()) {
        own.push_back(k.key);
        cases.push_back({{control(k.key)}, true});
        for (const NanoMode::Key& then : NanoMode::keys())
            cases.push_back({{control(k.key), control(then.key)}, true});
    }
    // The window's (save, close), as nano does them.
    for (const editorkeys::WindowKey& k : editorkeys::nanoWindowKeys()) {
        own.push_back(k.key);
        cases.push_back({{control(k.key)}, true});
    }
    // The line keys nano shares mean in nano what they mean in the text.
    for (Case& c : chordCases(own)) {
        c.asTheEditor = c.keys.front().modifiers == Qt::ControlModifier && *c.expected != kUnchanged;
        cases.push_back(c);
    }
    runTable(EditorInputMode::nano, Keys{named(Qt::Key_Down)} + Keys(5, named(Qt::Key_Right)), cases);
}

// Alt with a letter, a digit or a sign types nothing, in every mode of the editor; AltGr and the
// text an input method composes (a dead key, a compose sequence) still type.
TEST_F(EditorKeyReference, AltTypesNothingInAnyModeWhileAltGrAndComposedTextType) {
    Keys altKeys;
    for (const char c : QLatin1String("abcdefghijklmnopqrstuvwxyz0123456789\\/[]-=.,;'`"))
        altKeys.push_back(alt(QChar::fromLatin1(c)));
    for (const char c : QLatin1String("AUEZ")) {
        altKeys.push_back(alt(QChar::fromLatin1(c)));
        altKeys.back().modifiers |= Qt::ShiftModifier;
    }
    // AltGr+Q on a German keyboard: X11 reports the third level as the group switch, not as Alt.
    const Press altGr{Qt::Key_At, Qt::GroupSwitchModifier, QStringLiteral("@")};
    const struct {
        const char* name;
        EditorInputMode mode;
        Keys before; // into the mode's typing state
        bool typing; // AltGr and composed text reach the text
    } modes[] = {
        {"normal", EditorInputMode::normal, {}, true},
        {"nano", EditorInputMode::nano, {}, true},
        {"vim insert", EditorInputMode::vim, typed(QLatin1String("i")), true},
        {"vim normal", EditorInputMode::vim, {}, false},
    };
    int index = 0;
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        EditorView* editor = open(QStringLiteral("alt%1.txt").arg(index++), kFile, m.mode);
        press(m.before + altKeys);
        EXPECT_EQ(editor->text(), QString::fromLatin1(kFile));
        EXPECT_FALSE(editor->isDirty());
        press({altGr});
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("é"));
        QApplication::sendEvent(editor->textView(), &composed);
        EXPECT_EQ(editor->text(),
                  m.typing ? QStringLiteral("@é") + QString::fromLatin1(kFile) : QString::fromLatin1(kFile));
        editor->textView()->document()->setModified(false);
        app->workspace().endings().closeTab(app->workspace().tabs().count() - 1);
        settle();
        EXPECT_EQ(sheets(), 0);
    }
}
