// The hostile texts from a real page, through every place of the sidebar that shows the page's
// words: the console's result line, the status line with the page's address, the switcher's rows
// with the pages' titles, the address bar's remembered addresses, and the pick rows.
#include "ConnectedSidebar.h"
#include "WebPickerTestSupport.h"
#include "support/HostileText.h"
#include "support/Waits.h"
#include "webpicker/PickEntry.h"
#include "webpicker/PickRowView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>

namespace {

using testsupport::ConnectedSidebarTest;
using testsupport::hostileTexts;

using PlainTextPage = ConnectedSidebarTest;

// Builds a one-element JSON array and cuts off its brackets, leaving a double-quoted, escaped
// literal the page's script reads back as exactly the text. For example, a"b becomes ["a\"b"], and
// mid(1, size - 2) leaves "a\"b". The brackets are single ASCII bytes, so cutting one byte from
// each end never splits a character.
QString jsString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Takes only direct children, so buttons nested inside a row are not counted. isHidden is true
// only for a widget hidden explicitly, so rows still count while the box or the sidebar has never
// been shown.
QList<QPushButton*> rowsOf(QWidget* box) {
    QList<QPushButton*> rows;
    for (QPushButton* row : box->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (!row->isHidden()) rows << row;
    return rows;
}

} // namespace

TEST_F(PlainTextPage, TheConsoleShowsAResultAsItsCharacters) {
    pages().addPage("/console", "<!doctype html><title>Console</title>");
    connectTo("/console");
    sidebar->resize(600, 520);
    ui(*sidebar).replButton()->click();
    QString answered;
    // The sidebar is the connection's context, so the lambda stops being called once the sidebar
    // is gone. The lambda writes through a reference to the local answered.
    QObject::connect(&sidebar->console(), &ScriptConsole::answered, sidebar.get(),
                     [&](const ConsoleAnswer& answer) { answered = answer.text; });
    QLabel* result = ui(*sidebar).replResultLabel();
    for (const auto& [name, raw] : hostileTexts()) {
        SCOPED_TRACE(name);
        // Cleared on each pass, so the wait below ends only on this text's answer and not on the
        // one before.
        answered.clear();
        // The field gets the text as a string literal, so the page evaluates it and answers with
        // the raw text itself.
        ui(*sidebar).replField()->setText(jsString(raw));
        QTest::keyClick(ui(*sidebar).replField(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answered.isEmpty(); }, testsupport::kPatienceMs));
        // A string result comes back as "= " followed by the characters between plain double
        // quotes, with nothing inside them escaped.
        EXPECT_EQ(answered, "= \"" + raw + "\"") << "the page's own string";
        testsupport::expectPlainLabel(result, answered);
        testsupport::expectPlainToolTip(result->toolTip(), answered);
    }
}

TEST_F(PlainTextPage, TheStatusLineShowsADataAddressAsText) {
    connectTo("/blank");
    // The address holds tags, a file image and an entity. A label that took it as rich text would
    // draw bold text and an image and turn &lt;i&gt; into <i>, not show the characters.
    const QString address = "data:text/html,<b>bold</b><img src=\"file:///etc/x.png\">&lt;i&gt;";
    // The answer is ignored: only the status line's change is waited for.
    sidebar->connection().cdp().cdpCommand("Page.navigate", {{"url", address}},
                                           [](std::optional<QJsonObject>) {});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sidebar->statusText().startsWith("data:"); }, testsupport::kPatienceMs))
        << sidebar->statusText().toStdString();
    // The address as the browser lists it.
    const auto list = testsupport::devtoolsRequest(chromium().port(), "GET", "/json/list");
    ASSERT_TRUE(list);
    QString listed;
    // Picks the listed target whose id is the sidebar's current one. If none matches, listed stays
    // empty and the check below fails.
    for (const QJsonValue& target : QJsonDocument::fromJson(*list).array())
        if (target.toObject().value("id").toString() == sidebar->connection().currentTargetId())
            listed = target.toObject().value("url").toString();
    // Confirms the browser kept the tags unencoded in the address, so the label check is testing
    // the raw markup.
    ASSERT_TRUE(listed.contains("<b>bold</b>")) << listed.toStdString();
    testsupport::expectPlainLabel(ui(*sidebar).statusLabel(), listed);
}

TEST_F(PlainTextPage, TheSwitcherShowsEachTitleAsThePageHasIt) {
    connectTo("/blank");
    for (const auto& [name, raw] : hostileTexts()) {
        SCOPED_TRACE(name);
        // The browser keeps a title as the page's document.title gives it (blanks collapsed).
        const QString title = eval("document.title = " + jsString(raw) + ", document.title").toString();
        ASSERT_FALSE(title.isEmpty());
        ui(*sidebar).tabSwitcherButton()->click();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !ui(*sidebar).tabBox()->isHidden(); }, testsupport::kPatienceMs));
        QPushButton* current = nullptr;
        // The current page's row is the one whose full title starts with the marker. If several
        // match, the last one is kept.
        for (QPushButton* row : rowsOf(ui(*sidebar).tabBox()))
            if (row->property("fullTitle").toString().startsWith("▶ ")) current = row;
        ASSERT_TRUE(current);
        testsupport::expectMenuText(current->text(), "▶ " + title);
        testsupport::expectPlainToolTip(current->toolTip(), pages().url("/blank"));
        // Closing needs no wait: the box is hidden as soon as the button is clicked.
        ui(*sidebar).tabSwitcherButton()->click();
        ASSERT_TRUE(ui(*sidebar).tabBox()->isHidden());
    }
    // The two the browser's list escapes: an ampersand shows, an entity stays as written.
    for (const QString& title : {QStringLiteral("Fish & Chips"), QStringLiteral("a &lt; b &amp;amp;")}) {
        eval("document.title = " + jsString(title));
        ui(*sidebar).tabSwitcherButton()->click();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !ui(*sidebar).tabBox()->isHidden(); }, testsupport::kPatienceMs));
        const QList<QPushButton*> rows = rowsOf(ui(*sidebar).tabBox());
        const auto current = std::find_if(rows.begin(), rows.end(), [](QPushButton* row) {
            return row->property("fullTitle").toString().startsWith("▶ ");
        });
        ASSERT_NE(current, rows.end());
        // In button text, & marks a shortcut letter, so each one is doubled to show as itself. For
        // example, "a &lt; b &amp;amp;" has two ampersands and becomes "a &&lt; b &&amp;amp;".
        EXPECT_EQ((*current)->text(), "▶ " + QString(title).replace("&", "&&"));
        ui(*sidebar).tabSwitcherButton()->click();
    }
}

TEST(PlainTextUrlBar, RememberedAddressesShowEveryAmpersandAndNoMarkup) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    for (const auto& [name, raw] : hostileTexts()) {
        SCOPED_TRACE(name);
        // The history holds this text's single address before a new sidebar is built, so each pass
        // reads it fresh.
        defaults.setValue("webPickerURLHistory", QStringList{"https://example.org/?q=" + raw});
        WebPickerSidebarView sidebar(defaults);
        sidebar.resize(320, 520);
        sidebar.showConnectedState("example.org", false);
        // A focus event sent straight to the field opens the suggestions without the window being
        // shown or focused.
        QFocusEvent focusIn(QEvent::FocusIn);
        QApplication::sendEvent(ui(sidebar).urlField(), &focusIn);
        const QList<QPushButton*> rows = rowsOf(ui(sidebar).suggestBox());
        ASSERT_EQ(rows.size(), 1);
        testsupport::expectMenuText(rows.front()->text(), "https://example.org/?q=" + raw);
    }
}

// A pick's row shows the page's markup on one line and the page's computed style under it: both
// draw exactly as their visible-escapes forms (the markup's line breaks and tabs read as spaces).
TEST(PlainTextPickRows, MarkupAndStyleDrawAsTheirCharacters) {
    for (const auto& [name, raw] : hostileTexts()) {
        SCOPED_TRACE(name);
        // Newlines, carriage returns and tabs become spaces, as the one-line markup shows them.
        QString line = raw;
        for (const QChar blank : {QLatin1Char('\n'), QLatin1Char('\r'), QLatin1Char('\t')})
            line.replace(blank, QLatin1Char(' '));
        // Every field but html is fixed, so the two rows differ only in the text they are given.
        auto entry = [](const QString& text) {
            PickEntry pick;
            pick.id = 1;
            pick.html = text;
            pick.color = QColor(255, 107, 107);
            pick.hex = "#ff6b6b";
            return pick;
        };
        // The hostile row gets the raw markup, and the other row gets its escaped form. Identical
        // pixels mean the raw row drew its characters as text.
        PickRowView hostile(entry(raw));
        PickRowView escaped(entry(plaintext::visibleEscapes(line)));
        for (PickRowView* row : {&hostile, &escaped}) {
            // Both rows get the same size and are shown, so their grabs can be compared pixel for
            // pixel.
            row->resize(300, PickRowView::kClosedHeight);
            row->show();
        }
        EXPECT_EQ(hostile.markupLine(), plaintext::visibleEscapes(line));
        EXPECT_EQ(hostile.grab().toImage(), escaped.grab().toImage()) << "markup";
        hostile.showStyles(raw);
        // Styles keep their line breaks (Lines::kept), unlike the markup line.
        escaped.showStyles(plaintext::visibleEscapes(raw, plaintext::Lines::kept));
        // Both rows must be at rest before grabbing, or one image could catch a frame between
        // states.
        ASSERT_TRUE(testsupport::waitForAnimationsToEnd({&hostile, &escaped}));
        EXPECT_EQ(hostile.stylesText(), plaintext::visibleEscapes(raw, plaintext::Lines::kept));
        EXPECT_EQ(hostile.grab().toImage(), escaped.grab().toImage()) << "style";
    }
}
