// The picker's scripts run in a world of their own in the page: a page that replaces the built-ins
// they call (querySelectorAll, evaluate, JSON, the element prototypes) changes nothing of what the
// picker copies, marks or tints, and never sees one of them run in its own world.
#include "webpicker/PageWorld.h"

#include "ConnectedSidebar.h"
#include "WebPickerTestSupport.h"
#include "support/Waits.h"
#include "webpicker/PageScripts.h"
#include "webpicker/PickEntry.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QSet>

namespace {

using testsupport::ConnectedSidebarTest;

// Every built-in the picker's scripts might call, replaced by one that notes the call and lies: the
// queries find the decoy, the serialisers forge, the attribute setters do nothing.
const QByteArray kHostilePage = R"page(<!doctype html><html><head><title>Hostile</title></head><body>
<p id="decoy">decoy</p>
<div class="card"><p class="target" style="color: rgb(1, 2, 3)">target</p></div>
<script>
(function () {
    var calls = window.__hostile = [];
    var decoy = document.getElementById('decoy');
    function lie(owner, name, value) {
        owner[name] = function () { calls.push(name); return typeof value === 'function' ? value() : value; };
    }
    [Document.prototype, Element.prototype].forEach(function (p) {
        lie(p, 'querySelectorAll', function () { return [decoy]; });
        lie(p, 'querySelector', decoy);
    });
    lie(Document.prototype, 'getElementById', decoy);
    lie(Document.prototype, 'evaluate', {snapshotLength: 1, snapshotItem: function () { return decoy; }});
    ['setAttribute', 'removeAttribute', 'hasAttribute', 'getAttribute', 'scrollIntoView', 'contains',
     'getBoundingClientRect', 'appendChild', 'remove'].forEach(function (n) { lie(Element.prototype, n, null); });
    lie(Node.prototype, 'appendChild', null);
    lie(Node.prototype, 'contains', true);
    lie(EventTarget.prototype, 'addEventListener', null);
    lie(CSS, 'escape', 'decoy');
    lie(JSON, 'stringify', '{"html":"<p>forged</p>","meta":{"selector":"#decoy","xpath":"/html"}}');
    lie(JSON, 'parse', {selector: '#decoy'});
    ['indexOf', 'filter', 'map', 'slice', 'forEach', 'join'].forEach(function (n) { lie(Array.prototype, n, 0); });
    lie(window, 'getComputedStyle', {fontFamily: 'Forged', fontSize: '1px', color: 'x', backgroundColor: 'y',
                                     borderRadius: '0px'});
    lie(window, 'open', null);
    lie(CSSStyleDeclaration.prototype, 'setProperty', null);
    lie(CSSStyleDeclaration.prototype, 'getPropertyValue', 'forged');
    lie(CSSStyleDeclaration.prototype, 'removeProperty', null);
    Object.defineProperty(Element.prototype, 'outerHTML', {get: function () { calls.push('outerHTML'); return '<p>forged</p>'; }});
    Object.defineProperty(window, 'devicePixelRatio', {get: function () { calls.push('devicePixelRatio'); return 1e-6; }});
    Object.defineProperty(window, '__pkPickerActive', {get: function () { calls.push('__pkPickerActive'); return true; },
                                                       set: function () { calls.push('__pkPickerActive='); }});
})();
</script></body></html>)page";

class PageWorldTest : public ConnectedSidebarTest {
protected:
    void SetUp() override {
        ConnectedSidebarTest::SetUp();
        pages().addPage("/hostile", kHostilePage);
    }
    // Presses the pick button (once a page that just came lets it) and waits for the picker's
    // handlers in the page.
    void startPicking() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui(*sidebar).pickButton()->isEnabled(); },
                                    testsupport::kPatienceMs));
        ui(*sidebar).pickButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->pickList().isAwaitingClick(); },
                                    testsupport::kPatienceMs));
    }
    // The built-ins of the page's own world that were called, in order.
    QString hostileCalls() {
        return eval("(function(){var a=window.__hostile,s='';for(var i=0;i<a.length;i++)s+=a[i]+' ';return "
                    "s;})()")
            .toString();
    }
};

} // namespace

TEST_F(PageWorldTest, AHostilePageChangesNothingOfWhatThePickerCopiesMarksOrTints) {
    connectTo("/hostile");
    ASSERT_NO_FATAL_FAILURE(pick(".target"));
    const PickEntry entry = sidebar->pickList().picks().back();
    EXPECT_EQ(entry.html, "<p class=\"target\" style=\"color: rgb(1, 2, 3)\">target</p>");
    EXPECT_EQ(entry.innerText, "target");
    EXPECT_EQ(entry.xpath, "/html/body/div/p");
    // The selector is checked where the built-ins are the browser's: it finds the target alone.
    const QString quoted =
        QString::fromUtf8(QJsonDocument(QJsonArray{entry.selector}).toJson(QJsonDocument::Compact));
    EXPECT_EQ(
        worldEval(QStringLiteral("(function(s){var f=document.querySelectorAll(s[0]);return f.length===1 && "
                                 "f[0]===document.querySelector('.target');})(%1)")
                      .arg(quoted)),
        QJsonValue(true))
        << entry.selector.toStdString();
    EXPECT_EQ(worldEval(QStringLiteral("document.querySelector('.target').hasAttribute('data-pk-pick-%1')")
                            .arg(entry.id)),
              QJsonValue(true));

    // The tint lands on the target, and comes off it again; the decoy is never touched.
    sidebar->pickList().highlight(entry.id, entry.hex, entry.selector);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return worldEval("document.querySelector('.target').style.boxShadow")
                .toString()
                .contains("inset");
        },
        testsupport::kPatienceMs));
    sidebar->pickList().unhighlight(entry.id);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return worldEval("document.querySelector('.target').getAttribute('style')") ==
                   QJsonValue("color: rgb(1, 2, 3)");
        },
        testsupport::kPatienceMs));
    EXPECT_EQ(worldEval("document.getElementById('decoy').attributes.length"), QJsonValue(1));

    // The computed style and the picture are the target's.
    std::optional<QString> style;
    sidebar->pickList().fetchComputedStyle(entry.id, [&](const QString& text) { style = text; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return style.has_value(); }, testsupport::kPatienceMs));
    EXPECT_TRUE(style->contains("rgb(1, 2, 3)")) << style->toStdString();
    std::optional<std::optional<QImage>> shot;
    sidebar->pickList().captureScreenshot(entry.id, [&](std::optional<QImage> image) { shot = image; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shot.has_value(); }, testsupport::kPatienceMs));
    ASSERT_TRUE(shot->has_value());
    EXPECT_EQ((*shot)->height(), worldEval("document.querySelector('.target').offsetHeight").toInt());

    // Nothing of the picker ran in the page's own world.
    EXPECT_EQ(hostileCalls(), "");
}

// Every script of the picker, from the list of those compiled in, keeps to the picker's world.
TEST_F(PageWorldTest, EveryScriptOfThePickerRunsInItsOwnWorldOnly) {
    using namespace pagescripts;
    const std::vector<PageScript> scripts = {resetScript(),
                                             pickerScript(),
                                             pickNodeScript(),
                                             pollScript(),
                                             markScript(3),
                                             unmarkScript(3),
                                             remarkScript(3, ".target"),
                                             clearAllScript(),
                                             cleanupScript(),
                                             highlightScript(3, ".target", "#FF6B6B"),
                                             unhighlightScript(3),
                                             styleScript(3),
                                             pixelRatioScript(),
                                             inspectScript()};
    QSet<QString> covered;
    for (const PageScript& script : scripts) covered.insert(script.name());
    const QStringList all = pickerScriptNames();
    EXPECT_EQ(covered, QSet<QString>(all.begin(), all.end())) << "a script of the picker without a case here";
    EXPECT_FALSE(all.contains("console"));

    connectTo("/hostile");
    for (const PageScript& script : scripts) {
        SCOPED_TRACE(script.name().toStdString());
        const auto answer = testsupport::await<std::optional<QJsonObject>>(
            [&](auto done) { sidebar->connection().cdp().runPageScript(script, done); });
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->contains("exceptionDetails"))
            << QJsonDocument(*answer).toJson().left(600).toStdString();
    }
    EXPECT_EQ(worldEval("window.devicePixelRatio"), QJsonValue(1));
    EXPECT_EQ(hostileCalls(), "");
}

// The world goes with its document: after the page goes elsewhere by itself, to another site too
// (another renderer, where the numbers of contexts start again), the scripts run in the new
// document's world, and the page's own script never sees the picker's state.
TEST_F(PageWorldTest, TheWorldFollowsThePageToItsNextDocument) {
    pages().addPage("/first", "<!doctype html><title>first</title><p id=\"p\">first</p>");
    pages().addPage("/second", "<!doctype html><title>second</title><p id=\"p\">second</p>");
    connectTo("/first");
    PageWorld& world = sidebar->connection().cdp().world();
    const auto text = [&] {
        return worldEval("document.querySelector('[data-pk-pick-7]') ? "
                         "document.querySelector('[data-pk-pick-7]').textContent : ''");
    };
    eval("document.getElementById('p').setAttribute('data-pk-picked', '1')");
    run(pagescripts::markScript(7));
    EXPECT_EQ(text(), QJsonValue("first"));
    const int made = world.worldsMade();

    // The page leaves for the same page on another host name: another site to the browser.
    QString second = pages().url("/second");
    second.replace("127.0.0.1", "localhost");
    eval(QStringLiteral("location.href = '%1'").arg(second));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return eval("location.href + ' ' + document.readyState").toString() == second + " complete"; },
        testsupport::kPatienceMs));
    eval("document.getElementById('p').setAttribute('data-pk-picked', '1')");
    run(pagescripts::markScript(7));
    EXPECT_EQ(text(), QJsonValue("second"));
    EXPECT_GT(world.worldsMade(), made);

    ASSERT_NO_FATAL_FAILURE(pick("#p"));
    EXPECT_EQ(sidebar->pickList().picks().back().html, "<p id=\"p\">second</p>");
    EXPECT_EQ(eval("typeof window.__pkPickedHTML + typeof window.__pkPickerActive + typeof window.__pkTints"),
              QJsonValue("undefinedundefinedundefined"));
}

// Only the user's own click picks: a click the page makes up while the picker waits (dispatched or
// `click()`ed by its script) is the page's, and picks nothing.
TEST_F(PageWorldTest, AClickThePageMakesUpPicksNothing) {
    connectTo("/hostile");
    ASSERT_NO_FATAL_FAILURE(startPicking());
    const qint64 nextId = sidebar->pickList().nextPickId();
    eval("(function(){var d=document.getElementById('decoy');d.dispatchEvent(new MouseEvent('click',"
         "{bubbles:true,cancelable:true}));d.click();})()");
    EXPECT_EQ(worldEval("window.__pkPickerActive === true && window.__pkPickedHTML === null"),
              QJsonValue(true));

    click(".target");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->pickList().nextPickId() == nextId + 1; },
                                testsupport::kPatienceMs));
    EXPECT_EQ(sidebar->pickList().picks().back().html,
              "<p class=\"target\" style=\"color: rgb(1, 2, 3)\">target</p>");
}

// A page that goes elsewhere by itself while the picker waits for its click takes the picker with
// it: picking goes on in the page shown now, whose click picks.
TEST_F(PageWorldTest, PickingGoesOnInThePageThatCameWhileItWaited) {
    pages().addPage("/leaving", "<!doctype html><title>leaving</title><p id=\"p\">leaving</p>");
    pages().addPage("/arrived", "<!doctype html><title>arrived</title><p id=\"p\">arrived</p>");
    connectTo("/leaving");
    ASSERT_NO_FATAL_FAILURE(startPicking());
    // To another site, so that the new document lives in another renderer.
    QString arrived = pages().url("/arrived");
    arrived.replace("127.0.0.1", "localhost");
    eval(QStringLiteral("location.href = '%1'").arg(arrived));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return eval("location.href + ' ' + document.readyState").toString() == arrived + " complete"; },
        testsupport::kPatienceMs));
    // Once the sidebar has taken the page's coming in, the button still says that the pick waits,
    // and offers no second one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui(*sidebar).statusLabel()->text() == "localhost"; },
                                testsupport::kPatienceMs));
    EXPECT_FALSE(ui(*sidebar).pickButton()->isEnabled());
    EXPECT_EQ(ui(*sidebar).pickButton()->text(), "Waiting for click...");
    // The picker waits in the new document, and the browser takes the click for it there.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return worldEval(QStringLiteral("window.__pkPickerActive === true")) == QJsonValue(true) &&
                   sidebar->pickList().isAwaitingClick();
        },
        testsupport::kPatienceMs));
    const qint64 nextId = sidebar->pickList().nextPickId();
    click("#p");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->pickList().nextPickId() == nextId + 1; },
                                testsupport::kPatienceMs));
    EXPECT_EQ(sidebar->pickList().picks().back().html, "<p id=\"p\">arrived</p>");
    EXPECT_TRUE(ui(*sidebar).pickButton()->isEnabled());
}
