// The words of the one question before anything the user runs or typed is ended: which actions
// ask, what they name, and which answer Return gives.
#include "app/ending/EndingQuestion.h"

#include "support/TestLanguage.h"

#include <gtest/gtest.h>

using ending::Kind;
using ending::Stake;

// Runs each row of the table through questionFor and compares the question it gets, if any, with
// the row's expected texts.
TEST(EndingQuestion, AsksWhenAnythingRunsOrIsUnsavedAndNamesEveryOne) {
    testsupport::TestLanguage language("en");
    struct Case {
        const char* what;
        Kind kind;
        // Holds what is at stake: the first list gives the running programs and the second the
        // files with unsaved changes, as the rows below fill it in.
        Stake stake;
        // Empty title: no question.
        QString title;
        QString message;
        QString proceed;
        // True when the row expects Return to pick the cancel answer rather than the proceed
        // answer.
        bool cancelIsDefault;
    };
    // In the quit row, "vim" appears twice, so its name is shown once as "vim ×2". Names keep the
    // order in which they first appear, so "sleep" comes after "vim".
    const Case cases[] = {
        {"a tab with only its shell closes at once", Kind::closeTab, {}, "", "", "", false},
        {"a pane, a shell switch, a kill with nothing running: at once",
         Kind::closePane,
         {},
         "",
         "",
         "",
         false},
        {"", Kind::switchShell, {}, "", "", "", false},
        {"", Kind::endProgram, {}, "", "", "", false},
        {"an install with nothing running restarts at once", Kind::installUpdate, {}, "", "", "", false},
        {"quitting always asks; with nothing at stake Quit is the default",
         Kind::quit,
         {},
         "Quit Dunmar",
         "Sure?",
         "Quit",
         false},
        {"one program",
         Kind::closeTab,
         {{"vim"}, {}},
         "End the running program?",
         "A program is still running in this tab: vim. End it?",
         "End",
         true},
        {"the programs of both panes",
         Kind::closeTab,
         {{"vim", "sleep"}, {}},
         "End the running programs?",
         "Programs are still running in this tab: vim, sleep. End them?",
         "End",
         true},
        {"a split's pane",
         Kind::closePane,
         {{"vim"}, {}},
         "End the running program?",
         "A program is still running in this tab: vim. End it?",
         "End",
         true},
        {"an editor tab's unsaved text alone",
         Kind::closeTab,
         {{}, {"notes.txt"}},
         "Unsaved Changes",
         "Unsaved changes: notes.txt",
         "Discard",
         true},
        {"quitting names every program and every unsaved file",
         Kind::quit,
         {{"vim", "sleep", "vim"}, {"notes.txt", "Editor"}},
         "Quit Dunmar",
         "Still running: vim \u00d72, sleep\nUnsaved changes: notes.txt, Editor",
         "Quit",
         true},
        {"an install names what its restart ends",
         Kind::installUpdate,
         {{"htop"}, {}},
         "Install Update",
         "Still running: htop",
         "Install and Restart",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ending::Question> q = ending::questionFor(c.kind, c.stake);
        // An empty expected title means no question: the action goes ahead without asking, so
        // questionFor must return nothing.
        if (c.title.isEmpty()) {
            EXPECT_FALSE(q.has_value());
            continue;
        }
        // ASSERT rather than EXPECT, because the checks below read through q and must not run on
        // an empty optional.
        ASSERT_TRUE(q.has_value());
        EXPECT_EQ(q->title(), c.title);
        EXPECT_EQ(q->message(), c.message);
        EXPECT_EQ(q->proceed(), c.proceed);
        EXPECT_EQ(q->cancelIsDefault, c.cancelIsDefault);
    }
}

TEST(EndingQuestion, ListsStayCompleteAndReadable) {
    // Three copies of "vim" collapse into "vim ×3", placed where the first "vim" stood, before
    // "less".
    EXPECT_EQ(ending::listed({"vim", "vim", "less", "vim"}), "vim \u00d73, less");
    // A long name is named whole, as long as a file's name can be.
    const QString program = QStringLiteral("render-thumbnails-for-the-whole-photo-library-at-full-size60");
    EXPECT_EQ(ending::listed({program, program}), program + " \u00d72");
    // The name is 120 + 8 + 127 = 255 characters long, and listed returns it unshortened.
    const QString longest = QString(120, u'a') + QStringLiteral("-middle-") + QString(127, u'z');
    EXPECT_EQ(ending::listed({longest}), longest);
    // Longer than any file's name (a command line that rewrote itself): its start and end.
    const QString endless = QString(3000, u'a') + QStringLiteral("-middle-") + QString(3000, u'z') + ".txt";
    // The name is 3000 + 8 + 3000 + 4 = 6012 characters long. The result keeps 255 of them: the
    // start, an ellipsis (U+2026) in the middle, and the end, so the ".txt" ending survives.
    const QString shown = ending::listed({endless});
    EXPECT_EQ(shown.size(), 255);
    EXPECT_TRUE(shown.startsWith("aaaa") && shown.endsWith("zz.txt")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // An empty list gives an empty string.
    EXPECT_EQ(ending::listed({}), "");
}
