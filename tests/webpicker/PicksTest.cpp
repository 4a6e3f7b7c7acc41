// Picking elements in a real headless Chromium: the selector and XPath the page computes lead back
// to the element, the list keeps 20 and its marks in the page, the list outlives the sidebar, and a
// reset lets the page have its clicks back.
#include "ConnectedSidebar.h"
#include "localisation/Loc.h"
#include "support/PeakMemory.h"
#include "support/Waits.h"
#include "webpicker/PageScripts.h"
#include "webpicker/PageText.h"
#include "webpicker/PickEntry.h"
#include "webpicker/PickRowView.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

using testsupport::ConnectedSidebarTest;

const QByteArray kPickPage = R"(<!doctype html><html><head><title>Picks</title></head><body>
<div id="menu"><ul><li>one</li><li>two</li><li>three</li></ul></div>
<div><section><span class="a:b c d">classes</span><span>second</span></section></div>
<p id="1abc">digit id</p>
<p id="nl">line-break id</p>
<p id="long"></p>
<button id="counter" onclick="window.clicks=(window.clicks||0)+1">count</button>
<script>
document.getElementById('nl').id = 'x\ny';
document.getElementById('long').textContent = 'a'.repeat(499) + '\u{1F600}' + 'b'.repeat(50);
</script>
</body></html>)";

class Picks : public ConnectedSidebarTest {
protected:
    void SetUp() override {
        ConnectedSidebarTest::SetUp();
        pages().addPage("/picks", kPickPage);
    }

    // Whether the pick's selector and XPath both find the element `finder` finds, and nothing else.
    void expectLeadsBack(const PickEntry& entry, const QString& finder) {
        const QString quote = QString::fromUtf8(
            QJsonDocument(QJsonArray{entry.selector, entry.xpath}).toJson(QJsonDocument::Compact));
        const QString script =
            QStringLiteral("(function(a){var el=%1;var s=document.querySelectorAll(a[0]);"
                           "var x=document.evaluate(a[1],document,null,7,null);return s.length===1 && "
                           "s[0]===el && x.snapshotLength===1 && x.snapshotItem(0)===el;})(%2)")
                .arg(finder, quote);
        EXPECT_EQ(eval(script), QJsonValue(true))
            << entry.selector.toStdString() << " " << entry.xpath.toStdString();
    }
};

// The stored picks, each of which must read.
std::optional<std::vector<PickEntry>> storedPicks(Defaults& defaults) {
    std::vector<PickEntry> picks;
    const QList<StoredRecord<PickEntry>> records = storedrecords::read(
        storedrecords::parts(defaults, "webPickerPicks", storedrecords::Shape::arrayInText),
        pickRecordCodec());
    for (const StoredRecord<PickEntry>& record : records) {
        if (!record.value) return std::nullopt;
        picks.push_back(*record.value);
    }
    return picks;
}

} // namespace

TEST_F(Picks, SelectorAndXPathLeadBackToThePickedElement) {
    connectTo("/picks");
    struct Case {
        QString click;
        QString finder;
        QString selector; // empty: only that it leads back
        QString xpath;
    };
    const Case cases[] = {
        {"#menu li:nth-child(3)", "document.querySelectorAll('li')[2]", "#menu > ul > li:nth-child(3)",
         "/html/body/div[1]/ul/li[3]"},
        {"span", "document.querySelector('span')", "div:nth-child(2) > section > span:nth-child(1).a\\:b.c",
         "/html/body/div[2]/section/span[1]"},
        {"[id='1abc']", "document.getElementById('1abc')", "#\\31 abc", "/html/body/p[1]"},
        {"[id='x\\a y']", "document.getElementById('x\\ny')", "", "/html/body/p[2]"},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(pick(c.click));
        const PickEntry& entry = sidebar->pickList().picks().back();
        if (!c.selector.isEmpty()) {
            EXPECT_EQ(entry.selector, c.selector);
        }
        EXPECT_EQ(entry.xpath, c.xpath);
        expectLeadsBack(entry, c.finder);
    }

    // The picked markup, as the page has it, is on the clipboard; the element carries the pick's mark.
    EXPECT_EQ(QApplication::clipboard()->text(), sidebar->pickList().picks().back().html);
    EXPECT_EQ(sidebar->pickList().picks().back().html, "<p id=\"x\ny\">line-break id</p>");
    EXPECT_EQ(eval("document.getElementById('x\\ny').hasAttribute('data-pk-pick-3')"), QJsonValue(true));

    // Visible text is cut to 500 units, never inside a surrogate pair, and still stored and read back.
    ASSERT_NO_FATAL_FAILURE(pick("#long"));
    const PickEntry& longEntry = sidebar->pickList().picks().back();
    EXPECT_EQ(longEntry.innerText, QString(499, 'a'));
    const auto stored = storedPicks(*defaults);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->back().innerText, longEntry.innerText);
    EXPECT_EQ(ui(*sidebar).pickRows().size(), 5);
    EXPECT_TRUE(ui(*sidebar).pickListView().isHeaderShown());
}

// An element deep in the page, each step of the way to it with a class: the selector written out
// in full is longer than a selector may be, and the way without the spaces, or without the
// classes, leads back to it instead. Where every way is longer than that (long element names), the
// pick keeps no selector and its menu says why, in place of the item.
TEST_F(Picks, AnElementDeepInThePageGetsASelectorOrItsRowSaysWhyNot) {
    const auto deepPage = [](const char* tag, const char* cls) {
        return QByteArray("<!doctype html><html><head><title>Deep</title></head><body><script>"
                          "let e = document.body; for (let i = 0; i < 400; i++) {"
                          "const d = document.createElement('") +
               tag + "'); d.className = '" + cls +
               "'; e.appendChild(d); e = d; }"
               "e.setAttribute('data-t', 'deep'); e.textContent = 'deep element';"
               "</script></body></html>";
    };
    pages().addPage("/deep", deepPage("div", "level"));
    pages().addPage("/long", deepPage("x-a-long-element-name-for-each-level", "level"));
    connectTo("/deep");
    const QString finder = QStringLiteral("document.querySelector('[data-t=deep]')");
    ASSERT_NO_FATAL_FAILURE(pick("[data-t=deep]"));
    {
        const PickEntry& entry = sidebar->pickList().picks().back();
        EXPECT_FALSE(entry.selector.isEmpty());
        EXPECT_LE(entry.selector.size(), pagetext::kMaxPathChars);
        EXPECT_EQ(entry.selectorTooLong, 0);
        expectLeadsBack(entry, finder);
    }

    open("/long");
    ASSERT_NO_FATAL_FAILURE(pick("[data-t=deep]"));
    const PickEntry entry = sidebar->pickList().picks().back();
    EXPECT_TRUE(entry.selector.isEmpty()) << entry.selector.size();
    EXPECT_GT(entry.selectorTooLong, pagetext::kMaxPathChars);
    const auto stored = storedPicks(*defaults);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->back().selectorTooLong, entry.selectorTooLong) << "the reason is kept with the pick";
    PickRowView* row = ui(*sidebar).pickRows().back();
    QTest::mouseClick(row, Qt::RightButton, {}, QPoint(40, 9));
    ASSERT_TRUE(ui(*sidebar).pickMenu());
    QStringList titles;
    for (QAction* action : ui(*sidebar).pickMenu()->actions())
        if (!action->isSeparator()) titles << action->text();
    const QString why =
        QString::fromStdString(Loc::pickSelectorTooLong(entry.selectorTooLong, pagetext::kMaxPathChars));
    EXPECT_TRUE(titles.contains(why)) << titles.join(" | ").toStdString();
    EXPECT_FALSE(titles.contains(QString::fromStdString(Loc::pickCssSelector())));
    ui(*sidebar).pickMenu()->close();
}

// Pages as they come: an id used twice, repeated class paths, SVG, odd ids, a shadow root. What the
// picker copies finds the picked element and no other, and the markup is the page's own, without
// the marks and tints the picker put on it.
TEST_F(Picks, OddPagesGivePathsToThePickedElementOnlyAndTheirOwnMarkup) {
    // The section's padding puts its middle, where the test clicks, above the paragraph in it.
    pages().addPage("/odd", R"(<!doctype html><html><head><title>Odd</title>
<style>section{padding-top:60px}</style></head><body>
<div id="dup" data-t="d1">first</div>
<div id="dup" data-t="d2">second <i>in</i></div>
<div class="row"><p class="c">one</p></div><div class="row"><p class="c" data-t="p2">two</p></div>
<svg width="60" height="20"><rect width="10" height="10"/><rect data-t="rect" x="20" width="10" height="10"/></svg>
<p id="a'b&quot;c:d" data-t="quotes">quotes</p>
<x-host data-t="host"></x-host>
<section data-t="outer"><p data-t="inner" style="color: red">inner</p></section>
<script>document.querySelector('x-host').attachShadow({mode: 'open'}).innerHTML = '<button>shadow</button>';</script>
</body></html>)");
    connectTo("/odd");
    struct Case {
        QString t;     // the element's data-t
        QString xpath; // empty: only that it leads back
    };
    const Case cases[] = {
        {"d2", "/html/body/div[2]"},
        {"d1", "/html/body/div[1]"},
        {"p2", "/html/body/div[4]/p"},
        {"rect", "/html/body/*[local-name()='svg']/*[local-name()='rect'][2]"},
        {"quotes", "/html/body/p"},
        {"host", "/html/body/x-host"},
        {"inner", "/html/body/section/p"},
    };
    for (const Case& c : cases) {
        const QString finder = QStringLiteral("[data-t=\"%1\"]").arg(c.t);
        ASSERT_NO_FATAL_FAILURE(pick(finder));
        const PickEntry& entry = sidebar->pickList().picks().back();
        EXPECT_FALSE(entry.selector.isEmpty()) << c.t.toStdString();
        EXPECT_EQ(entry.xpath, c.xpath);
        expectLeadsBack(entry, QStringLiteral("document.querySelector('%1')").arg(finder));
    }
    EXPECT_EQ(sidebar->pickList().picks()[0].selector, ":root > body:nth-child(2) > div:nth-child(2)");
    EXPECT_TRUE(sidebar->pickList().picks()[5].html.startsWith("<x-host data-t=\"host\">"));

    // The inner paragraph is marked and, while its row is under the pointer, tinted: neither shows
    // in the markup of the section around it, nor in its own when it is picked again.
    const PickEntry inner = sidebar->pickList().picks().back();
    const QString innerMarkup = "<p data-t=\"inner\" style=\"color: red\">inner</p>";
    EXPECT_EQ(inner.html, innerMarkup);
    run(pagescripts::highlightScript(inner.id, inner.selector, inner.hex));
    ASSERT_TRUE(
        eval("document.querySelector('[data-t=inner]').style.boxShadow").toString().contains("inset"));
    ASSERT_NO_FATAL_FAILURE(pick("[data-t=\"outer\"]"));
    EXPECT_EQ(sidebar->pickList().picks().back().html,
              "<section data-t=\"outer\">" + innerMarkup + "</section>");
    run(pagescripts::unhighlightScript(inner.id));
    ASSERT_NO_FATAL_FAILURE(pick("[data-t=\"inner\"]"));
    EXPECT_EQ(sidebar->pickList().picks().back().html, innerMarkup);
    // The page keeps the marks, and its own style as it was.
    EXPECT_EQ(eval(QStringLiteral("(function(){var p=document.querySelector('[data-t=inner]');return "
                                  "p.getAttribute('style')+' '+p.hasAttribute('data-pk-pick-%1');})()")
                       .arg(sidebar->pickList().picks().back().id)),
              QJsonValue("color: red true"));
}

TEST_F(Picks, TwentyPicksAtMostAndTheListOutlivesTheSidebar) {
    // Twenty stored picks whose selectors find elements of the page, and one more element.
    QByteArray page = "<!doctype html><title>many</title><body>";
    std::vector<PickEntry> stored;
    for (int i = 0; i < 21; ++i) {
        page += QStringLiteral("<p id=\"e%1\">item %1</p>").arg(i).toUtf8();
        if (i < 20)
            stored.push_back({i,
                              QStringLiteral("<p id=\"e%1\">item %1</p>").arg(i),
                              pickColorFor(i).hex,
                              {},
                              QStringLiteral("#e%1").arg(i),
                              QStringLiteral("item %1").arg(i),
                              {}});
    }
    // A selector with quotes, a backslash and a line separator reaches the page intact.
    page += "<p title=\"a&quot;b\\c&#x2028;d\">odd</p>";
    stored[19].selector = QStringLiteral("[title=\"a\\\"b\\\\c") + QChar(0x2028) + QStringLiteral("d\"]");
    pages().addPage("/many", page);
    defaults->setValue("webPickerPicks", QString::fromUtf8(encodePickRecords(stored)));

    connectTo("/many");
    // The page was loaded after connecting: the marks come back by a new connection.
    recreateSidebar();
    ASSERT_EQ(sidebar->pickList().picks().size(), 20u);
    EXPECT_EQ(sidebar->pickList().nextPickId(), 20);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return eval("document.querySelectorAll('#e0[data-pk-pick-0],[title][data-pk-pick-19]').length")
                       .toInt() == 2;
        },
        testsupport::kPatienceMs));

    ASSERT_NO_FATAL_FAILURE(pick("#e20"));
    ASSERT_EQ(sidebar->pickList().picks().size(), 20u);
    EXPECT_EQ(sidebar->pickList().picks().front().id, 1);
    EXPECT_EQ(sidebar->pickList().picks().back().id, 20);
    EXPECT_EQ(sidebar->pickList().picks().back().hex, "#FF6B6B");
    EXPECT_EQ(ui(*sidebar).pickRows().size(), 20);
    EXPECT_EQ(ui(*sidebar).pickRows().front()->currentPickId(), 1);
    EXPECT_EQ(eval("document.querySelector('[data-pk-pick-0]') === null && "
                   "document.getElementById('e20').hasAttribute('data-pk-pick-20')"),
              QJsonValue(true));
    EXPECT_EQ(storedPicks(*defaults)->size(), 20u);

    // After a restart, with the store read again from its file, a new sidebar shows the same picks
    // with the same ids and colours.
    sidebar.reset();
    ASSERT_TRUE(defaults->synchronize());
    defaults = std::make_unique<Defaults>(dir.filePath("defaults.json"));
    recreateSidebar();
    ASSERT_EQ(sidebar->pickList().picks().size(), 20u);
    EXPECT_EQ(sidebar->pickList().picks().front().id, 1);
    EXPECT_EQ(sidebar->pickList().picks().back().id, 20);
    EXPECT_EQ(sidebar->pickList().nextPickId(), 21);
    EXPECT_EQ(sidebar->pickList().picks().back().hex, "#FF6B6B");

    // × removes one pick: from the list, the store and the page.
    ui(*sidebar).pickRows().back()->removeButton()->click();
    EXPECT_EQ(sidebar->pickList().picks().size(), 19u);
    EXPECT_EQ(storedPicks(*defaults)->size(), 19u);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return eval("document.querySelector('[data-pk-pick-20]') === null").toBool(); },
                        testsupport::kPatienceMs));
}

// The pick's click is the browser's: a page that listens for every pointer event on the window and on
// the document, in the capture phase and the bubbling one, hears nothing of it, and the picked
// element's own handler does not run. Once the pick is made, the same listeners hear the next click.
TEST_F(Picks, ThePageHearsNothingOfThePickClick) {
    pages().addPage("/listening", R"(<!doctype html><html><head><title>Listening</title></head><body>
<button id="b" onclick="window.own = (window.own || 0) + 1">press</button>
<script>
window.heard = [];
['pointerdown', 'mousedown', 'pointerup', 'mouseup', 'click', 'auxclick', 'contextmenu'].forEach(function (type) {
    [window, document].forEach(function (target) {
        [true, false].forEach(function (capture) {
            target.addEventListener(type, function () {
                window.heard.push((target === window ? 'window ' : 'document ') + type);
            }, capture);
        });
    });
});
</script></body></html>)");
    connectTo("/listening");
    ASSERT_NO_FATAL_FAILURE(pick("#b"));
    EXPECT_EQ(sidebar->pickList().picks().back().html,
              "<button id=\"b\" onclick=\"window.own = (window.own || 0) + 1\">press</button>");
    EXPECT_EQ(eval("window.heard.join(', ')"), QJsonValue(""));
    EXPECT_EQ(eval("window.own === undefined"), QJsonValue(true));

    click("#b");
    EXPECT_TRUE(QTest::qWaitFor([&] { return eval("window.own").toInt() == 1; }, testsupport::kPatienceMs));
    EXPECT_TRUE(eval("window.heard.join(', ')").toString().contains("window click"));
}

TEST_F(Picks, ResetMarksWhileWaitingGivesThePageItsClickBack) {
    connectTo("/picks");
    ui(*sidebar).pickButton()->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sidebar->pickList().isAwaitingClick(); }, testsupport::kPatienceMs));
    ui(*sidebar).clearPicksButton()->click();
    EXPECT_TRUE(ui(*sidebar).pickButton()->isEnabled());
    EXPECT_EQ(ui(*sidebar).pickButton()->text(), "✦  Pick Element");

    click("#counter");
    EXPECT_EQ(eval("window.clicks").toInt(), 1) << "the click reached the page";
    EXPECT_EQ(eval("document.querySelector('[data-pk-picked]') === null"), QJsonValue(true));
    EXPECT_EQ(worldEval("!window.__pkPickedHTML"), QJsonValue(true));
    EXPECT_TRUE(sidebar->pickList().picks().empty());

    // A new picking after the reset installs one picker only: one click makes one pick, and the page
    // has its clicks again afterwards.
    ASSERT_NO_FATAL_FAILURE(pick("#counter"));
    EXPECT_EQ(eval("window.clicks").toInt(), 1);
    click("#counter");
    EXPECT_EQ(eval("window.clicks").toInt(), 2);

    // A disconnect also takes the picker's handlers away.
    ui(*sidebar).pickButton()->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sidebar->pickList().isAwaitingClick(); }, testsupport::kPatienceMs));
    sidebar->softDisconnect();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !sidebar->connection().cdp().isOpen(); }, testsupport::kPatienceMs));
    // The clean-up went out before the channel closed; a new connection looks at the page.
    recreateSidebar();
    click("#counter");
    EXPECT_EQ(eval("window.clicks").toInt(), 3);
}

// A page makes an element's markup, id and style as long as it likes: a pick holds a bounded part of
// each, says in its markup how much was left out, and the connection stays.
TEST_F(Picks, AHugeElementGivesABoundedPickThatSaysWhatItLeftOut) {
    pages().addPage("/huge-pick", R"(<!doctype html><html><head><title>Huge</title></head><body>
<p id="big">big</p>
<script>
var p = document.getElementById('big');
p.id = 'i'.repeat(3e6);
p.setAttribute('data-x', 'x'.repeat(3e7));
p.style.fontFamily = '"' + 'f'.repeat(1e6) + '"';
</script></body></html>)");
    connectTo("/huge-pick");
    QSignalSpy ended(&sidebar->connection(), &WebPickerConnection::ended);
    ASSERT_TRUE(testsupport::resetPeakMemory());
    const qint64 before = testsupport::peakMemoryKiB();
    ASSERT_NO_FATAL_FAILURE(pick("p"));
    const PickEntry entry = sidebar->pickList().picks().back();
    const qint64 markup = eval("document.querySelector('p').outerHTML.length").toInteger();
    ASSERT_GT(markup, 30000000);
    // Everything after the cut is named (the page's markup has the picker's mark added since).
    static const QRegularExpression marker(QStringLiteral("<!-- … (\\d+) more characters -->$"));
    const QRegularExpressionMatch more = marker.match(entry.html);
    ASSERT_TRUE(more.hasMatch()) << entry.html.right(60).toStdString();
    EXPECT_EQ(entry.html.size(), 65536 + more.capturedLength());
    EXPECT_LE(more.captured(1).toLongLong(), markup - 65536);
    EXPECT_GT(more.captured(1).toLongLong(), markup - 65536 - 40);
    EXPECT_TRUE(entry.html.startsWith("<p id=\"iiii"));
    // The id is too long to copy: the selector goes by the element's place instead, never cut.
    EXPECT_EQ(entry.selector, ":root > body:nth-child(2) > p:nth-child(1)");
    expectLeadsBack(entry, "document.querySelector('p')");
    EXPECT_LT(testsupport::peakMemoryKiB() - before, 64 * 1024) << "the whole markup was taken in";

    // The style summary is cut as well.
    std::optional<QString> style;
    sidebar->pickList().fetchComputedStyle(entry.id, [&](const QString& text) { style = text; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return style.has_value(); }, testsupport::kPatienceMs));
    EXPECT_LE(style->size(), 1024);
    EXPECT_TRUE(style->endsWith(QStringLiteral("…")));
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_TRUE(sidebar->connection().isConnected());
}
