// The usage monitor against a local HTTPS server, with the credentials file in a home folder of
// the test's own.
#include "aiusage/AIUsageManager.h"

#include "UsageServer.h"
#include "aiusage/AITokenStore.h"
#include "aiusage/AIUsageBadge.h"
#include "aiusage/AIUsagePopover.h"
#include "aiusage/AIUsagePopoverController.h"
#include "platform/BoundedBuffer.h"
#include "platform/Defaults.h"
#include "support/EndlessServer.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using usagetest::UsageServer;

namespace {

const QByteArray kFullAnswer = R"({
    "five_hour": {"utilization": 42.5, "resets_at": "2031-05-04T10:20:30.123456+00:00"},
    "seven_day": {"utilization": 7, "resets_at": "2031-05-09T08:00:00Z"},
    "seven_day_opus": null,
    "seven_day_sonnet": {"resets_at": "soon"},
    "extra_usage": {"is_enabled": false, "utilization": 12.5},
    "unknown": [1, 2]
})";

class Usage : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        savedHome = qgetenv("HOME");
        qputenv("HOME", dir.filePath("home").toUtf8());
        qunsetenv("CLAUDE_CONFIG_DIR");
        qunsetenv("CLAUDE_CODE_OAUTH_TOKEN");
        defaults = std::make_unique<Defaults>(dir.filePath("defaults.json"));
        makeManager();
    }
    void TearDown() override {
        manager.reset();
        qputenv("HOME", savedHome);
        testsupport::drainEvents();
    }
    void makeManager() {
        manager = std::make_unique<AIUsageManager>(*defaults);
        manager->setBaseUrl(server.baseUrl());
        manager->setTlsTrust(usagetest::clientTrust());
        manager->setLogPath(dir.filePath("state/aiusage.log"));
        manager->onUpdate = [this](const std::optional<AIUsageData>& data) { published << data; };
    }
    void writeToken(const QString& token, const QString& folder = {}) {
        const QString path = (folder.isEmpty() ? dir.filePath("home/.claude") : folder);
        QDir().mkpath(path);
        QFile f(path + "/.credentials.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(
                    QJsonObject{{"claudeAiOauth", QJsonObject{{"accessToken", token}, {"expiresAt", 1}}}})
                    .toJson());
    }
    bool waitForPublished(qsizetype n) {
        return QTest::qWaitFor([&] { return published.size() >= n; }, 20000);
    }
    bool waitForStatus(int code) {
        return QTest::qWaitFor([&] { return manager->lastStatusCode() == code; }, 20000);
    }
    QString log() const {
        QFile f(dir.filePath("state/aiusage.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    QByteArray savedHome;
    UsageServer server;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<AIUsageManager> manager;
    QList<std::optional<AIUsageData>> published;
};

} // namespace

TEST_F(Usage, AnAnswerIsRequestedWithTheTwoHeadersParsedPublishedAndStored) {
    writeToken("tok-secret-123");
    server.answers = {{200, kFullAnswer}};
    manager->fetchUsage();
    ASSERT_TRUE(waitForPublished(1));
    ASSERT_EQ(server.requests.size(), 1);
    const UsageServer::Request& r = server.requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/api/oauth/usage");
    EXPECT_EQ(r.header("authorization"), "Bearer tok-secret-123");
    EXPECT_EQ(r.header("anthropic-beta"), "oauth-2025-04-20");

    ASSERT_TRUE(published[0].has_value());
    const AIUsageData& data = *published[0];
    ASSERT_TRUE(data.fiveHour);
    EXPECT_DOUBLE_EQ(data.fiveHour->utilization, 42.5);
    EXPECT_EQ(data.fiveHour->resetsAt, QDateTime::fromString("2031-05-04T10:20:30.123Z", Qt::ISODateWithMs));
    EXPECT_EQ(data.sevenDay->resetsAt, QDateTime::fromString("2031-05-09T08:00:00Z", Qt::ISODate));
    EXPECT_FALSE(data.sevenDayOpus) << "null is no window";
    ASSERT_TRUE(data.sevenDaySonnet);
    EXPECT_DOUBLE_EQ(data.sevenDaySonnet->utilization, 0);
    EXPECT_FALSE(data.sevenDaySonnet->resetsAt) << "no date: the window stays, its reset goes";
    EXPECT_FALSE(data.extraUsageEnabled);
    EXPECT_EQ(data.extraUsageUtilization, 12.5);
    EXPECT_EQ(manager->latestData(), data);
    EXPECT_EQ(manager->lastStatusCode(), 200);

    // The next start shows the stored copy at once, and leaves it as it was written (a member a
    // newer version added included) until the next answer replaces it.
    QString cached = defaults->string(AIUsageManager::kCacheKey);
    cached.insert(1, R"("zzNewer": [1, "x"],)");
    defaults->setValue(AIUsageManager::kCacheKey, cached);
    published.clear();
    makeManager();
    manager->loadCachedData();
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published[0], data);
    EXPECT_EQ(defaults->string(AIUsageManager::kCacheKey), cached);

    const QString text = log();
    EXPECT_TRUE(text.contains("Token loaded (14 chars), fetching...")) << text.toStdString();
    EXPECT_TRUE(text.contains("HTTP 200"));
    EXPECT_FALSE(text.contains("tok-secret")) << "the token never reaches the log";
    EXPECT_EQ(QFile(dir.filePath("state/aiusage.log")).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              0);
}

TEST_F(Usage, StatusesOtherThan200KeepTheDataAndOnlyARefusalPublishes) {
    writeToken("first");
    manager->fetchUsage();
    ASSERT_TRUE(waitForPublished(1));
    const AIUsageData kept = *manager->latestData();
    const struct {
        int status;
        QByteArray body;
        bool publishesNone;
    } cases[] = {
        {401, R"({"error":"expired"})", true},
        {403, "", true},
        {429, R"({"error":"slow down"})", false},
        {500, "oops", false},
        {200, "not json", false},
        {200, "[1,2]", false},
        {200, "", false},
    };
    for (const auto& c : cases) {
        published.clear();
        server.answers = {{c.status, c.body}};
        const int before = int(server.requests.size());
        manager->fetchUsage();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return server.requests.size() > before; }, testsupport::kPatienceMs));
        ASSERT_TRUE(waitForStatus(c.status)) << c.status;
        testsupport::drainEvents();
        if (c.publishesNone) {
            ASSERT_EQ(published.size(), 1) << c.status;
            EXPECT_FALSE(published[0].has_value());
        } else {
            EXPECT_TRUE(published.isEmpty()) << c.status << " " << c.body.toStdString();
        }
        EXPECT_EQ(manager->latestData(), kept) << "the last snapshot stays";
        // The next request must see a fresh status.
        server.answers = {{204, ""}};
        manager->fetchUsage();
        ASSERT_TRUE(waitForStatus(204));
    }
}

TEST_F(Usage, ARefusedTokenIsReadAgainForTheNextRequest) {
    writeToken("old");
    server.answers = {{401, ""}};
    manager->fetchUsage();
    ASSERT_TRUE(waitForPublished(1));
    writeToken("renewed");
    manager->fetchUsage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == 2; }, testsupport::kPatienceMs));
    EXPECT_EQ(server.requests[1].header("authorization"), "Bearer renewed");
}

TEST_F(Usage, WithoutATokenPollingStopsAndAManualRefreshLooksAgain) {
    manager->startPolling(300);
    ASSERT_EQ(published.size(), 1);
    EXPECT_FALSE(published[0].has_value());
    EXPECT_FALSE(manager->isPolling()) << "no token: the timer just started goes again";
    EXPECT_EQ(manager->requestsSent(), 0);
    EXPECT_TRUE(log().contains(QString::fromUtf8("No token found — stopping polling")));
    EXPECT_EQ(manager->lastStatusCode(), AIUsageManager::kNoTokenStatus) << "the popover says there is none";

    manager->fetchUsage();
    EXPECT_EQ(manager->requestsSent(), 0) << "the timer's fetch does not read the file again";
    writeToken("late");
    manager->fetchUsage();
    EXPECT_EQ(manager->requestsSent(), 0);
    manager->fetchUsage(true);
    EXPECT_EQ(manager->requestsSent(), 1) << "the refresh button finds the token signed in since";
    EXPECT_EQ(manager->lastStatusCode(), 0) << "waiting for the first answer";
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == 1; }, testsupport::kPatienceMs));
    EXPECT_EQ(server.requests[0].header("authorization"), "Bearer late");
}

TEST_F(Usage, ALateOlderAnswerDoesNotOverwriteANewerOne) {
    writeToken("t");
    server.answers = {{200, R"({"five_hour":{"utilization":10}})", true},
                      {200, R"({"five_hour":{"utilization":90}})"}};
    manager->fetchUsage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }, testsupport::kPatienceMs));
    manager->fetchUsage(true);
    ASSERT_TRUE(waitForPublished(1));
    EXPECT_DOUBLE_EQ(manager->latestData()->fiveHour->utilization, 90);
    server.releaseHeld();
    // The held answer arrives: the request's end is what we wait for, and it changes nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log().count("HTTP 200") == 1 && server.heldCount() == 0; },
                                testsupport::kPatienceMs));
    EXPECT_TRUE(testsupport::waitForTimerStartedBefore(200));
    EXPECT_EQ(published.size(), 1);
    EXPECT_DOUBLE_EQ(manager->latestData()->fiveHour->utilization, 90);
}

// An answer that never ends, and no answer at all: nothing is published; the last snapshot and
// status stay, and the failure is kept for the popover.
TEST_F(Usage, AnAnswerCutOffOrNoneAtAllPublishesNothingAndIsKeptAsTheFailure) {
    writeToken("t");
    manager->fetchUsage();
    ASSERT_TRUE(waitForPublished(1));
    const AIUsageData kept = *manager->latestData();

    testsupport::EndlessServer flood(testsupport::EndlessServer::Pace::flood);
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
    const QUrl goneUrl(QStringLiteral("http://127.0.0.1:%1").arg(gone.serverPort()));
    gone.close();
    const struct {
        const char* name;
        QUrl base;
        QString logged;
        AIUsageFailure::Kind kind;
    } cases[] = {
        {"endless answer", flood.url({}),
         "Network error: answer larger than " + byteCountText(AIUsageManager::kMaxAnswerBytes),
         AIUsageFailure::Kind::cutShort},
        {"nobody listening", goneUrl, "Network error: Connection refused", AIUsageFailure::Kind::noAnswer},
    };
    int failures = 0;
    manager->onFailure = [&] { ++failures; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        published.clear();
        manager->setBaseUrl(c.base);
        manager->fetchUsage();
        ASSERT_TRUE(QTest::qWaitFor([&] { return log().contains(c.logged); }, testsupport::kPatienceMs))
            << log().toStdString();
        testsupport::drainEvents();
        EXPECT_TRUE(published.isEmpty());
        EXPECT_EQ(manager->latestData(), kept);
        EXPECT_EQ(manager->lastStatusCode(), 200);
        ASSERT_TRUE(manager->lastFailure());
        EXPECT_EQ(manager->lastFailure()->kind, c.kind);
    }
    EXPECT_EQ(failures, 2);
    // The next good answer ends the failure.
    manager->setBaseUrl(server.baseUrl());
    manager->fetchUsage();
    ASSERT_TRUE(waitForPublished(1));
    EXPECT_FALSE(manager->lastFailure());
}

// The user presses refresh in the open popover and the server fails in one of its ways: the
// button takes presses again, and the popover says what failed over the numbers it had, with the
// time they came.
TEST_F(Usage, AFailedRefreshFreesTheButtonAndThePopoverSaysWhatFailed) {
    writeToken("t");
    manager->fetchUsage();
    ASSERT_TRUE(waitForPublished(1));
    AIUsagePopoverController controller(*manager);
    manager->onUpdate = [&](const std::optional<AIUsageData>& data) { controller.publish(data); };
    manager->onFailure = [&] { controller.publishFailure(); };
    QWidget content;
    content.resize(400, 300);
    auto* badge = new AIUsageBadge(&content);
    badge->setGeometry(260, 270, 80, 22);
    controller.attach(&content, badge);
    controller.publish(manager->latestData());
    content.show();
    controller.toggleUsagePopover();
    ASSERT_TRUE(controller.popover());
    const auto texts = [&] {
        QStringList out;
        for (const QLabel* l : controller.popover()->contentStack()->findChildren<QLabel*>())
            out << l->text();
        return out.join(" | ");
    };

    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
    const QUrl goneUrl(QStringLiteral("http://127.0.0.1:%1").arg(gone.serverPort()));
    gone.close();
    // An answer far over its size limit, and one that never ends: the popover says which limit, as
    // the log does.
    testsupport::EndlessServer flood(testsupport::EndlessServer::Pace::flood);
    testsupport::EndlessServer trickle(testsupport::EndlessServer::Pace::trickle);
    manager->answerTimeLimitMs = 1500;
    const QByteArray whole = R"({"five_hour":{"utilization":99}})";
    const struct {
        const char* name;
        UsageServer::Answer answer;
        QUrl base;
        QString said;
    } cases[] = {
        {"server error", {500, "{}"}, server.baseUrl(), "Refresh failed (HTTP 500)"},
        {"cut answer",
         {200, whole.left(10), false, whole.size()},
         server.baseUrl(),
         "Refresh failed: the answer was cut short"},
        {"answer too large",
         {},
         flood.url({}),
         "Refresh failed: the answer was cut short (answer larger than " +
             byteCountText(AIUsageManager::kMaxAnswerBytes) + ")"},
        {"answer that never ends",
         {},
         trickle.url({}),
         "Refresh failed: the answer was cut short (answer not complete after 1.5 s)"},
        {"no JSON", {200, "<html>"}, server.baseUrl(), "Refresh failed: the answer held no usage data"},
        {"network error", {}, goneUrl, "Refresh failed: no answer from the server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.answers = {c.answer};
        manager->setBaseUrl(c.base);
        QPushButton* refresh = controller.popover()->refreshButton();
        refresh->click();
        EXPECT_FALSE(refresh->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return refresh->isEnabled(); }, testsupport::kPatienceMs))
            << "the button stays off";
        EXPECT_TRUE(texts().contains(c.said)) << texts().toStdString();
        EXPECT_TRUE(texts().contains("Last good answer: ")) << texts().toStdString();
        EXPECT_TRUE(texts().contains("Session (5h)")) << "the old numbers stay";
        EXPECT_EQ(badge->text(), "AI 12%");
    }
    server.answers.clear();
    manager->setBaseUrl(server.baseUrl());
    controller.popover()->refreshButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.popover()->refreshButton()->isEnabled(); },
                                testsupport::kPatienceMs));
    EXPECT_FALSE(texts().contains("Refresh failed")) << texts().toStdString();
}

TEST_F(Usage, TheTokenComesFromTheConfigFolderOrTheEnvironment) {
    EXPECT_FALSE(AITokenStore::readClaudeCodeToken());
    qputenv("CLAUDE_CODE_OAUTH_TOKEN", "from-env\n");
    EXPECT_EQ(AITokenStore::readClaudeCodeToken(), "from-env");
    writeToken("from-home");
    EXPECT_EQ(AITokenStore::readClaudeCodeToken(), "from-home") << "the file wins";
    writeToken("from-config", dir.filePath("cfg"));
    qputenv("CLAUDE_CONFIG_DIR", dir.filePath("cfg").toUtf8());
    EXPECT_EQ(AITokenStore::readClaudeCodeToken(), "from-config");
    for (const QByteArray& broken : {QByteArray("{"), QByteArray(R"({"claudeAiOauth":{"accessToken":5}})"),
                                     QByteArray(R"({"claudeAiOauth":"x"})")}) {
        QFile f(dir.filePath("cfg/.credentials.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(broken);
        f.close();
        EXPECT_EQ(AITokenStore::readClaudeCodeToken(), "from-env") << broken.toStdString();
    }
    qunsetenv("CLAUDE_CONFIG_DIR");
    qunsetenv("CLAUDE_CODE_OAUTH_TOKEN");
}

// Credentials files that are no small regular file: each is refused at once, without a token and
// with the reason in the log; a FIFO without a writer would block an ordinary open for ever.
TEST_F(Usage, ACredentialsPathThatIsNoSmallRegularFileIsRefusedWithoutBlocking) {
    const QString folder = dir.filePath("home/.claude");
    const QString path = folder + "/.credentials.json";
    const QByteArray valid =
        QJsonDocument(QJsonObject{{"claudeAiOauth", QJsonObject{{"accessToken", "t"}}}}).toJson();
    struct Case {
        const char* name;
        std::function<bool()> make;
        QString said; // what the popover says is wrong with the file
    };
    const std::vector<Case> cases{
        {"fifo", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         "it is a FIFO (a named pipe), not a file"},
        {"device", [&] { return QFile::link("/dev/zero", path); }, "it is a device or a socket, not a file"},
        {"folder", [&] { return QDir().mkpath(path); }, "it is a folder, not a file"},
        {"oversize",
         [&] {
             QFile f(path);
             if (!f.open(QIODevice::WriteOnly)) return false;
             // Valid JSON that only the size makes unusable.
             f.write(valid + QByteArray(AITokenStore::kMaxCredentialsBytes, ' '));
             return true;
         },
         "it is larger than 64 KiB"},
        {"no token",
         [&] {
             QFile f(path);
             return f.open(QIODevice::WriteOnly) && f.write(R"({"claudeAiOauth":{}})") > 0;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        ASSERT_TRUE(c.make());

        std::atomic<bool> done = false;
        AITokenStore::Notes notes;
        std::optional<QString> token;
        std::thread reader([&] {
            token = AITokenStore::readClaudeCodeToken(&notes);
            done = true;
        });
        const bool returned = QTest::qWaitFor([&] { return done.load(); }, 10000);
        if (!returned) {
            // Lets a reader stuck in the open go, so that the test can end.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
        reader.join();
        ASSERT_TRUE(returned) << "the reading blocked";
        EXPECT_FALSE(token);
        EXPECT_EQ(notes.refused.isEmpty(), c.said.isEmpty());

        // The monitor shows its no-token state and says why in its log.
        makeManager();
        published.clear();
        manager->fetchUsage();
        ASSERT_EQ(published.size(), 1);
        EXPECT_FALSE(published[0].has_value());
        EXPECT_EQ(manager->requestsSent(), 0);
        if (!c.said.isEmpty()) {
            EXPECT_TRUE(log().contains("Credentials file not read (" + notes.refused + "): " + path))
                << log().toStdString();
        }
        // The popover says what is wrong with the file, instead of only that there is no token.
        ASSERT_TRUE(manager->lastFailure());
        const QString shown = AIUsagePopover::failureText(*manager->lastFailure());
        EXPECT_EQ(shown,
                  c.said.isEmpty() ? path + " holds no sign-in token" : path + " was not read: " + c.said);
        EXPECT_TRUE(log().contains(shown));
    }
    QDir(folder).removeRecursively();
}

// A token with a line end in it would add request headers of its own ("TOK\r\nX-Injected: 1"): it
// is refused, with the reason where the user looks, and no request goes; nor from the environment.
TEST_F(Usage, ATokenThatIsNoPlainTokenIsRefusedWithAReasonAndNeverSent) {
    const QString path = dir.filePath("home/.claude/.credentials.json");
    for (const QString& token :
         {QStringLiteral("TOK\r\nX-Injected: 1"), QStringLiteral("TOK\tX"), QStringLiteral("TOK X"),
          QStringLiteral("T\u00d6K"), QStringLiteral("TOK\u0085")}) {
        SCOPED_TRACE(token.toStdString());
        writeToken(token);
        makeManager();
        published.clear();
        manager->fetchUsage();
        ASSERT_EQ(published.size(), 1);
        EXPECT_FALSE(published[0].has_value());
        ASSERT_TRUE(manager->lastFailure());
        EXPECT_EQ(AIUsagePopover::failureText(*manager->lastFailure()),
                  "The sign-in token in " + path +
                      " holds a control character, a blank or a character outside ASCII: it is not sent");
    }
    QFile::remove(path);
    qputenv("CLAUDE_CODE_OAUTH_TOKEN", "ENV\r\nX-Injected: 1\n");
    makeManager();
    manager->fetchUsage(true);
    ASSERT_TRUE(manager->lastFailure());
    EXPECT_TRUE(AIUsagePopover::failureText(*manager->lastFailure())
                    .startsWith("The sign-in token in CLAUDE_CODE_OAUTH_TOKEN"));
    qunsetenv("CLAUDE_CODE_OAUTH_TOKEN");
    EXPECT_EQ(manager->requestsSent(), 0);
    testsupport::drainEvents();
    EXPECT_TRUE(server.requests.isEmpty());

    // A good token afterwards goes, as it is, and nothing else with it.
    writeToken("TOK-good_1.2~3+4/5=");
    manager->fetchUsage(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == 1; }, testsupport::kPatienceMs));
    EXPECT_EQ(server.requests[0].header("authorization"), "Bearer TOK-good_1.2~3+4/5=");
    EXPECT_TRUE(server.requests[0].header("x-injected").isEmpty());
}

TEST(UsageRetryAfter, SecondsOrAnHttpDate) {
    const QDateTime now = QDateTime::fromString("2031-05-04T10:00:00Z", Qt::ISODate);
    struct Case {
        QByteArray value;
        std::optional<qint64> seconds;
    };
    for (const Case& c : {Case{"120", 120}, Case{" 0 ", 0}, Case{"Sun, 04 May 2031 10:02:30 GMT", 150},
                          Case{"Sun, 06 Nov 1994 08:49:37 GMT", 0}, Case{"-5", std::nullopt},
                          Case{"1.5", std::nullopt}, Case{"soon", std::nullopt}, Case{"", std::nullopt},
                          Case{"Sunday, 04-May-31 10:02:30 GMT", std::nullopt},
                          Case{"Sun, 31 Feb 2031 10:02:30 GMT", std::nullopt}})
        EXPECT_EQ(aiusage::retryAfterSeconds(c.value, now), c.seconds) << c.value.toStdString();
}

// A 429 that says how long to wait is heeded: no request goes before then, neither by the poll nor
// by the refresh button, and the popover says when the next try is; while polling, that try is
// made then.
TEST_F(Usage, ARateLimitIsWaitedOutAndTheNextTryIsSaid) {
    writeToken("tok");
    server.answers = {{429, R"({"error":"slow down"})", false, -1, {{"Retry-After", "2"}}}};
    QWidget content;
    content.resize(400, 300);
    AIUsageBadge badge(&content);
    AIUsagePopoverController controller(*manager);
    controller.attach(&content, &badge);
    int failures = 0;
    manager->onFailure = [&] {
        ++failures;
        controller.publishFailure();
    };
    manager->startPolling(300);
    ASSERT_TRUE(waitForStatus(429));
    ASSERT_TRUE(manager->lastFailure());
    ASSERT_TRUE(manager->lastFailure()->retryAt);
    const QDateTime retryAt = *manager->lastFailure()->retryAt;
    EXPECT_LE(QDateTime::currentDateTimeUtc().msecsTo(retryAt), 2000);
    EXPECT_EQ(manager->retryAt(), retryAt);

    // The refresh button asks at once: nothing goes, and the panel says when the next try is.
    controller.toggleUsagePopover();
    ASSERT_TRUE(controller.popover());
    const int before = failures;
    controller.popover()->refreshButton()->click();
    EXPECT_EQ(failures, before + 1);
    EXPECT_TRUE(controller.popover()->refreshButton()->isEnabled()) << "the button is free again";
    EXPECT_EQ(manager->requestsSent(), 1);
    const QString next = "Next try at " + retryAt.toLocalTime().toString("HH:mm:ss");
    bool said = false;
    for (QLabel* label : controller.popover()->contentStack()->findChildren<QLabel*>())
        said = said || label->text().contains(next);
    EXPECT_TRUE(said) << next.toStdString();

    // Then the one try goes, without the poll's interval.
    server.answers = {{200, R"({"five_hour":{"utilization":3}})"}};
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->requestsSent() == 2; }, testsupport::kPatienceMs));
    EXPECT_GE(QDateTime::currentDateTimeUtc(), retryAt);
    ASSERT_TRUE(waitForStatus(200));
    EXPECT_FALSE(manager->retryAt());
    EXPECT_FALSE(manager->lastFailure());

    // A wait longer than the program heeds is cut to its bound.
    server.answers = {{429, "", false, -1, {{"Retry-After", "999999999"}}}};
    manager->fetchUsage(true);
    ASSERT_TRUE(waitForStatus(429));
    ASSERT_TRUE(manager->retryAt());
    EXPECT_LE(QDateTime::currentDateTimeUtc().secsTo(*manager->retryAt()),
              AIUsageManager::kMaxRetryAfterSeconds);
    manager->stopPolling();
}

TEST_F(Usage, ACredentialsFileOthersMayReadIsUsedAndNotedOnce) {
    writeToken("shared");
    const QString path = dir.filePath("home/.claude/.credentials.json");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::ReadOther));
    QStringList told;
    manager->onNotice = [&](const QString& text) { told << text; };
    manager->fetchUsage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == 1; }, testsupport::kPatienceMs));
    EXPECT_EQ(server.requests[0].header("authorization"), "Bearer shared");
    const QString note = "Permissions 0644 of " + path + " let other users read the token";
    EXPECT_EQ(log().count(note), 1) << log().toStdString();
    // The user is told where they look, not only in the log.
    EXPECT_EQ(told, QStringList{"Other users can read " + path +
                                " (mode 0644): chmod 600 keeps the sign-in "
                                "token private"});

    // A refused token makes the next request read the file again: the note is not repeated.
    ASSERT_TRUE(waitForPublished(1));
    server.answers = {{401, "{}"}};
    manager->fetchUsage();
    ASSERT_TRUE(waitForStatus(401));
    manager->fetchUsage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == 3; }, testsupport::kPatienceMs));
    EXPECT_EQ(log().count(note), 1);
    EXPECT_EQ(told.size(), 1);

    // A private file is used without a word.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    makeManager();
    manager->fetchUsage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == 4; }, testsupport::kPatienceMs));
    EXPECT_EQ(log().count("let other users read the token"), 1);
}

TEST_F(Usage, PollingFetchesAtOnceAndANewIntervalOnlyRestartsRunningPolling) {
    writeToken("t");
    manager->updateInterval(600);
    EXPECT_FALSE(manager->isPolling());
    EXPECT_EQ(manager->requestsSent(), 0);
    manager->startPolling(300);
    EXPECT_TRUE(manager->isPolling());
    EXPECT_EQ(manager->pollIntervalMs(), 300000);
    EXPECT_EQ(manager->requestsSent(), 1);
    manager->updateInterval(1800);
    EXPECT_EQ(manager->pollIntervalMs(), 1800000);
    EXPECT_EQ(manager->requestsSent(), 2);
    manager->stopPolling();
    EXPECT_FALSE(manager->isPolling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == 2; }, testsupport::kPatienceMs));
}

TEST(UsageLog, StaysUnderItsLimitKeepingTheNewestLines) {
    QTemporaryDir dir;
    AIUsageLog log(dir.filePath("deep/folder/aiusage.log"));
    const QString filler(200, QChar('x'));
    for (int i = 0; i < 2000; ++i) log.write(QStringLiteral("line %1 ").arg(i) + filler);
    QFile f(log.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    EXPECT_LE(all.size(), AIUsageLog::kMaxBytes);
    EXPECT_TRUE(all.contains("line 1999 "));
    EXPECT_FALSE(all.contains("line 0 "));
    EXPECT_TRUE(all.startsWith("[")) << "trimmed at a line's start";
}
