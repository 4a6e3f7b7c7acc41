// The nano and vim input modes: vim's keys as a table of key strings and what they leave, nano's
// cut, and the editor view that shows the modes and carries out what they ask for.
#include "EditorTestSupport.h"
#include "ModeTestDocument.h"
#include "editor/LineGutterView.h"
#include "editor/LineKeys.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "theme/UiColors.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

using namespace editortest;

namespace {

// Runs `keys` through vim as the window routes them: in the insert sub-mode only Escape reaches
// the mode, every other key is typed.
void run(VimMode& vim, ModeTestDocument& document, const QString& keys) {
    for (const ModeKey& key : modeKeys(keys)) {
        if (vim.subMode() == VimSubMode::insert && key.key != Qt::Key_Escape)
            document.type(key.text);
        else
            document.apply(vim.handleKey(key, document));
    }
}

// Presses `keys` on the view as the window routes them.
void press(EditorView& view, const QString& keys) {
    for (const ModeKey& key : modeKeys(keys)) {
        if (view.modes().inputMode() == EditorInputMode::vim && view.modes().isVimInsertMode() &&
            key.key != Qt::Key_Escape) {
            QTest::keyClicks(view.textView(), key.text);
            continue;
        }
        const QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers, key.text);
        view.modes().handleModeKey(&event);
    }
}

} // namespace

TEST(VimMode, KeysAndWhatTheyLeave) {
    const struct {
        const char* text;
        int caret;
        const char* keys;
        const char* expected;
        int expectedCaret;
        VimSubMode mode;
        const char* commands = "";
    } cases[] = {
        {"a\nb\nc", 2, "dd", "a\nc", 2, VimSubMode::normal},
        // dd of the last line puts the caret on the line above, never past the final line break.
        {"a\nb", 2, "dd", "a\n", 0, VimSubMode::normal},
        {"a\nb\n", 2, "dd", "a\n", 0, VimSubMode::normal},
        {"", 0, "dd", "", 0, VimSubMode::normal},
        {"a\nb\n", 0, "yyp", "a\na\nb\n", 2, VimSubMode::normal},
        // dd yanks what it deletes: ddp moves a line down, and p after dd brings the deleted line.
        {"a\nb\nc\n", 0, "ddp", "b\na\nc\n", 2, VimSubMode::normal},
        {"a\nb\nc\n", 0, "yyjddp", "a\nc\nb\n", 4, VimSubMode::normal},
        {"a\nb", 0, "p", "a\nb", 0, VimSubMode::normal},
        // On a last line without a line break the pasted line goes below it, caret at its start.
        {"a\nb", 2, "yyp", "a\nb\nb", 4, VimSubMode::normal},
        // The empty place after the final line break is not a line: the last line is put back
        // where it was, j and <down> stay on the last line, and a caret left there (a click) acts
        // on the last line.
        {"abc\ndef\n", 0, "jddp", "abc\ndef\n", 4, VimSubMode::normal},
        {"abc\ndef\n", 0, "yyjjp", "abc\ndef\nabc\n", 8, VimSubMode::normal},
        {"abc\ndef\n", 4, "<down>l", "abc\ndef\n", 5, VimSubMode::normal},
        {"abc\ndef\n", 7, "l", "abc\ndef\n", 7, VimSubMode::normal},
        {"abc\ndef\n", 8, "dd", "abc\n", 0, VimSubMode::normal},
        {"abc\n", 0, "ddp", "\nabc\n", 1, VimSubMode::normal},
        // o opens an empty line below and types there, also on the last line.
        {"a\nb", 0, "ox", "a\nx\nb", 3, VimSubMode::insert},
        {"a", 0, "ox", "a\nx", 3, VimSubMode::insert},
        {"ab\ncd", 0, "$", "ab\ncd", 2, VimSubMode::normal},
        {"ab\ncd", 3, "$", "ab\ncd", 5, VimSubMode::normal},
        {"a\n", 2, "$", "a\n", 1, VimSubMode::normal},
        {"ab\ncd", 4, "0", "ab\ncd", 3, VimSubMode::normal},
        {"ab", 0, "h", "ab", 0, VimSubMode::normal},
        {"ab", 2, "l", "ab", 2, VimSubMode::normal},
        {"ab", 0, "l<right>", "ab", 2, VimSubMode::normal},
        {"ab\ncd", 1, "jk", "ab\ncd", 1, VimSubMode::normal},
        {"ab", 0, "ax", "axb", 2, VimSubMode::insert},
        // $a appends at the end of the line, not at the start of the next one.
        {"ab\ncd", 0, "$ax", "abx\ncd", 3, VimSubMode::insert},
        {"ab\ncd", 3, "$ax", "ab\ncdx", 6, VimSubMode::insert},
        {"\nb", 0, "ax", "x\nb", 1, VimSubMode::insert},
        {"ab", 1, "ix<esc>", "axb", 2, VimSubMode::normal},
        // "d" then "x" cancels the pending d and types nothing.
        {"ab", 0, "dxd", "ab", 0, VimSubMode::normal},
        {"ab", 0, "q", "ab", 0, VimSubMode::normal},
        // The command line: Return runs what was typed, Escape and Backspace on an empty line
        // leave it, and nothing typed on it reaches the text.
        {"ab", 0, ":w<cr>", "ab", 0, VimSubMode::normal, "save"},
        {"ab", 0, ":wq<cr>", "ab", 0, VimSubMode::normal, "save+close"},
        {"ab", 0, ":  :wq <cr>", "ab", 0, VimSubMode::normal, "save+close"},
        {"ab", 0, ":x<cr>", "ab", 0, VimSubMode::normal, "close"},
        {"a\nb", 0, "dd:x<cr>", "b", 0, VimSubMode::normal, "save+close"},
        {"ab", 0, ":q<cr>", "ab", 0, VimSubMode::normal, "close"},
        {"a\nb", 0, "dd:q<cr>", "b", 0, VimSubMode::normal},
        {"a\nb", 0, "dd:q!<cr>", "b", 0, VimSubMode::normal, "close!"},
        {"ab", 0, ":q!<esc>dd", "", 0, VimSubMode::normal},
        {"ab", 0, ":wq<bs><bs><bs><bs>dd", "", 0, VimSubMode::normal},
        {"ab", 0, ":ddix<cr>", "ab", 0, VimSubMode::normal},
        {"ab", 0, ":wq!<cr>:e<cr>:<cr>", "ab", 0, VimSubMode::normal},
        {"ab", 0, ":z<cr>dd", "", 0, VimSubMode::normal},
    };
    for (const auto& c : cases) {
        VimMode vim;
        ModeTestDocument document(QString::fromUtf8(c.text), c.caret);
        run(vim, document, QString::fromUtf8(c.keys));
        const std::string label = std::string(c.text) + " / " + c.keys;
        EXPECT_EQ(document.text(), QString::fromUtf8(c.expected)) << label;
        EXPECT_EQ(document.caret(), c.expectedCaret) << label;
        EXPECT_EQ(vim.subMode(), c.mode) << label;
        EXPECT_EQ(document.commands.join(u' '), QString::fromUtf8(c.commands)) << label;
    }
}

// nano's keys as the window routes them: ^K and ^U reach the mode, every other key is typed and
// ends a run of cuts.
TEST(NanoMode, CutsInARowGatherAndPasteWhole) {
    const struct {
        const char* text;
        int caret;
        const char* keys;
        const char* expected;
        int expectedCaret;
        const char* buffer;
    } cases[] = {
        {"a\nb\nc\n", 0, "^K^K^U", "a\nb\nc\n", 4, "a\nb\n"},
        {"a\nb\nc\n", 0, "^K^K^K^U^U", "a\nb\nc\na\nb\nc\n", 12, "a\nb\nc\n"},
        // Typing between cuts starts a new buffer; so does a paste.
        {"a\nb\nc\n", 0, "^Kx^K^U", "xb\nc\n", 3, "xb\n"},
        {"a\nb\nc\n", 0, "^K^U^K^U", "a\nb\nc\n", 4, "b\n"},
        // The last line without a line break, and pasting in the middle of a line.
        {"a\nb", 0, "^K^K", "", 0, "a\nb"},
        {"ab\ncd\n", 0, "^K<right>^U", "cab\nd\n", 4, "ab\n"},
        {"ab", 1, "^U", "ab", 1, ""},
    };
    for (const auto& c : cases) {
        NanoMode nano;
        ModeTestDocument document(QString::fromUtf8(c.text), c.caret);
        for (const ModeKey& key : modeKeys(QString::fromUtf8(c.keys))) {
            const ModeResult result = nano.handleKey(key, document);
            if (result.consumed) {
                document.apply(result);
                continue;
            }
            nano.breakCutRun();
            if (key.key == Qt::Key_Right) {
                ModeResult right;
                right.motion = ModeResult::Motion::right;
                document.apply(right);
            } else {
                document.type(key.text);
            }
        }
        const std::string label = std::string(c.text) + " / " + c.keys;
        EXPECT_EQ(document.text(), QString::fromUtf8(c.expected)) << label;
        EXPECT_EQ(document.caret(), c.expectedCaret) << label;
        EXPECT_EQ(nano.cutBuffer(), QString::fromUtf8(c.buffer)) << label;
    }
}

// The text's line keys, each on a line in the middle of a text, at the end of a line, at the end
// of the text and over a selection.
TEST(LineKeys, EachKeyAtTheCaretItsLineAndASelection) {
    const struct {
        const char* text;
        int caret;
        int anchor;
        Qt::Key key;
        const char* expected;
        int expectedCaret;
    } cases[] = {
        {"ab\ncde\nf", 4, 4, Qt::Key_A, "ab\ncde\nf", 3},
        {"ab\ncde\nf", 4, 4, Qt::Key_E, "ab\ncde\nf", 6},
        {"ab\ncde\nf", 4, 4, Qt::Key_F, "ab\ncde\nf", 5},
        {"ab\ncde\nf", 4, 4, Qt::Key_B, "ab\ncde\nf", 3},
        {"ab\ncde\nf", 4, 4, Qt::Key_N, "ab\ncde\nf", 8},
        {"ab\ncde\nf", 4, 4, Qt::Key_P, "ab\ncde\nf", 1},
        {"ab\ncde\nf", 4, 4, Qt::Key_D, "ab\nce\nf", 4},
        {"ab\ncde\nf", 4, 4, Qt::Key_K, "ab\nc\nf", 4},
        // At the end of a line ^D and ^K take its line break; at the end of the text nothing.
        {"ab\ncde\nf", 2, 2, Qt::Key_D, "abcde\nf", 2},
        {"ab\ncde\nf", 2, 2, Qt::Key_K, "abcde\nf", 2},
        {"ab\ncde\nf", 8, 8, Qt::Key_D, "ab\ncde\nf", 8},
        {"ab\ncde\nf", 8, 8, Qt::Key_K, "ab\ncde\nf", 8},
        {"ab\ncde\nf", 8, 8, Qt::Key_E, "ab\ncde\nf", 8},
        // A selection goes whole, whichever way it was made.
        {"ab\ncde\nf", 1, 5, Qt::Key_D, "ae\nf", 1},
        {"ab\ncde\nf", 5, 1, Qt::Key_K, "ae\nf", 1},
        // ^D takes a character as it is read: with its combining mark, an emoji with its modifier.
        {"e\u0301x", 0, 0, Qt::Key_D, "x", 0},
        {"\U0001F44D\U0001F3FDx", 0, 0, Qt::Key_D, "x", 0},
    };
    for (const auto& c : cases) {
        ModeTestDocument document(QString::fromUtf8(c.text), c.caret, c.anchor);
        const ModeKey key{QString(QChar(c.key - Qt::Key_A + 1)), c.key, Qt::ControlModifier};
        const std::optional<linekeys::Action> action = linekeys::actionFor(key);
        const std::string label = QString::fromUtf8(c.text).toStdString() + " ^" + char(c.key) + " at " +
                                  std::to_string(c.caret) + "/" + std::to_string(c.anchor);
        ASSERT_TRUE(action) << label;
        document.apply(linekeys::apply(*action, document));
        EXPECT_EQ(document.text(), QString::fromUtf8(c.expected)) << label;
        EXPECT_EQ(document.caret(), c.expectedCaret) << label;
    }
    // Only Control alone: with Shift, Alt or Super the letter is no line key.
    for (const Qt::KeyboardModifiers other : {Qt::ShiftModifier, Qt::AltModifier, Qt::MetaModifier})
        EXPECT_FALSE(linekeys::actionFor({QStringLiteral("\x01"), Qt::Key_A, Qt::ControlModifier | other}));
    EXPECT_FALSE(linekeys::actionFor({QStringLiteral("a"), Qt::Key_A, Qt::NoModifier}));
}

TEST(VimMode, PendingHalvesAndTheCommandLine) {
    VimMode vim;
    ModeTestDocument document(QStringLiteral("ab"), 0);
    run(vim, document, "dy");
    EXPECT_TRUE(vim.pendingY());
    EXPECT_FALSE(vim.pendingD());
    run(vim, document, ":wq");
    EXPECT_EQ(vim.commandLine(), QStringLiteral("wq")) << "the command waits for Return";
    // Control keys, and text no command line may show, are not added.
    document.apply(vim.handleKey({QStringLiteral("\x16"), Qt::Key_V, Qt::ControlModifier}, document));
    vim.handleComposedText(QString(QChar(0x202E)));
    vim.handleComposedText(QStringLiteral("\u00e9"));
    EXPECT_EQ(vim.commandLine(), QStringLiteral("wq\u00e9"));
    // Backspace takes a letter with its mark as one, as the line shows it.
    vim.handleComposedText(QStringLiteral("e\u0301"));
    run(vim, document, "<bs>");
    EXPECT_EQ(vim.commandLine(), QStringLiteral("wq\u00e9"));
    // A vowel sign of Devanagari goes alone, as its writers take it back.
    vim.handleComposedText(QStringLiteral("\u0915\u093F"));
    run(vim, document, "<bs>");
    EXPECT_EQ(vim.commandLine(), QStringLiteral("wq\u00e9\u0915"));
    run(vim, document, "<bs>");
    run(vim, document, "<bs><bs><bs><bs>");
    EXPECT_FALSE(vim.commandLineOpen());
    // A long line is cut at its bound.
    run(vim, document, ":" + QString(VimMode::kMaxCommandLine + 5, u'w'));
    EXPECT_EQ(vim.commandLine()->size(), VimMode::kMaxCommandLine);
    run(vim, document, "<esc>");
    EXPECT_TRUE(document.commands.isEmpty());

    // What a command has to say stands until the next key.
    document.modified = true;
    run(vim, document, ":q<cr>");
    EXPECT_EQ(vim.message(), qs(Loc::vimNoWriteSinceChange()));
    run(vim, document, "h");
    EXPECT_EQ(vim.message(), QString());
    run(vim, document, ":e x<cr>");
    EXPECT_EQ(vim.message(), QStringLiteral("E492: Not an editor command: e x"));
    // A line feed key (what some tools type for a new line) and ^J run the line as Return does.
    run(vim, document, ":q");
    document.apply(vim.handleKey({QStringLiteral("\n"), 0}, document));
    EXPECT_EQ(vim.message(), qs(Loc::vimNoWriteSinceChange()));
    run(vim, document, ":q");
    document.apply(vim.handleKey({QStringLiteral("\n"), Qt::Key_J, Qt::ControlModifier}, document));
    EXPECT_FALSE(vim.commandLineOpen());

    // Every key of the normal sub-mode is taken, also one that means nothing.
    EXPECT_TRUE(vim.handleKey({QStringLiteral("Q"), Qt::Key_Q}, document).consumed);
    run(vim, document, ":w");
    vim.setSubMode(VimSubMode::insert);
    EXPECT_FALSE(vim.handleKey({QStringLiteral("Q"), Qt::Key_Q}, document).consumed);
    vim.setSubMode(VimSubMode::normal);
    EXPECT_FALSE(vim.commandLineOpen()) << "leaving the normal sub-mode drops the command line";
}

TEST(EditorModes, TheViewCarriesOutWhatTheModesAsk) {
    EditorView view;
    editortest::setText(view, QStringLiteral("one\ntwo\n"));
    view.modes().setInputMode(EditorInputMode::vim);

    // Without an owner to save or close, the commands do nothing.
    press(view, ":w<cr>");
    QStringList asked;
    bool writes = true;
    std::function<void(bool)> answerLater;
    view.modes().onSaveRequested = [&](std::function<void(bool)> done) {
        asked << "save";
        if (answerLater) {
            answerLater = std::move(done);
            return;
        }
        if (writes) view.textView()->document()->setModified(false);
        done(writes);
    };
    view.modes().onCloseRequested = [&](bool discard) { asked << (discard ? "close!" : "close"); };
    press(view, ":w<cr>:q<cr>:x<cr>:q!<cr>");
    EXPECT_EQ(asked, (QStringList{"save", "close", "close", "close!"}));

    // :wq and :x close only once the file is written, also when the save answers later, and not
    // when the text changed again meanwhile.
    for (const char* keys : {":wq<cr>", "dd:x<cr>"}) {
        SCOPED_TRACE(keys);
        const auto round = [&](bool saves, const std::function<void()>& meanwhile) {
            editortest::setText(view, QStringLiteral("one\ntwo\n"));
            asked.clear();
            writes = saves;
            if (meanwhile) answerLater = [](bool) {};
            press(view, keys);
            if (!meanwhile) return;
            EXPECT_EQ(asked, QStringList{"save"});
            view.textView()->document()->setModified(false);
            meanwhile();
            std::exchange(answerLater, nullptr)(true);
        };
        round(false, nullptr);
        EXPECT_EQ(asked, QStringList{"save"}) << "a failed or cancelled save keeps the tab";
        round(true, [] {});
        EXPECT_EQ(asked, (QStringList{"save", "close"}));
        round(true, [&] { press(view, "o<esc>"); });
        EXPECT_EQ(asked, QStringList{"save"});
        EXPECT_EQ(view.modes().bar()->findChild<QLabel*>()->text(), qs(Loc::vimNoWriteSinceChange()));
    }
    editortest::setText(view, QStringLiteral("one\ntwo\n"));

    // The modes' edits are edits like typed ones: they mark the text modified and undo.
    press(view, "dd");
    EXPECT_EQ(view.text(), "two\n");
    EXPECT_TRUE(view.isDirty());
    view.textView()->undo();
    EXPECT_EQ(view.text(), "one\ntwo\n");

    // nano's ^K puts the line with its break on the clipboard; ^K in a row gathers the lines, and
    // ^U pastes them whole from nano's own buffer, whatever the clipboard holds by then.
    editortest::setText(view, QStringLiteral("one\ntwo\nthree\n"));
    view.modes().setInputMode(EditorInputMode::nano);
    setCaret(view, 4);
    press(view, "^K");
    EXPECT_EQ(view.text(), "one\nthree\n");
    EXPECT_EQ(QApplication::clipboard()->text(), "two\n");
    press(view, "^K");
    EXPECT_EQ(QApplication::clipboard()->text(), "two\nthree\n");
    QApplication::clipboard()->setText(QStringLiteral("elsewhere"));
    setCaret(view, 0);
    press(view, "^U");
    EXPECT_EQ(view.text(), "two\nthree\none\n");
    // A key typed into the text between two cuts starts a new buffer.
    press(view, "^K");
    QTest::keyClick(view.textView(), Qt::Key_Up);
    press(view, "^K");
    EXPECT_EQ(view.modes().nano().cutBuffer(), "three\n");
    // So does a character an input method composed (a dead key, a compose sequence), which comes
    // as no key press.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("é"));
    QApplication::sendEvent(view.textView(), &composed);
    press(view, "^K");
    EXPECT_EQ(view.text(), "two\n");
    EXPECT_EQ(view.modes().nano().cutBuffer(), "é");
}

// A paste while vim's command line is open (Control+Shift+V, a menu) goes onto the line, never into
// the text: as one line, of printable characters, as far as the line has room. Once the line is
// closed a paste goes into the text again.
TEST(EditorModes, APasteOnVimsCommandLineGoesOntoTheLine) {
    EditorView view;
    view.setContent(QStringLiteral("one\n"));
    view.modes().setInputMode(EditorInputMode::vim);
    std::vector<clipboard::Missing> said;
    view.textView()->onNothingPasted = [&](const clipboard::Read& read) { said.push_back(read.missing); };
    press(view, ":");
    QApplication::clipboard()->setText(QStringLiteral("w\nq\x1bx\tz\u202e"));
    view.textView()->paste();
    EXPECT_EQ(view.modes().vim().commandLine(), QStringLiteral("w qxz"));
    EXPECT_EQ(view.text(), "one\n");
    EXPECT_EQ(view.modes().bar()->findChild<QLabel*>()->text(), QStringLiteral(":w qxz"));

    QApplication::clipboard()->setText(QString(VimMode::kMaxCommandLine, u'w'));
    view.textView()->paste();
    EXPECT_EQ(view.modes().vim().commandLine()->size(), VimMode::kMaxCommandLine);

    // Nothing to paste: the line stays as it was, and the user is told.
    QApplication::clipboard()->setMimeData(new QMimeData);
    view.textView()->paste();
    EXPECT_EQ(view.modes().vim().commandLine()->size(), VimMode::kMaxCommandLine);
    EXPECT_EQ(said, std::vector<clipboard::Missing>{clipboard::Missing::nothing});

    press(view, "<esc>");
    QApplication::clipboard()->setText(QStringLiteral("two\n"));
    view.textView()->paste();
    EXPECT_EQ(view.text(), "two\none\n");
}

TEST(EditorModes, TheModeBarNamesTheModeAndTakesItsRoom) {
    EditorView view;
    view.resize(600, 400);
    view.show();
    EXPECT_TRUE(view.modes().bar()->isHidden());
    EXPECT_EQ(view.textView()->geometry(), QRect(44, 0, 556, 400));

    view.modes().setInputMode(EditorInputMode::nano);
    EXPECT_FALSE(view.modes().bar()->isHidden());
    EXPECT_EQ(view.modes().bar()->findChild<QLabel*>()->text(), qs(Loc::nanoModeBar()));
    EXPECT_EQ(view.textView()->geometry(), QRect(44, 26, 556, 374));
    EXPECT_EQ(view.lineGutter()->geometry(), QRect(0, 26, 44, 374));

    view.modes().setInputMode(EditorInputMode::vim);
    EXPECT_EQ(view.modes().bar()->findChild<QLabel*>()->text(), QStringLiteral("── NORMAL ──"));
    press(view, "i");
    EXPECT_EQ(view.modes().bar()->findChild<QLabel*>()->text(), QStringLiteral("── INSERT ──"));
    EXPECT_EQ(view.modes().bar()->findChild<QLabel*>()->palette().color(QPalette::WindowText),
              theme::color(UiRole::green));

    // Leaving vim keeps its sub-mode; coming back starts in normal.
    view.modes().setInputMode(EditorInputMode::normal);
    EXPECT_TRUE(view.modes().bar()->isHidden());
    EXPECT_EQ(view.modes().vimMode(), VimSubMode::insert);
    view.modes().setInputMode(EditorInputMode::vim);
    EXPECT_EQ(view.modes().vimMode(), VimSubMode::normal);
}
