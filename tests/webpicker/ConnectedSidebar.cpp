/*
 * Runs one Chromium and one page server for a whole test suite: they are made in SetUpTestSuite
 * and deleted in TearDownTestSuite, while each test builds its own Defaults in SetUp.
 * recreateSidebar builds a sidebar view on those Defaults, points its DevTools client at the
 * shared browser's port and waits until it is connected. The other helpers drive the tab through
 * that client. open navigates and waits for the load. eval, worldEval and run return a script's
 * value, or an empty QJsonValue when no answer comes. pick presses the pick button and then click
 * sends synthetic mouse events at an element.
 */
#include "ConnectedSidebar.h"

#include "WebPickerTestSupport.h"
#include "support/Waits.h"
#include "webpicker/ChromeCDPClient.h"
#include "webpicker/PageWorld.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>

namespace testsupport {

using OptJson = std::optional<QJsonObject>;

namespace {
// A browser on a busy two-core machine can take its time; nothing waits longer than it must.
constexpr int kAnswerMs = 45000;
} // namespace

void ConnectedSidebarTest::SetUpTestSuite() {
    pages_ = new PageServer;
    pages_->addPage("/blank", "<!doctype html><title>blank</title>");
    chromium_ = new Chromium;
    // A browser that fails to start is recorded as a failure, but the suite still runs; SetUp then
    // stops any test whose browser has no port.
    if (!chromium_->start(pages_->url("/blank"))) ADD_FAILURE() << "chromium did not start";
}

void ConnectedSidebarTest::TearDownTestSuite() {
    // Deleting the Chromium kills the browser and every process that names its profile, then waits
    // for them to end.
    delete chromium_;
    chromium_ = nullptr;
    delete pages_;
    pages_ = nullptr;
}

void ConnectedSidebarTest::SetUp() {
    ASSERT_GT(chromium().port(), 0);
    defaults = std::make_unique<Defaults>(dir.filePath("defaults.json"));
}

void ConnectedSidebarTest::TearDown() {
    // The view is destroyed here, while the Defaults it was built on still exist.
    sidebar.reset();
}

void ConnectedSidebarTest::recreateSidebar() {
    sidebar.reset();
    sidebar = std::make_unique<WebPickerSidebarView>(*defaults);
    sidebar->resize(320, 520);
    sidebar->connection().cdp().setPortOverride(chromium().port());
    sidebar->pickList().setPollIntervalMs(30);
    sidebar->connect();
    // Connected, and the tab's host is shown (which restores the stored picks).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sidebar->connection().isConnected() && !ui(*sidebar).pickButton()->isHidden(); },
        testsupport::kPatienceMs))
        << sidebar->statusText().toStdString();
}

void ConnectedSidebarTest::connectTo(const QString& path) {
    recreateSidebar();
    open(path);
}

void ConnectedSidebarTest::open(const QString& path) {
    const QString url = pages().url(path);
    // The navigation's own answer is ignored. The wait below polls until the page reports the
    // wanted address followed by a readyState of complete.
    sidebar->connection().cdp().cdpCommand("Page.navigate", {{"url", url}}, [](OptJson) {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return eval("location.href + ' ' + document.readyState").toString() == url + " complete"; },
        testsupport::kPatienceMs));
}

QJsonValue ConnectedSidebarTest::eval(const QString& script) {
    const OptJson answer =
        await<OptJson>([&](auto done) { sidebar->connection().cdp().evaluate(script, done); }, kAnswerMs);
    // No answer, from a time-out or an error reply, gives an empty QJsonValue rather than a
    // failure.
    return answer ? answer->value("result").toObject().value("value") : QJsonValue();
}

QJsonValue ConnectedSidebarTest::worldEval(const QString& script) {
    ChromeCDPClient& cdp = sidebar->connection().cdp();
    const OptJson tree =
        await<OptJson>([&](auto done) { cdp.cdpCommand("Page.getFrameTree", {}, done); }, kAnswerMs);
    // An empty frame id is used when the tree did not come back; the isolated world then fails and
    // the method returns an empty value.
    const QString frameId =
        tree ? tree->value("frameTree").toObject().value("frame").toObject().value("id").toString()
             : QString();
    const OptJson world = await<OptJson>(
        [&](auto done) {
            // The world is named PageWorld::kWorldName. The script runs in its execution context
            // with returnByValue, so its result comes back as plain JSON.
            cdp.cdpCommand("Page.createIsolatedWorld",
                           {{"frameId", frameId}, {"worldName", PageWorld::kWorldName}}, done);
        },
        kAnswerMs);
    if (!world) return QJsonValue();
    const OptJson answer = await<OptJson>(
        [&](auto done) {
            cdp.cdpCommand("Runtime.evaluate",
                           {{"expression", script},
                            {"contextId", world->value("executionContextId").toInteger()},
                            {"returnByValue", true}},
                           done);
        },
        kAnswerMs);
    return answer ? answer->value("result").toObject().value("value") : QJsonValue();
}

QJsonValue ConnectedSidebarTest::run(const pagescripts::PageScript& script) {
    const OptJson answer = await<OptJson>(
        [&](auto done) { sidebar->connection().cdp().runPageScript(script, done); }, kAnswerMs);
    return answer ? answer->value("result").toObject().value("value") : QJsonValue();
}

void ConnectedSidebarTest::click(const QString& selector) {
    // Found where the page's script cannot change the browser's built-ins.
    const QString script =
        QStringLiteral("(function(){var e=document.querySelector(%1);e.scrollIntoView({block:'center'});"
                       "var r=e.getBoundingClientRect();return "
                       "JSON.stringify([r.left+Math.min(r.width/2,5),r.top+r.height/2]);})()");
    // Serializing a one-element JSON array and cutting off the brackets turns the selector into a
    // quoted, escaped script string. For example, a"b becomes ["a\"b"], and then "a\"b".
    const QString quoted =
        QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact));
    // The point is the element's vertical middle and at most 5 px in from its left edge. A 100 x
    // 40 box at (10, 200) gives [15, 220].
    const QJsonArray at =
        QJsonDocument::fromJson(worldEval(script.arg(quoted.mid(1, quoted.size() - 2))).toString().toUtf8())
            .array();
    ASSERT_EQ(at.size(), 2) << selector.toStdString();
    // The three events are awaited one by one, so they arrive in order. Press and release carry
    // the left button with a clickCount of 1.
    for (const char* type : {"mouseMoved", "mousePressed", "mouseReleased"}) {
        QJsonObject params{
            {"type", QString::fromLatin1(type)}, {"x", at[0].toDouble()}, {"y", at[1].toDouble()}};
        if (QByteArray(type) != "mouseMoved") {
            params.insert("button", "left");
            params.insert("clickCount", 1);
        }
        await<OptJson>(
            [&](auto done) {
                sidebar->connection().cdp().cdpCommand("Input.dispatchMouseEvent", params, done);
            },
            kAnswerMs);
    }
}

void ConnectedSidebarTest::pick(const QString& selector) {
    const size_t before = sidebar->pickList().picks().size();
    // The pick is recognised by this id advancing by exactly one, not by the list's size, which
    // stops growing at the limit.
    const qint64 nextId = sidebar->pickList().nextPickId();
    // A page that has just gone elsewhere keeps the button off until the tab's next look finds its
    // host.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui(*sidebar).pickButton()->isEnabled(); }, testsupport::kPatienceMs));
    ui(*sidebar).pickButton()->click();
    // Pressing the button turns it off until the pick completes or is abandoned.
    ASSERT_FALSE(ui(*sidebar).pickButton()->isEnabled());
    // The click must find the browser taking it and the picker waiting in the page: one dispatched
    // before (a busy machine) would go to the page itself.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sidebar->pickList().isAwaitingClick(); }, testsupport::kPatienceMs));
    click(selector);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->pickList().nextPickId() == nextId + 1; },
                                testsupport::kPatienceMs))
        << selector.toStdString();
    // Once the list holds kMaxPicks, a new pick leaves the count unchanged.
    EXPECT_EQ(sidebar->pickList().picks().size(), std::min<size_t>(before + 1, PickListModel::kMaxPicks));
    EXPECT_TRUE(ui(*sidebar).pickButton()->isEnabled());
}

} // namespace testsupport
