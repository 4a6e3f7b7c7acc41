// History suggestions: reading the zsh and bash history files, the prefix index, and the keys that
// show, accept and cycle suggestions in a real pane.
#include "ViewTestSupport.h"
#include "support/Waits.h"
#include "terminalview/HistoryIndex.h"
#include "terminalview/SharedHistory.h"
#include "terminalview/ShellHistory.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

namespace {

// Creates or truncates the file. An ASSERT in a void helper ends only this helper on failure, not
// the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// sendEvent delivers the press synchronously, so the view has handled it, and written any bytes,
// when this returns. The text argument is what the key types; it stays empty for keys such as
// arrows.
void key(TerminalView& view, int k, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(&view, &event);
}

void type(TerminalView& view, const QString& text) {
    for (const QChar c : text) {
        // Letters map onto Qt::Key_A..Key_Z by their lowercase offset, so 'g' gives Key_A + 6. Any
        // other character uses its own code point, which for ASCII space and punctuation is the Qt
        // key of the same value.
        const int k = c.isLetter() ? Qt::Key_A + (c.toLower().unicode() - 'a') : c.unicode();
        key(view, k, QString(c));
    }
}

} // namespace

TEST(ShellHistoryTest, ZshAndBashLinesAreReadInTheirFormats) {
    const QByteArray zsh = ": 1700000000:0;ls -la\n"
                           "   make   \n"
                           "\tcontinued part of a multi-line command\n"
                           ": 1700000001:3;  git status  \n"
                           ": no semicolon here\n"
                           "\n"
                           ": 1700000002:0;\n";
    // Timestamp headers are stripped and plain lines trimmed. The tab-indented line, the blank
    // line and the empty command after the last header are absent. A line starting ": " without a
    // semicolon is kept whole.
    EXPECT_EQ(shellhistory::parseZshHistory(zsh),
              QStringList({"ls -la", "make", "git status", ": no semicolon here"}));
    // The "#" timestamp lines and the whitespace-only line are dropped, and " echo two " is
    // trimmed.
    const QByteArray bash = "#1700000000\necho one\n  \n#1700000001\n echo two \n";
    EXPECT_EQ(shellhistory::parseBashHistory(bash), QStringList({"echo one", "echo two"}));

    // zsh's metafied bytes: "é" (C3 A9) is written as C3 83 89.
    EXPECT_EQ(shellhistory::parseZshHistory(QByteArray(": 1:0;echo caf\xc3\x83\x89\n")),
              QStringList({"echo café"}));
    // A file that is not UTF-8 is read as Latin-1.
    EXPECT_EQ(shellhistory::parseBashHistory(QByteArray("echo caf\xe9\n")), QStringList({"echo café"}));

    // Newest first, each line once: bash's last line is the newest.
    EXPECT_EQ(shellhistory::newestFirstDistinct({"a", "b", "c"}, {"d", "a", "e"}, 100),
              QStringList({"e", "a", "d", "c", "b"}));
    // A limit of 2 keeps only the two newest lines: bash's "d", then zsh's last line "c".
    EXPECT_EQ(shellhistory::newestFirstDistinct({"a", "b", "c"}, {"d"}, 2), QStringList({"d", "c"}));
}

TEST(ShellHistoryTest, AHugeHistoryKeepsItsNewestLinesAndLookupsStayExact) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // 60,000 distinct commands, more than the index keeps; the newest at the end of the file.
    QByteArray zsh;
    // Every line is distinct, so nothing merges, and only the limit cuts the list.
    for (int i = 0; i < 60000; ++i) zsh += ": 1700000000:0;cmd " + QByteArray::number(i) + " --flag\n";
    writeFile(home.filePath(".zsh_history"), zsh);
    const QStringList lines = shellhistory::loadShellHistory(home.path(), HistoryIndex::kMaxEntries);
    ASSERT_EQ(std::size_t(lines.size()), HistoryIndex::kMaxEntries);
    // The file's last line leads and the oldest kept is cmd 10000, so the list holds 50,000 lines,
    // 10000 through 59999.
    EXPECT_EQ(lines.first(), "cmd 59999 --flag");
    EXPECT_EQ(lines.last(), "cmd 10000 --flag");

    const HistoryIndex index(lines);
    EXPECT_EQ(index.bestMatch("cmd "), "cmd 59999 --flag");
    // Of the kept lines starting with "cmd 1", the newest is 19999.
    EXPECT_EQ(index.bestMatch("cmd 1"), "cmd 19999 --flag");
    EXPECT_EQ(index.bestMatch("cmd 12345"), "cmd 12345 --flag");
    EXPECT_EQ(index.bestMatch("cmd 5"), "cmd 59999 --flag");
    // The trailing space keeps lines such as "cmd 99990 --flag" from matching, so only the dropped
    // "cmd 9999 --flag" could.
    EXPECT_FALSE(index.bestMatch("cmd 9999 ").has_value()) << "dropped with the oldest lines";
    // An empty prefix suggests nothing, even though every line starts with it.
    EXPECT_FALSE(index.bestMatch("").has_value());
    EXPECT_EQ(index.matches("cmd 1234"),
              QStringList({"cmd 12349 --flag", "cmd 12348 --flag", "cmd 12347 --flag", "cmd 12346 --flag",
                           "cmd 12345 --flag", "cmd 12344 --flag", "cmd 12343 --flag", "cmd 12342 --flag",
                           "cmd 12341 --flag", "cmd 12340 --flag"}))
        << "cmd 1234 itself is older than the lines kept";
}

TEST(ShellHistoryTest, ALineEqualToThePrefixIsNeverAMatch) {
    const HistoryIndex index(QStringList({"git stash", "git st", "git status", "gitk"}));
    // "git st" itself is passed over, so the best match is the next line that starts with it, "git
    // stash".
    EXPECT_EQ(index.bestMatch("git st"), "git stash");
    EXPECT_EQ(index.matches("git st"), QStringList({"git stash", "git status"}));
    // "git st" counts here because it differs from this prefix. "gitk" starts with "git" too.
    EXPECT_EQ(index.matches("git"), QStringList({"git stash", "git st", "git status"}) << "gitk");
    EXPECT_FALSE(index.bestMatch("git status").has_value());
    EXPECT_FALSE(index.bestMatch("zzz").has_value());
    // A default-built index is empty and matches nothing.
    EXPECT_FALSE(HistoryIndex().bestMatch("a").has_value());
}

TEST_F(ViewTest, SuggestionsFromTheHistoryFilesAreShownAcceptedAndCycled) {
    // The files must exist before the view is made. The view fills its entries later, hence the
    // wait below.
    writeFile(home.filePath(".zsh_history"), ": 1:0;git status\n: 2:0;git stash\n: 3:0;ls -la\n");
    writeFile(home.filePath(".bash_history"), "#1700000000\ngit stage all\n");
    auto view = makeDumpView();
    showFocused(*view);
    InputDump dump(dumpPath);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !view->suggestions().entries().isEmpty(); }, testsupport::kPatienceMs));
    // The bash line comes first as the newest, then zsh's lines from its last to its first.
    EXPECT_EQ(view->suggestions().entries(),
              QStringList({"git stage all", "ls -la", "git stash", "git status"}));

    type(*view, "git st");
    EXPECT_EQ(view->suggestions().typedBuffer(), "git st");
    // Of the three lines starting with "git st", the newest is "git stage all".
    EXPECT_EQ(view->suggestions().best(), "git stage all");
    // The frame shows the rest as ghost text, and Right takes it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->suggestions().shown() == QString("git stage all"); },
                                testsupport::kPatienceMs));
    key(*view, Qt::Key_Right);
    // This is 13 bytes: the 6 typed characters, then the 7 ("age all") that Right sent to complete
    // the line.
    EXPECT_EQ(visible(dump.take(13)), "git stage all");
    EXPECT_EQ(view->suggestions().typedBuffer(), "git stage all");
    // The buffer now equals the whole line, and a line equal to the prefix is never a match.
    EXPECT_FALSE(view->suggestions().best().has_value());
    key(*view, Qt::Key_Right);
    // With nothing to accept, Right goes to the program as the ordinary cursor key, 3 bytes.
    EXPECT_EQ(visible(dump.take(3)), visible("\x1b[C")) << "nothing left to accept";

    // Return clears the line.
    key(*view, Qt::Key_Return, "\r");
    // Return passes through as one byte, CR, and empties the tracked buffer.
    EXPECT_EQ(visible(dump.take(1)), "\\x0D");
    EXPECT_EQ(view->suggestions().typedBuffer(), "");
    // A key typed right after a frame showed a suggestion makes it stale: Tab must not complete
    // "lsx" with the rest of "ls -la".
    type(*view, "ls");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->suggestions().shown() == QString("ls -la"); },
                                testsupport::kPatienceMs));
    type(*view, "x");
    key(*view, Qt::Key_Tab, "\t");
    // These 4 bytes show that Tab went out as a plain tab after "lsx" instead of typing " -la".
    EXPECT_EQ(visible(dump.take(4)), "lsx\\x09");
    for (int i = 0; i < 3; ++i) key(*view, Qt::Key_Backspace, "\x7f");
    // Three DEL bytes take back "lsx", so the buffer is empty again.
    EXPECT_EQ(visible(dump.take(3)), "\\x7F\\x7F\\x7F");
    EXPECT_EQ(view->suggestions().typedBuffer(), "");

    // Up cycles through the lines that start with the typed text, newest first, and stops at the
    // oldest; Down comes back and past the newest clears the line.
    type(*view, "git sta");
    // The 7 typed characters reach the program before cycling starts.
    EXPECT_EQ(visible(dump.take(7)), "git sta");
    key(*view, Qt::Key_Up);
    // Each Up sends Control-U (\x15) to erase the line, then the whole match: 1 + 13 = 14 bytes
    // here.
    EXPECT_EQ(visible(dump.take(14)), "\\x15git stage all");
    key(*view, Qt::Key_Up);
    EXPECT_EQ(visible(dump.take(10)), "\\x15git stash");
    key(*view, Qt::Key_Up);
    EXPECT_EQ(visible(dump.take(11)), "\\x15git status");
    key(*view, Qt::Key_Up);
    // At the oldest of the three matches, Up types "git status" again instead of moving on.
    // cycleIndex 2 is that third match, counted from 0.
    EXPECT_EQ(visible(dump.take(11)), "\\x15git status");
    EXPECT_EQ(view->suggestions().cycleIndex(), 2);
    key(*view, Qt::Key_Down);
    EXPECT_EQ(visible(dump.take(10)), "\\x15git stash");
    key(*view, Qt::Key_Down);
    key(*view, Qt::Key_Down);
    // The first Down returns to index 0 (14 bytes). The second moves past the newest and sends
    // only Control-U, making 15 bytes in all.
    EXPECT_EQ(visible(dump.take(15)), "\\x15git stage all\\x15");
    EXPECT_EQ(view->suggestions().typedBuffer(), "");
    EXPECT_EQ(view->suggestions().cycleIndex(), -1);
    key(*view, Qt::Key_Down);
    key(*view, Qt::Key_Up);
    // That is 6 bytes: both arrow sequences at 3 bytes each.
    EXPECT_EQ(visible(dump.take(6)), visible("\x1b[B\x1b[A")) << "no cycle and an empty line: the keys go on";
    // Nothing else was sent after them.
    EXPECT_EQ(visible(dump.rest(*view)), "");
}

TEST_F(ViewTest, FullScreenProgramsAndMouseReportingGetNoSuggestions) {
    writeFile(home.filePath(".bash_history"), "vim notes.txt\n");
    auto view = makeDumpView();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !view->suggestions().entries().isEmpty(); }, testsupport::kPatienceMs));
    InputDump dump(dumpPath);
    // ESC[?1049h switches to the alternate screen, as full-screen programs do. Typing there starts
    // no buffer.
    feed(*view, "\x1b[?1049h");
    type(*view, "vi");
    EXPECT_EQ(view->suggestions().typedBuffer(), "");
    // Leaving the alternate screen but turning on mouse reporting (?1000h) still keeps the buffer
    // empty.
    feed(*view, "\x1b[?1049l\x1b[?1000h");
    type(*view, "vi");
    EXPECT_EQ(view->suggestions().typedBuffer(), "");
    // With mouse reporting on, Up is passed on to the program as ESC [ A.
    key(*view, Qt::Key_Up);
    feed(*view, "\x1b[?1000l");
    type(*view, "vi");
    // Only with both modes off does typing build a buffer and find the suggestion.
    EXPECT_EQ(view->suggestions().typedBuffer(), "vi");
    EXPECT_EQ(view->suggestions().best(), "vim notes.txt");
    // That is 9 bytes: the two earlier "vi", the 3-byte Up and the last "vi".
    EXPECT_EQ(visible(dump.take(9)), visible("vivi\x1b[Avi"));
}

TEST_F(ViewTest, TheGhostTextIsDrawnAfterTheCursorInTheGhostColour) {
    writeFile(home.filePath(".bash_history"), "echo WWWWWWWW\n");
    auto view = makeDumpView();
    showFocused(*view);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !view->suggestions().entries().isEmpty(); }, testsupport::kPatienceMs));
    // Clears the screen, homes the cursor and prints a two-column prompt, leaving the cursor at
    // column 2.
    feed(*view, "\x1b[2J\x1b[H$ ");
    type(*view, "echo ");
    ASSERT_EQ(view->suggestions().best(), "echo WWWWWWWW");
    // Grabbing renders a frame, and that is what sets shown().
    const QImage withGhost = grabImage(*view);
    EXPECT_EQ(view->suggestions().shown(), "echo WWWWWWWW");
    view->suggestions().clear();
    const QImage without = grabImage(*view);
    EXPECT_FALSE(view->suggestions().shown().has_value());
    // Nothing echoed, so the engine's cursor is still at column 2, where the ghost begins.
    int changed = 0;
    // The ghost is the 8 characters "WWWWWWWW" left after the typed "echo ", so it covers columns
    // 2 through 9.
    const QRect ghostCells = cellRect(*view, 0, 2).united(cellRect(*view, 0, 9));
    for (int y = ghostCells.top(); y <= ghostCells.bottom(); ++y)
        for (int x = ghostCells.left(); x <= ghostCells.right(); ++x)
            if (withGhost.pixel(x, y) != without.pixel(x, y)) ++changed;
    // More than 40 pixels within those cells must differ between the two frames.
    EXPECT_GT(changed, 40);
    // Columns 11 to 20 lie past the ghost and must match pixel for pixel.
    const QRect beyond = cellRect(*view, 0, 11).united(cellRect(*view, 0, 20));
    for (int y = beyond.top(); y <= beyond.bottom(); ++y)
        for (int x = beyond.left(); x <= beyond.right(); ++x)
            ASSERT_EQ(withGhost.pixel(x, y), without.pixel(x, y)) << "the ghost ends with the suggestion";
    type(*view, "echo ");
    // Scrolled back there is no ghost.
    for (int i = 0; i < 40; ++i) feed(*view, "x\r\n");
    // The offset is in pixels; this is the height of ten rows.
    view->scroller().setOffset(view->cellH() * 10);
    grabImage(*view);
    EXPECT_FALSE(view->suggestions().shown().has_value());
}

TEST_F(ViewTest, PanesShareOneHistoryIndexUntilAFileChanges) {
    writeFile(home.filePath(".bash_history"), "make test\nmake all\n");
    SharedHistory& shared = SharedHistory::instance();
    // The instance is process-wide, so loads are counted relative to its value before these panes.
    const int loadsBefore = shared.loadCount();
    auto first = makeDumpView();
    auto second = makeDumpView();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !first->suggestions().entries().isEmpty() && !second->suggestions().entries().isEmpty();
        },
        testsupport::kPatienceMs));
    // This compares addresses, so both panes must refer to the one entries list.
    EXPECT_EQ(&first->suggestions().entries(), &second->suggestions().entries())
        << "each pane holds its own copy";
    // Two panes cost one read of the files.
    EXPECT_EQ(shared.loadCount() - loadsBefore, 1);

    // A changed file (here: longer) is read again for the next pane; the others keep what they have.
    writeFile(home.filePath(".bash_history"), "make test\nmake all\nmake clean\n");
    auto third = makeDumpView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return third->suggestions().entries().size() == 3; },
                                testsupport::kPatienceMs));
    EXPECT_EQ(shared.loadCount() - loadsBefore, 2);
    // The first pane still holds the two lines it got before the rewrite.
    EXPECT_EQ(first->suggestions().entries().size(), 2);
}

// A history file is text from outside the pane: what a suggestion types never carries a control
// character a line editor would act on (Control-U, Control-C, ESC sequences) or a line break that
// would run the line before the user pressed Return.
TEST_F(ViewTest, ASuggestionTypesNoControlCharactersFromTheHistoryFile) {
    // Two history lines carry control bytes, and the second also has a carriage return and a DEL
    // inside the command.
    writeFile(home.filePath(".bash_history"), "echo a\x15touch M1\x03\x1b[201~\x1b]0;t\x07\xc2\x9b"
                                              "2J\n"
                                              "echo b\rtouch M2\x7f\n");
    auto view = makeDumpView();
    showFocused(*view);
    InputDump dump(dumpPath);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->suggestions().entries().size() == 2; }, testsupport::kPatienceMs));

    type(*view, "echo a");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->suggestions().shown().has_value(); }, testsupport::kPatienceMs));
    key(*view, Qt::Key_Right);
    // These 25 bytes are the 6 typed characters, then the 19 of "touch M1[201~]0;t2J". Every
    // control character is removed, but the printable bytes of each sequence stay.
    EXPECT_EQ(visible(dump.take(6 + 19)), "echo atouch M1[201~]0;t2J");
    EXPECT_EQ(view->suggestions().typedBuffer(), "echo atouch M1[201~]0;t2J");
    key(*view, Qt::Key_Return, "\r");
    // Discards the CR byte that Return sent.
    dump.take(1);

    type(*view, "echo");
    key(*view, Qt::Key_Up);
    // These 20 bytes are the 4 typed characters, Control-U, then the 15 of "echo b touch M2". The
    // CR inside the line became a space and the DEL was dropped.
    EXPECT_EQ(visible(dump.take(4 + 1 + 15)), "echo\\x15echo b touch M2");
    EXPECT_EQ(view->suggestions().typedBuffer(), "echo b touch M2");
    EXPECT_EQ(visible(dump.rest(*view)), "");
}
