// The footer badge, the popover and the popover's opening and closing, offscreen, and both in every
// colour theme.
#include "aiusage/AIUsageBadge.h"
#include "aiusage/AIUsageLevel.h"
#include "aiusage/AIUsageManager.h"
#include "aiusage/AIUsagePopover.h"
#include "aiusage/AIUsagePopoverController.h"
#include "chrome/ChromeStyle.h"
#include "chrome/WrappedText.h"
#include "localisation/Loc.h"
#include "platform/Defaults.h"
#include "support/Artifacts.h"
#include "support/HostileText.h"
#include "support/ThemeContrast.h"
#include "support/Waits.h"

#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Builds an answer that holds only the five-hour window at the given utilization, with no reset
// time and fetched at the current moment, so a badge's text and colour depend on that one number.
AIUsageData withFiveHour(double utilization) {
    AIUsageData data;
    data.fiveHour = AIUsageCategory{utilization, std::nullopt};
    data.fetchedAt = QDateTime::currentDateTimeUtc();
    return data;
}

// Collects the text of every QLabel under the popover's content stack, searching nested children
// too. Tests that compare the result to a one-item list rely on the panel then holding exactly one
// label.
QStringList labelTexts(const AIUsagePopover& popover) {
    QStringList out;
    for (const QLabel* label : popover.contentStack()->findChildren<QLabel*>()) out << label->text();
    return out;
}

// A fixed zone for the dates the popover writes out.
class BerlinTime {
public:
    // Keeps the TZ value the process had, then sets Berlin, so dates the popover writes in local
    // time come out the same on every machine.
    BerlinTime() : saved_(qgetenv("TZ")) { setZone("Europe/Berlin"); }
    // Runs at scope end, so later tests see the process's zone again: an empty saved value unsets
    // TZ, any other value is written back.
    ~BerlinTime() { saved_.isEmpty() ? (qunsetenv("TZ"), tzset()) : setZone(saved_); }

private:
    // tzset makes the C library re-read TZ, so local-time conversions made after the change use
    // the new zone.
    static void setZone(const QByteArray& zone) {
        qputenv("TZ", zone);
        tzset();
    }
    QByteArray saved_;
};

// The badges at every level and three popovers, over the window of the active theme.
std::unique_ptr<QWidget> badgesAndPopovers() {
    // Four badge slots 96 wide with an 8-pixel margin, plus 480 for the popovers to the right.
    auto host = themetest::makeHost(4 * 96 + 8 + 480, 320);
    // One answer per badge state: 12 takes the lowest level colour, 64.2 orange, 91 red, and no
    // answer at all the grey no-data look.
    const std::optional<AIUsageData> states[] = {withFiveHour(12), withFiveHour(64.2), withFiveHour(91),
                                                 std::nullopt};
    for (int i = 0; i < 4; ++i) {
        auto* badge = new AIUsageBadge(host.get());
        badge->update(states[i]);
        // Slot i starts at 8 + 96·i, so the fourth badge starts at 296; with the 80-wide minimum
        // hint the slots leave a 16-pixel gap.
        badge->setGeometry(8 + 96 * i, 6, badge->sizeHint().width(), 22);
        badge->show();
    }
    // Times a fixed way from one moment, so that every build writes the same texts.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    AIUsageData data;
    // Resets two hours ten minutes and three days ahead, fetched 40 seconds earlier, all counted
    // from the same moment.
    data.fiveHour = AIUsageCategory{42, now.addSecs(2 * 3600 + 600)};
    data.sevenDay = AIUsageCategory{67, now.addDays(3)};
    data.sevenDayOpus = AIUsageCategory{88, now.addDays(3)};
    data.fetchedAt = now.addSecs(-40);
    auto* withData = new AIUsagePopover(host.get());
    // Starts at 4·96 + 16 = 400, right of the badge row.
    withData->setGeometry(4 * 96 + 16, 0, AIUsagePopover::kWidth, 300);
    withData->update(data, 200);
    withData->show();
    // Two panels with no numbers, one per status: 401 sits at x = 8 and 429 at x = 8 + 150 = 158,
    // both at y = 60 below the badges.
    for (int status : {401, 429}) {
        auto* noData = new AIUsagePopover(host.get());
        noData->setGeometry(8 + 150 * (status == 429), 60, AIUsagePopover::kWidth, 300);
        noData->update(std::nullopt, status);
        noData->show();
    }
    return host;
}

} // namespace

// Before any update the badge shows the dash.
TEST(UsageBadge, ShowsTheFiveHourWindowInItsLevelColour) {
    AIUsageBadge badge;
    EXPECT_EQ(badge.text(), QString::fromUtf8("AI —"));
    const struct {
        double utilization;
        const char* text;
        theme::Ink colour;
    } cases[] = {
        {79.9, "AI 79%", UiRole::orange},
        {80.0, "AI 80%", UiRole::red},
        {49.99, "AI 49%", aiusage::levelColor(0)},
        {50, "AI 50%", UiRole::orange},
        // However large or odd the number, the badge shows one it can hold.
        {999.9, "AI 999%", UiRole::red},
        {1000, "AI >999%", UiRole::red},
        {1e308, "AI >999%", UiRole::red},
        {std::numeric_limits<double>::infinity(), "AI >999%", UiRole::red},
        {-5, "AI 0%", aiusage::levelColor(0)},
        {std::nan(""), "AI 0%", aiusage::levelColor(0)},
        {130, "AI 130%", UiRole::red},
    };
    // The cases trace the rules: the percentage is cut toward zero (79.9 shows 79 and stays
    // orange), 50 starts orange and 80 starts red, 1000 and above show ">999%", and negative or
    // NaN input shows 0% in the lowest colour.
    for (const auto& c : cases) {
        badge.update(withFiveHour(c.utilization));
        EXPECT_EQ(badge.text(), c.text);
        // Dot and text take the same level colour.
        EXPECT_EQ(badge.dotColor(), c.colour.color()) << c.text;
        EXPECT_EQ(badge.textColor(), c.colour.color()) << c.text;
    }
    // Any value under 50 shares one colour with zero, and that colour differs from orange.
    EXPECT_EQ(aiusage::levelColor(49.99), aiusage::levelColor(0));
    EXPECT_NE(aiusage::levelColor(0), theme::Ink(UiRole::orange));

    // Without the five-hour window: grey, whatever else there is; the last percentage stays.
    AIUsageData noFiveHour;
    // A seven-day window at 90 alone does not colour the badge: only the five-hour window counts.
    noFiveHour.sevenDay = AIUsageCategory{90, std::nullopt};
    for (const std::optional<AIUsageData>& data :
         {std::optional<AIUsageData>(noFiveHour), std::optional<AIUsageData>()}) {
        badge.update(data);
        EXPECT_EQ(badge.text(), QString::fromUtf8("AI —"));
        EXPECT_EQ(badge.dotColor(), theme::color(UiRole::icon));
        EXPECT_EQ(badge.textColor(), theme::color(UiRole::secondaryText));
    }
    // 130 is the value from the last case above; updates without a five-hour window leave it in
    // place.
    EXPECT_DOUBLE_EQ(badge.utilization(), 130);
    // "AI —" is short, so the hint falls back to the minimum width at the fixed height of 22.
    EXPECT_EQ(badge.sizeHint(), QSize(AIUsageBadge::kMinWidth, 22))
        << "a short label keeps the badge 80 wide";

    // A press and release inside the badge counts as one click.
    int clicks = 0;
    badge.onClick = [&] { ++clicks; };
    badge.resize(badge.sizeHint());
    QTest::mouseClick(&badge, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    // The release at x = 200 lies outside the 80-wide badge, so onClick is not called.
    QTest::mousePress(&badge, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&badge, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(clicks, 1) << "released outside: no click";
}

TEST(UsagePopover, ResetAndAgeTexts) {
    BerlinTime zone;
    std::string language = "en";
    // The first callable reads `language` by reference, so assigning to it switches the interface
    // language between calls.
    Loc::setEnvironment(
        {[&] { return language; }, [](const std::string&) {}, [] { return std::vector<std::string>{}; }});
    // A fixed moment; with Berlin summer time (UTC+2) it is 12:00 local.
    const QDateTime now = QDateTime::fromString("2031-05-04T10:00:00Z", Qt::ISODate);
    // The words and the date of the interface's language: English and German.
    const struct {
        qint64 secondsAhead;
        QString en, de;
    } cases[] = {
        {2 * 3600 + 5 * 60 + 30, "in 2h 5m", QString::fromUtf8("in 2 Std. 5 Min.")},
        {59, "in 0m", QString::fromUtf8("in 0 Min.")},
        {3600, "in 1h 0m", QString::fromUtf8("in 1 Std. 0 Min.")},
        {0, "now", "jetzt"},
        {-10, "now", "jetzt"},
        {89999, "in 24h 59m", QString::fromUtf8("in 24 Std. 59 Min.")},
        {90000, "Mon, May 5, 13:00", QString::fromUtf8("Mo., 5. Mai 13:00")},
    };
    // 2h 5m 30s shows "in 2h 5m": seconds are dropped, so 59 s shows "in 0m". Zero or past resets
    // show "now". 89999 s is 24h 59m 59s, still a countdown; 90000 s (25 hours) switches to a
    // date: 11:00 UTC on May 5 is 13:00 in Berlin.
    for (const auto& c : cases) {
        language = "en";
        EXPECT_EQ(AIUsagePopover::formatReset(now.addSecs(c.secondsAhead), now), c.en) << c.secondsAhead;
        language = "de";
        EXPECT_EQ(AIUsagePopover::formatReset(now.addSecs(c.secondsAhead), now), c.de) << c.secondsAhead;
    }
    language = "en";
    // Three seconds reads as just now; 3700 s stays counted in seconds rather than turning into
    // hours.
    EXPECT_EQ(AIUsagePopover::ageText(now.addSecs(-3), now), QString::fromUtf8("↻ just now"));
    EXPECT_EQ(AIUsagePopover::ageText(now.addSecs(-3700), now), QString::fromUtf8("↻ 3700s ago"));
    language = "de";
    EXPECT_EQ(AIUsagePopover::ageText(now.addSecs(-3), now), QString::fromUtf8("↻ gerade eben"));
    EXPECT_EQ(AIUsagePopover::ageText(now.addSecs(-3700), now), QString::fromUtf8("↻ vor 3700s"));
    // An empty environment is set back so later tests do not keep the German switch.
    Loc::setEnvironment({});
}

TEST(UsagePopover, HeightsFollowTheWindowsShown) {
    const QDateTime now = QDateTime::fromString("2031-05-04T10:00:00Z", Qt::ISODate);
    AIUsagePopover popover;
    // An injected clock, so reset and age texts do not depend on when the test runs.
    popover.now = [now] { return now; };
    // Height 200 puts the bottom edge at y = 199.
    popover.setGeometry(10, 0, AIUsagePopover::kWidth, 200);

    AIUsageData full;
    // 7530 s is 2h 5m 30s, shown as "Reset: in 2h 5m"; the same window fills all four slots.
    const AIUsageCategory window{130, now.addSecs(7530)};
    full.fiveHour = full.sevenDay = full.sevenDayOpus = full.sevenDaySonnet = window;
    full.extraUsageEnabled = true;
    full.fetchedAt = now.addSecs(-3);
    popover.update(full, 200);
    // 280 pixels; compared with 242 for three windows in the artifact test, each window row adds
    // 48.
    EXPECT_EQ(popover.height(), 30 + 34 + 4 * 48 + 24);
    // The panel grows upward: its height went from 200 to 280 while the bottom stayed at 199.
    EXPECT_EQ(popover.geometry().bottom(), 199) << "the bottom edge stays";
    const QStringList texts = labelTexts(popover);
    // "0%" comes from the extra-usage row, enabled here without a utilization.
    for (const char* expected : {"Claude Code Usage", "Session (5h)", "Weekly (All Models)", "Weekly (Opus)",
                                 "Weekly (Sonnet)", "Extra Usage", "130%", "Reset: in 2h 5m", "0%"})
        EXPECT_TRUE(texts.contains(expected)) << expected;
    EXPECT_TRUE(texts.contains(QString::fromUtf8("↻ just now")));

    AIUsageData empty;
    empty.fetchedAt = now;
    popover.update(empty, 200);
    // An answer with no windows leaves a 54-pixel panel.
    EXPECT_EQ(popover.height(), 54);
    const struct {
        int status;
        const char* text;
    } statuses[] = {
        {AIUsageManager::kNoTokenStatus, "No Claude Code Token"},
        {0, "Waiting for the first answer…"},
        {401, "Invalid token — please sign in again"},
        {403, "Invalid token — please sign in again"},
        {429, "API rate limited (429) — please wait"},
        {500, "No data (HTTP 500)"},
    };
    // Each status without numbers shows exactly one label; 401 and 403 share a text.
    for (const auto& s : statuses) {
        popover.update(std::nullopt, s.status);
        EXPECT_EQ(labelTexts(popover), QStringList{QString::fromUtf8(s.text)});
        // The whole state is shown, on as many lines as the panel's width needs (it was cut off
        // in the middle of a word), and the panel is as tall as they are.
        const auto labels = popover.contentStack()->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 1);
        const QLabel* label = labels.front();
        // A label at least as tall as its height-for-width shows all its wrapped lines.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << s.text;
        // The panel is the 30-pixel top plus the state label.
        EXPECT_EQ(popover.height(), 30 + label->height());
    }
    bool refreshed = false;
    // A refresh click calls onRefresh and disables the button until setRefreshDone enables it
    // again, so repeated clicks do not stack requests.
    popover.onRefresh = [&] { refreshed = true; };
    popover.refreshButton()->click();
    EXPECT_TRUE(refreshed);
    EXPECT_FALSE(popover.refreshButton()->isEnabled());
    popover.setRefreshDone();
    EXPECT_TRUE(popover.refreshButton()->isEnabled());
}

// A refresh that failed: the old numbers stay, under a line that says what went wrong and when the
// numbers came; without numbers, the failure is the state.
TEST(UsagePopover, AFailureShowsOverTheOldNumbersWithTheTimeOfTheLastGoodAnswer) {
    // The last good answer's time is written in local time, so the zone is pinned.
    BerlinTime zone;
    const QDateTime now = QDateTime::fromString("2031-05-04T10:00:00Z", Qt::ISODate);
    AIUsagePopover popover;
    popover.now = [now] { return now; };
    popover.setGeometry(10, 0, AIUsagePopover::kWidth, 200);
    AIUsageData data;
    // 1e308 is past what the panel writes, so it shows ">999%", as the badge does.
    data.fiveHour = AIUsageCategory{1e308, std::nullopt};
    data.fetchedAt = now.addSecs(-600);
    popover.update(data, 200);
    // Height without a failure line, to show the failure line adds height.
    const int plain = popover.height();
    EXPECT_TRUE(labelTexts(popover).contains(">999%"));

    const struct {
        AIUsageFailure failure;
        const char* text;
    } cases[] = {
        {{AIUsageFailure::Kind::httpStatus, 500, now}, "Refresh failed (HTTP 500)"},
        {{AIUsageFailure::Kind::noAnswer, 0, now}, "Refresh failed: no answer from the server"},
        {{AIUsageFailure::Kind::cutShort, 200, now}, "Refresh failed: the answer was cut short"},
        {{AIUsageFailure::Kind::unreadable, 200, now}, "Refresh failed: the answer held no usage data"},
    };
    for (const auto& c : cases) {
        // The failure's own status is passed as the status; the numbers from the last good answer
        // stay in the panel.
        popover.update(data, c.failure.httpStatus, c.failure);
        // 11:50 in Berlin: the answer came ten minutes ago, today.
        const QString expected = QString::fromUtf8(c.text) + "\nLast good answer: 11:50";
        EXPECT_TRUE(labelTexts(popover).contains(expected)) << labelTexts(popover).join(" | ").toStdString();
        EXPECT_TRUE(labelTexts(popover).contains(">999%"));
        EXPECT_GT(popover.height(), plain);
        // All of the failure's lines show.
        for (const QLabel* label : popover.contentStack()->findChildren<QLabel*>()) {
            if (label->text().startsWith("Refresh failed")) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << label->text().toStdString();
            }
        }
    }
    // Two days back is 10:00 UTC on May 2, 12:00 in Berlin, a Friday; an answer from another day
    // adds weekday and date.
    data.fetchedAt = now.addDays(-2);
    popover.update(data, 500, AIUsageFailure{AIUsageFailure::Kind::httpStatus, 500, now});
    EXPECT_TRUE(
        labelTexts(popover).contains("Refresh failed (HTTP 500)\nLast good answer: Fri, May 2, 12:00"))
        << labelTexts(popover).join(" | ").toStdString();

    // No numbers yet: the failure is what the panel says, unless the status has its own line.
    popover.update(std::nullopt, 0, AIUsageFailure{AIUsageFailure::Kind::noAnswer, 0, now});
    EXPECT_EQ(labelTexts(popover), QStringList{"Refresh failed: no answer from the server"});
    // Status 500 has its own no-data line, which wins over the failure's text.
    popover.update(std::nullopt, 500, AIUsageFailure{AIUsageFailure::Kind::httpStatus, 500, now});
    EXPECT_EQ(labelTexts(popover), QStringList{"No data (HTTP 500)"});
}

// A failure that names a file says all of it: a path longer than the panel is wide breaks where it
// must, with the numbers and without, and no character of it is cut off at the right.
TEST(UsagePopover, AFailureNamingALongPathShowsAllOfIt) {
    // A reason much longer than the 220-wide panel, with a path that has no spaces to break at.
    const QString reason = QStringLiteral(
        "/home/someone-with-a-long-name/.config/claude-code-profiles/work/.credentials.json was not "
        "read: it is a FIFO (a named pipe), not a file");
    AIUsageFailure failure{AIUsageFailure::Kind::noToken, AIUsageManager::kNoTokenStatus,
                           QDateTime::currentDateTimeUtc()};
    failure.reason = LocText(reason);
    // Run once without numbers and once with them, as the failure line is laid out differently in
    // each.
    for (const bool withNumbers : {false, true}) {
        SCOPED_TRACE(withNumbers);
        AIUsagePopover popover;
        popover.setGeometry(10, 0, AIUsagePopover::kWidth, 200);
        popover.update(withNumbers ? std::optional(withFiveHour(40)) : std::nullopt,
                       AIUsageManager::kNoTokenStatus, failure);
        const chrome::WrappedText* shown = nullptr;
        // The reason may be followed by more lines, so only its start is matched.
        for (const auto* text : popover.contentStack()->findChildren<chrome::WrappedText*>())
            if (text->text().startsWith(reason)) shown = text;
        ASSERT_TRUE(shown) << labelTexts(popover).join(" | ").toStdString();
        // isWhole together with a height of at least height-for-width says no line is dropped; the
        // right edge within the popover's width says no character is clipped.
        EXPECT_TRUE(shown->isWhole());
        EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()));
        EXPECT_LE(shown->geometry().right(), popover.width());
    }
}

TEST(UsagePopover, OpensAboveTheBadgeAndClosesOnAnyClickButItsOwn) {
    // The panel keeps 8 pixels from each side of a 400-wide window: 400 − 220 − 8 = 172 at the
    // right, 8 at the left. When 200 is too narrow for both, the right margin is kept and the
    // result is 200 − 220 − 8 = −28.
    EXPECT_EQ(AIUsagePopoverController::popoverX(300, 400), 172);
    EXPECT_EQ(AIUsagePopoverController::popoverX(60, 400), 8);
    EXPECT_EQ(AIUsagePopoverController::popoverX(395, 400), 172);
    EXPECT_EQ(AIUsagePopoverController::popoverX(100, 200), -28) << "too narrow: the right edge wins";

    QTemporaryDir dir;
    // The defaults file lives in a temporary directory removed when the test ends.
    Defaults defaults(dir.filePath("defaults.json"));
    AIUsageManager manager(defaults);
    AIUsagePopoverController controller(manager);
    QWidget content;
    content.resize(400, 300);
    auto* other = new QWidget(&content);
    other->setGeometry(0, 0, 100, 100);
    auto* badge = new AIUsageBadge(&content);
    badge->setGeometry(260, 270, 80, 22);
    // The badge's click toggles the popover: a click on the badge both opens it and closes it.
    badge->onClick = [&] { controller.toggleUsagePopover(); };
    controller.attach(&content, badge);
    content.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));

    QTest::mouseClick(badge, Qt::LeftButton, {}, QPoint(40, 11));
    AIUsagePopover* popover = controller.popover();
    ASSERT_NE(popover, nullptr);
    // The panel's bottom edge lies 48 pixels above the window's bottom, at 252.
    EXPECT_EQ(popover->geometry().bottom() + 1, 300 - 48) << "it stands on the badge's gap";
    // The badge spans 260 to 340 in a 400-wide window, so the right clamp gives 172.
    EXPECT_EQ(popover->geometry().left(), 172);
    EXPECT_EQ(popover->width(), 220);
    // The manager has had no answer yet, so status 0 shows the waiting line.
    EXPECT_EQ(labelTexts(*popover), QStringList{QString::fromUtf8("Waiting for the first answer…")});

    // Its own clicks keep it; a click on the badge closes it once; one elsewhere closes it and
    // still reaches its target.
    QTest::mouseClick(popover, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_NE(controller.popover(), nullptr);
    // The badge's click closes the open panel once; it is not closed by the outside-click rule and
    // then reopened by the toggle.
    QTest::mouseClick(badge, Qt::LeftButton, {}, QPoint(40, 11));
    EXPECT_EQ(controller.popover(), nullptr);
    QTest::mouseClick(badge, Qt::LeftButton, {}, QPoint(40, 11));
    ASSERT_NE(controller.popover(), nullptr);
    int otherClicks = 0;
    // Counts presses that reach the other widget; returning false lets each event go on to its
    // target, so the count shows the outside click was not swallowed when the panel closed.
    class Counter : public QObject {
    public:
        explicit Counter(int& n) : n_(n) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseButtonPress) ++n_;
            return false;
        }
        int& n_;
    } counter(otherClicks);
    other->installEventFilter(&counter);
    // A right-button click elsewhere also closes the panel.
    QTest::mouseClick(other, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(controller.popover(), nullptr);
    EXPECT_EQ(otherClicks, 1);

    // Published results reach the badge and an open popover; hiding the badge closes it.
    QTest::mouseClick(badge, Qt::LeftButton, {}, QPoint(40, 11));
    ASSERT_NE(controller.popover(), nullptr);
    // The refresh click disables the button; publishing a result enables it again.
    controller.popover()->refreshButton()->click();
    // Published data reaches both the badge and the open panel.
    controller.publish(withFiveHour(55));
    EXPECT_EQ(badge->text(), "AI 55%");
    EXPECT_TRUE(labelTexts(*controller.popover()).contains("Session (5h)"));
    EXPECT_TRUE(controller.popover()->refreshButton()->isEnabled());
    // Hiding the badge the panel belongs to closes the panel.
    badge->hide();
    EXPECT_EQ(controller.popover(), nullptr);
    // Lets queued events run before the widgets on the stack are destroyed.
    testsupport::drainEvents();
}

// Saves pictures on fixed dark backgrounds, apart from the themes, for people to look at.
TEST(UsagePopover, ArtifactBadgesAndPopover) {
    QWidget strip;
    // Same 96-pixel slots as the theme host, without the popover area.
    strip.resize(4 * 96 + 8, 34);
    strip.setStyleSheet("background: #1c1c1e;");
    const std::optional<AIUsageData> states[] = {withFiveHour(12), withFiveHour(64.2), withFiveHour(91),
                                                 std::nullopt};
    for (int i = 0; i < 4; ++i) {
        auto* badge = new AIUsageBadge(&strip);
        badge->update(states[i]);
        badge->setGeometry(8 + 96 * i, 6, badge->sizeHint().width(), 22);
    }
    strip.show();
    testsupport::snapshot(&strip).save(testsupport::artifactsDir() + "/usage-badges.png");

    const QDateTime now = QDateTime::currentDateTimeUtc();
    QWidget back;
    back.resize(480, 320);
    back.setStyleSheet("background: #101012;");
    AIUsageData data;
    data.fiveHour = AIUsageCategory{42, now.addSecs(2 * 3600 + 600)};
    data.sevenDay = AIUsageCategory{67, now.addDays(3)};
    data.sevenDayOpus = AIUsageCategory{88, now.addDays(3)};
    data.extraUsageEnabled = true;
    data.extraUsageUtilization = 5;
    data.fetchedAt = now.addSecs(-40);
    auto* withData = new AIUsagePopover(&back);
    withData->setGeometry(12, 0, AIUsagePopover::kWidth, 300);
    withData->update(data, 200);
    auto* noData = new AIUsagePopover(&back);
    noData->setGeometry(248, 0, AIUsagePopover::kWidth, 300);
    noData->update(std::nullopt, 429);
    back.show();
    testsupport::snapshot(&back).save(testsupport::artifactsDir() + "/usage-popover.png");
    // Three windows plus the extra-usage row: 30 + 34 + 3·48 + 24 = 242.
    EXPECT_EQ(withData->height(), 30 + 34 + 3 * 48 + 24);
}

// Only contrast is checked, since the clock-dependent texts would change every picture.
TEST(UsageThemes, ThemeContrastOfBadgesAndPopovers) {
    // The popover's ages and reset times are taken from the clock: its pictures are not compared.
    themetest::expectReadableInEveryTheme(QStringLiteral("usage"), badgesAndPopovers,
                                          themetest::Check::contrastOnly);
}

TEST(UsageThemes, ArtifactUsageInEveryTheme) {
    // Saves the same badges and popovers once per colour theme.
    themetest::saveEveryTheme(QStringLiteral("usage"), badgesAndPopovers);
}

// The usage service's answer is text from outside. The popover shows only what it parsed from it
// (percentages and dates) beside its own titles: an answer whose every field holds a hostile text
// shows none of it, and every label stays plain text.
TEST(UsagePopover, AnAnswerOfHostileTextsShowsNoneOfThem) {
    // A fixed moment for parsing, so the reset times that do parse are written the same way each
    // time.
    const QDateTime now = QDateTime::fromString("2025-01-01T12:00:00Z", Qt::ISODate);
    for (const auto& [name, raw] : testsupport::hostileTexts()) {
        SCOPED_TRACE(name);
        // The same hostile text fills every value and even a key, so any field the popover printed
        // raw would show it.
        QJsonObject window{{"utilization", raw}, {"resets_at", raw}};
        const QJsonObject answer{{"five_hour", window},
                                 {"seven_day", window},
                                 {"seven_day_opus", window},
                                 {"seven_day_sonnet", window},
                                 {"extra_usage", QJsonObject{{"is_enabled", raw}, {"utilization", raw}}},
                                 {raw, raw}};
        AIUsagePopover popover;
        popover.now = [now] { return now; };
        popover.setGeometry(10, 0, AIUsagePopover::kWidth, 400);
        // The popover is fed what the parser made of the answer, as in use.
        popover.update(aiusage::parseUsageJSON(answer, now), 200);
        for (const QLabel* label : popover.contentStack()->findChildren<QLabel*>()) {
            // Plain text keeps markup in any label from being interpreted.
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            // The hostile text is cut into runs of letters. Runs of three letters or fewer are
            // skipped, since they may turn up by chance in the popover's own titles.
            for (const QString& piece : raw.split(QRegularExpression("[^A-Za-z]+"), Qt::SkipEmptyParts)) {
                if (piece.size() <= 3) continue;
                EXPECT_FALSE(label->text().contains(piece)) << label->text().toStdString();
            }
        }
    }
}
