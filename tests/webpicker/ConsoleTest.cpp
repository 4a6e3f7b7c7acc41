// The script console against a real headless Chromium: what the result line shows for values and
// errors, and the history the arrow keys walk.
#include "ConnectedSidebar.h"
#include "support/PeakMemory.h"
#include "support/Waits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

using testsupport::ConnectedSidebarTest;

class Console : public ConnectedSidebarTest {
protected:
    QString evaluate(const QString& expression) {
        ui(*sidebar).replField()->setText(expression);
        QTest::keyClick(ui(*sidebar).replField(), Qt::Key_Return);
        EXPECT_EQ(ui(*sidebar).replResultLabel()->text(), "…");
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui(*sidebar).replResultLabel()->text() != "…"; },
                                    testsupport::kPatienceMs));
        return ui(*sidebar).replResultLabel()->text();
    }
};

} // namespace

TEST_F(Console, ShowsValuesErrorsAndKeepsTwentyExpressions) {
    pages().addPage("/console", "<!doctype html><title>Console</title>");
    connectTo("/console");
    sidebar->resize(600, 520);
    ui(*sidebar).replButton()->click();
    EXPECT_TRUE(ui(*sidebar).consoleView().isExpanded());

    struct Case {
        QString expression;
        QString shown;
    };
    for (const Case& c :
         {Case{"2+2", "= 4"}, Case{"  document.title\t", "= \"Console\""}, Case{"undefined", "= undefined"},
          Case{"null", "= null"}, Case{"1.5", "= 1.5"}, Case{"1 < 2", "= true"},
          Case{"(function(){})()", "= undefined"}, Case{"({a: 1})", "= {…}"}, Case{"[1, 2]", "= {…}"},
          Case{"throw new Error('boom')", "✕ Error: boom"},
          Case{"1 +", "✕ SyntaxError: Unexpected end of input"}}) {
        const QString shown = evaluate(c.expression);
        EXPECT_TRUE(shown.startsWith(c.shown)) << c.expression.toStdString() << " -> " << shown.toStdString();
    }
    EXPECT_EQ(sidebar->console().history().front(), "1 +");
    EXPECT_EQ(sidebar->console().history()[9], "document.title") << "trimmed of blanks";

    // Twenty are kept, the same text twice as two entries.
    for (int i = 0; i < 10; ++i) evaluate("7");
    ASSERT_EQ(sidebar->console().history().size(), 20);
    EXPECT_EQ(sidebar->console().history().back(), "document.title");
    EXPECT_EQ(sidebar->console().history().count("7"), 10);

    // Up walks to older entries and stops at the oldest; down walks back and clears the line.
    QLineEdit* field = ui(*sidebar).replField();
    field->clear();
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->text(), "7");
    for (int i = 0; i < 25; ++i) QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->text(), "document.title");
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(field->text(), "undefined");

    // Not connected: nothing is evaluated and the history stays.
    sidebar->softDisconnect();
    EXPECT_FALSE(ui(*sidebar).consoleView().isExpanded()) << "the disconnected state closes the console";
    field->setText("3+3");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(sidebar->console().history().size(), 20);
    EXPECT_EQ(sidebar->console().history().front(), "7");
}

// An answer of any size crosses the channel already cut to the console's limit, is shown with what
// was left out, and leaves the connection as it was: the page keeps being watched and answers.
TEST_F(Console, AHugeAnswerIsCutInThePageAndTheConnectionStays) {
    pages().addPage("/huge", "<!doctype html><title>Huge</title>");
    connectTo("/huge");
    sidebar->resize(600, 520);
    ui(*sidebar).replButton()->click();
    const QString marker = QStringLiteral("… %1 more characters");

    struct Case {
        QString expression;
        QString start;
        qint64 more;
    };
    // Ten million characters held the window for most of a minute; thirty million ended the
    // connection ("Tab was closed") while the tab lived.
    for (const Case& c : {Case{"'z'.repeat(1e7)", "= \"zzz", 10000000 - 65536},
                          Case{"'x'.repeat(3e7)", "= \"xxx", 30000000 - 65536},
                          Case{"throw new Error('e'.repeat(1e6))", "✕ Error: eee", -1},
                          Case{"Function('/*' + 'f'.repeat(2e5) + '*/')", "= function anonymous(", -1}}) {
        SCOPED_TRACE(c.expression.left(40).toStdString());
        QSignalSpy ended(&sidebar->connection(), &WebPickerConnection::ended);
        ASSERT_TRUE(testsupport::resetPeakMemory());
        const qint64 before = testsupport::peakMemoryKiB();
        const QString shown = evaluate(c.expression);
        EXPECT_LT(testsupport::peakMemoryKiB() - before, 16 * 1024) << "the whole answer was taken in";
        EXPECT_TRUE(shown.startsWith(c.start)) << shown.left(80).toStdString();
        const QString tip = ui(*sidebar).replResultLabel()->toolTip();
        if (c.more >= 0) {
            EXPECT_TRUE(shown.endsWith(marker.arg(c.more))) << shown.right(80).toStdString();
        } else {
            EXPECT_TRUE(shown.endsWith(QStringLiteral(" more characters"))) << shown.right(80).toStdString();
        }
        EXPECT_TRUE(tip.endsWith(QStringLiteral(" more characters"))) << tip.right(80).toStdString();
        EXPECT_LT(tip.size(), 4000) << "the tooltip holds a readable part, not the answer";

        // Still connected to the living tab: the next two looks at the tab find it, and the page
        // answers the next line.
        QSignalSpy looked(&sidebar->connection(), &WebPickerConnection::pageShown);
        ASSERT_TRUE(QTest::qWaitFor([&] { return looked.size() >= 2 || !ended.isEmpty(); },
                                    testsupport::kPatienceMs));
        EXPECT_TRUE(ended.isEmpty()) << ended.first().first().toString().toStdString();
        EXPECT_TRUE(sidebar->connection().isConnected());
        EXPECT_EQ(evaluate("6*7"), "= 42");
    }
}

// The console's lines run as the page's own script would, also where the page forbids building
// code from text, and a cut never splits a character.
TEST_F(Console, RunsUnderTheStrictestPagePolicyAndCutsWholeCharacters) {
    pages().addPage(
        "/strict",
        "<!doctype html><meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "script-src 'none'; require-trusted-types-for 'script'\"><title>Strict</title>");
    connectTo("/strict");
    sidebar->resize(600, 520);
    ui(*sidebar).replButton()->click();
    EXPECT_EQ(evaluate("2+2"), "= 4");
    EXPECT_EQ(evaluate("var kept = 5; kept * 2"), "= 10");
    EXPECT_EQ(evaluate("kept"), "= 5") << "a declaration stays for the next line";
    EXPECT_EQ(evaluate("document.title"), "= \"Strict\"");

    // 65,535 letters and then a character outside the basic plane, whose two halves straddle the
    // limit: the cut leaves the whole character out.
    const QString shown = evaluate("'a'.repeat(65535) + '😀' + 'b'");
    EXPECT_TRUE(shown.endsWith(QStringLiteral("a… 3 more characters"))) << shown.right(40).toStdString();
    EXPECT_FALSE(shown.contains(QChar(0xD83D)));
}
