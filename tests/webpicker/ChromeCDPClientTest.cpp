// The DevTools client against Debian's real Chromium, headless, showing pages of a local server.
#include "webpicker/ChromeCDPClient.h"

#include "Chromium.h"
#include "WebPickerTestSupport.h"
#include "platform/Defaults.h"
#include "support/EndlessServer.h"
#include "support/PeakMemory.h"
#include "support/QtWarnings.h"
#include "support/Waits.h"
#include "webpicker/DevToolsTargets.h"

#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::await;
using OptJson = std::optional<QJsonObject>;
using OptText = std::optional<QString>;

namespace {

// A page taller than the window with a 100 x 50 red box 1,500 px down, marked as pick 3, and an
// empty marked element as pick 5.
const QByteArray kShotPage = R"(<!doctype html><html><body style="margin:0;background:#fff">
<div style="height:1500px"></div>
<div data-pk-pick-3="1" style="width:100px;height:50px;background:#f00"></div>
<span data-pk-pick-5="1"></span>
<div style="height:3000px"></div></body></html>)";

struct ClientFixture : ::testing::Test {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath("defaults.json")};
    testsupport::PageServer pages;
    testsupport::Chromium chromium;
    ChromeCDPClient client{defaults};

    void SetUp() override {
        pages.addPage("/a", "<!doctype html><title>A</title><p>a</p>");
        pages.addPage("/b", "<!doctype html><title>B</title><p>b</p>");
        pages.addPage("/shot", kShotPage);
        pages.addPage("/hugeshot",
                      "<!doctype html><body style=\"margin:0\"><div data-pk-pick-4=\"1\" "
                      "style=\"width:4000px;height:3000px;background:linear-gradient(red,blue)\">"
                      "</div></body>");
        ASSERT_TRUE(chromium.start(pages.url("/a")));
        client.setPortOverride(chromium.port());
    }

    OptJson evaluate(const QString& script, int timeoutMs = testsupport::kBrowserAnswerMs) {
        return await<OptJson>([&](auto done) { client.evaluate(script, done); }, timeoutMs);
    }
    QJsonValue value(const QString& script) {
        const OptJson result = evaluate(script);
        return result ? result->value("result").toObject().value("value") : QJsonValue();
    }
};

} // namespace

TEST_F(ClientFixture, FindsOpensAndClosesTabsOverHttp) {
    EXPECT_EQ(await<bool>([&](auto done) { client.isAvailable(done); }), true);

    const OptText page = await<OptText>([&](auto done) { client.getActiveTabWS(std::nullopt, done); });
    ASSERT_TRUE(page);
    const QString pageId = *devtools::targetIdOfWebSocket(*page);
    EXPECT_EQ(await<OptText>([&](auto done) { client.getTabHostname(pageId, done); }), QString("127.0.0.1"));

    // A new blank tab: an empty host, and the preferred target when asked for.
    const OptText blank = await<OptText>([&](auto done) { client.createBlankTab(done); });
    ASSERT_TRUE(blank) << "PUT /json/new";
    const QString blankId = *devtools::targetIdOfWebSocket(*blank);
    EXPECT_EQ(await<OptText>([&](auto done) { client.getTabHostname(blankId, done); }), QString(""));
    EXPECT_EQ(await<OptText>([&](auto done) { client.getActiveTabWS(blankId, done); }), blank);
    EXPECT_EQ(await<OptText>([&](auto done) { client.getActiveTabWS(QString("no-such-target"), done); }),
              await<OptText>([&](auto done) { client.getActiveTabWS(std::nullopt, done); }));

    EXPECT_TRUE(await<bool>([&](auto done) { client.activateTarget(pageId, [done] { done(true); }); }));
    EXPECT_TRUE(await<bool>([&](auto done) { client.closeTab(blankId, [done] { done(true); }); }));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !await<OptText>([&](auto done) { client.getTabHostname(blankId, done); }); }, 10000))
        << "the closed tab leaves the list";
}

TEST_F(ClientFixture, CommandsAnswersNavigationAndScreenshotsOnTheChannel) {
    const QString page = *await<OptText>([&](auto done) { client.getActiveTabWS(std::nullopt, done); });

    // Without a channel nothing is sent and no id is used.
    EXPECT_EQ(await<OptJson>([&](auto done) { client.cdpCommand("Runtime.evaluate", {}, done); }),
              std::nullopt);
    EXPECT_EQ(client.messageId(), 0);

    ASSERT_EQ(await<bool>([&](auto done) { client.connect(page, done); }), true);
    EXPECT_EQ(value("6 * 7"), QJsonValue(42));
    EXPECT_EQ(client.messageId(), 1) << "the first command has id 1";
    EXPECT_EQ(await<OptJson>([&](auto done) { client.cdpCommand("No.suchMethod", {}, done); }), std::nullopt)
        << "an error answer carries no result";
    EXPECT_EQ(client.messageId(), 2);

    // Only http(s) addresses are opened; a bare local address gets http.
    client.navigate("ftp://127.0.0.1/");
    client.navigate("   ");
    EXPECT_EQ(client.messageId(), 2) << "nothing sent";
    const QString bareB = pages.url("/b").mid(QString("http://").size());
    client.navigate(bareB);
    EXPECT_EQ(client.messageId(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return value("location.href").toString() == pages.url("/b"); }, 10000));

    // A reconnect numbers from 1 again.
    ASSERT_EQ(await<bool>([&](auto done) { client.connect(page, done); }), true);
    EXPECT_EQ(client.messageId(), 0);
    EXPECT_EQ(value("document.title"), QJsonValue("B"));
    EXPECT_EQ(client.messageId(), 1);

    // The screenshot of an element scrolled into view: its own pixels, not those at its place in the
    // visible part of the page.
    client.navigate(pages.url("/shot"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return value("document.readyState").toString() == "complete" &&
                   value("location.pathname").toString() == "/shot";
        },
        10000));
    EXPECT_EQ(value("window.scrollTo(0, 1400); window.scrollY"), QJsonValue(1400));
    const auto png =
        await<std::optional<QByteArray>>([&](auto done) { client.captureElementScreenshot(3, done); });
    ASSERT_TRUE(png);
    const QImage image = QImage::fromData(*png, "PNG");
    ASSERT_EQ(image.size(), QSize(100, 50));
    int notRed = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(255, 0, 0)) ++notRed;
    EXPECT_EQ(notRed, 0);
    EXPECT_EQ(await<std::optional<QByteArray>>([&](auto done) { client.captureElementScreenshot(5, done); }),
              std::nullopt)
        << "an element without size";
    EXPECT_EQ(await<std::optional<QByteArray>>([&](auto done) { client.captureElementScreenshot(9, done); }),
              std::nullopt)
        << "no such element";

    // An attempt overtaken by a newer one loses, and its ping timer leaves the new channel alone.
    client.setPingTimeoutMs(300);
    std::optional<bool> first, second;
    client.connect("ws://127.0.0.1:1/devtools/page/none", [&](bool ok) { first = ok; });
    client.connect(page, [&](bool ok) { second = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return first && second; }, 10000));
    EXPECT_FALSE(*first);
    EXPECT_TRUE(*second);
    ASSERT_TRUE(testsupport::waitForTimerStartedBefore(300));
    EXPECT_TRUE(client.isOpen());
    EXPECT_EQ(value("1 + 1"), QJsonValue(2));

    client.disconnect();
    EXPECT_FALSE(client.isOpen());
    EXPECT_EQ(await<OptJson>([&](auto done) { client.evaluate("1", done); }), std::nullopt);
    EXPECT_EQ(client.messageId(), 0);
}

// Another program on the debugging port that answers without end: the client takes 1 MiB or the
// request's time-out, whichever comes first, and says which.
TEST(ChromeCDPClientLimits, AnAnswerWithoutEndIsCutOffAndNamed) {
    using testsupport::EndlessServer;
    QTemporaryDir dir;
    Defaults defaults{dir.filePath("defaults.json")};
    ChromeCDPClient client{defaults};

    // The program logs each cut-off answer.
    const qtwarnings::Expected cutOff(QStringLiteral("answer larger than 1 MiB"));
    const qtwarnings::Expected late(QStringLiteral("answer not complete after 3 s"));
    EndlessServer flood(EndlessServer::Pace::flood);
    client.setPortOverride(flood.port());
    EXPECT_EQ(await<bool>([&](auto done) { client.isAvailable(done); }), false);
    EXPECT_EQ(client.lastCutOff(), QStringLiteral("port %1: answer larger than 1 MiB").arg(flood.port()));

    EndlessServer trickle(EndlessServer::Pace::trickle, 100);
    client.setPortOverride(trickle.port());
    EXPECT_EQ(await<OptText>([&](auto done) { client.getActiveTabWS(std::nullopt, done); }), std::nullopt);
    EXPECT_EQ(client.lastCutOff(),
              QStringLiteral("port %1: answer not complete after 3 s").arg(trickle.port()));
}

// An answer past the channel's limit (a page that changed the built-ins the page scripts cut their
// answers with can send one) is refused before it is held; the command gets no answer, and the
// channel to the living tab stays usable without its owner hearing of a loss.
TEST_F(ClientFixture, AnAnswerPastTheChannelsLimitIsRefusedUnheldAndTheChannelStays) {
    const QString page = *await<OptText>([&](auto done) { client.getActiveTabWS(std::nullopt, done); });
    ASSERT_EQ(await<bool>([&](auto done) { client.connect(page, done); }), true);
    int losses = 0;
    client.onDisconnected = [&] { ++losses; };

    ASSERT_TRUE(testsupport::resetPeakMemory());
    const qint64 before = testsupport::peakMemoryKiB();
    {
        const qtwarnings::Expected refused(
            QStringLiteral("an answer larger than 16777216 bytes was refused"));
        // The browser makes and sends 80 MB for this: on a machine busy with other browsers that
        // takes a while.
        EXPECT_EQ(evaluate("'x'.repeat(4e7)", 120000), std::nullopt);
    }
    EXPECT_LT(testsupport::peakMemoryKiB() - before, 32 * 1024) << "the answer was taken in";
    EXPECT_EQ(value("6 * 7"), QJsonValue(42));
    EXPECT_TRUE(client.isOpen());
    EXPECT_EQ(losses, 0);

    // Within the limit, a large answer arrives whole.
    EXPECT_EQ(value("'y'.repeat(4e6)").toString().size(), 4000000);
    EXPECT_EQ(losses, 0);

    // A picture of an element of any size fits in one message: a 4000 x 3000 element comes scaled
    // to at most the picture limit, in its own proportions.
    client.navigate(pages.url("/hugeshot"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return value("document.readyState").toString() == "complete" &&
                   value("location.pathname").toString() == "/hugeshot";
        },
        10000));
    const auto png =
        await<std::optional<QByteArray>>([&](auto done) { client.captureElementScreenshot(4, done); });
    ASSERT_TRUE(png);
    const QImage image = QImage::fromData(*png, "PNG");
    EXPECT_LE(double(image.width()) * image.height(), ChromeCDPClient::kMaxScreenshotPixels);
    EXPECT_GE(double(image.width()) * image.height(), 0.95 * ChromeCDPClient::kMaxScreenshotPixels);
    EXPECT_NEAR(double(image.width()) / image.height(), 4.0 / 3.0, 0.01);
    EXPECT_EQ(losses, 0);
}

// The picture limit counts device pixels: on a screen of three device pixels to the CSS pixel, a
// 4000 x 4000 canvas comes at most 2 megapixels large, not nine times that, and whole.
TEST_F(ClientFixture, APictureStaysWithinTheLimitAtAnyPixelRatio) {
    pages.addPage("/dpr",
                  "<!doctype html><body style=\"margin:0\"><canvas data-pk-pick-6=\"1\" width=\"4000\" "
                  "height=\"4000\" style=\"display:block\"></canvas><script>var c=document.querySelector("
                  "'canvas').getContext('2d');var g=c.createLinearGradient(0,0,4000,4000);"
                  "g.addColorStop(0,'red');g.addColorStop(1,'blue');c.fillStyle=g;c.fillRect(0,0,4000,4000);"
                  "</script></body>");
    const QString page = *await<OptText>([&](auto done) { client.getActiveTabWS(std::nullopt, done); });
    ASSERT_EQ(await<bool>([&](auto done) { client.connect(page, done); }), true);
    for (const double ratio : {3.0, 1.0, 0.5}) {
        SCOPED_TRACE(ratio);
        ASSERT_TRUE(await<OptJson>([&](auto done) {
            client.cdpCommand(
                "Emulation.setDeviceMetricsOverride",
                {{"width", 800}, {"height", 600}, {"deviceScaleFactor", ratio}, {"mobile", false}}, done);
        }));
        client.navigate(pages.url("/dpr"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return value("document.readyState").toString() == "complete" &&
                       value("location.pathname").toString() == "/dpr" && value("devicePixelRatio") == ratio;
            },
            20000));
        const auto png =
            await<std::optional<QByteArray>>([&](auto done) { client.captureElementScreenshot(6, done); });
        ASSERT_TRUE(png);
        const QImage image = QImage::fromData(*png, "PNG");
        const double pixels = double(image.width()) * image.height();
        EXPECT_LE(pixels, ChromeCDPClient::kMaxScreenshotPixels);
        EXPECT_GE(pixels, 0.95 * ChromeCDPClient::kMaxScreenshotPixels);
        EXPECT_EQ(image.width(), image.height());
        // The whole element is in it, also the part beyond the visible 800 x 600 of the page: its
        // far corner has the canvas's blue, not the blank of a part never drawn.
        const QColor corner = image.pixelColor(image.width() - 2, image.height() - 2);
        EXPECT_GT(corner.blue(), 200) << corner.name().toStdString();
        EXPECT_LT(corner.red(), 60) << corner.name().toStdString();
        // Another page first, so that the next visit is a load of its own.
        client.navigate(pages.url("/a"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return value("location.pathname").toString() == "/a"; }, 20000));
    }
}
