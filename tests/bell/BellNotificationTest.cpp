// Desktop notifications of the bell, observed on a private session bus by a recording
// notification daemon (python-dbusmock).
#include "BellTestSupport.h"
#include "localisation/Loc.h"
#include "support/Waits.h"

#include <QFile>
#include <QTest>

using namespace belltest;
using namespace std::chrono_literals;

namespace {

// One posted notification reduced to the two texts the tests compare, so an expected list can be
// written as brace pairs and checked with the defaulted equality.
struct Posted {
    QString summary;
    QString body;
    bool operator==(const Posted&) const = default;
};

// GoogleTest finds this printer through the argument's namespace and uses it in failure messages,
// showing a Posted as "{summary | body}" instead of raw bytes.
void PrintTo(const Posted& p, std::ostream* os) {
    *os << "{" << p.summary.toStdString() << " | " << p.body.toStdString() << "}";
}

// Keeps only summary and body of each recorded Notify call, in the order the daemon recorded them;
// app name, replaced id and actions are checked separately.
QList<Posted> posted(const QList<NotificationDaemon::Notify>& calls) {
    QList<Posted> list;
    for (const auto& call : calls) list << Posted{call.summary, call.body};
    return list;
}

// Three tabs: "build" (named) with two panes, tab 2 with two panes, tab 3 with one.
struct ThreeTabs {
    // Panes a and a2 make tab 1, b and b2 the named tab 2, c alone tab 3; only b and c get screen
    // text, the others stay blank.
    ScreenPane a{"pane-a"}, a2{"pane-a2"}, b{"pane-b"}, b2{"pane-b2"}, c{"pane-c"};

    // The last lines here are where the expected preview bodies "retry?" and "Continue?" come
    // from, without the trailing space of b's prompt.
    ThreeTabs() {
        b.show("make\r\nerror: disk full\r\nretry? ");
        c.show("Continue?\r\n");
    }
    void install(FakeBellHost& host) {
        // Each entry lists the tab's first pane, its second pane or none, its custom name and a
        // false flag; the position in the list gives the tab number, so the unnamed third tab is
        // called "Tab 3".
        host.tabs = {{&a, &a2, {}, false}, {&b, &b2, "build", false}, {&c, nullptr, {}, false}};
    }
};

} // namespace

// The table shows the rule: a "Dunmar" notification is posted only with bellOSNotification on and
// the ringing pane out of sight, and a "● name" preview only for the first pane of a background
// tab while the window is hidden or on another desktop, whatever the setting.
TEST_F(BellTest, NotificationsGoWhereTheUserCannotSeeTheBell) {
    useNotificationDaemon();
    ThreeTabs tabs;
    tabs.install(host);

    // The general text stands wherever the ringing pane gives no tab to name: the tab on show, a
    // second pane, or a freed (null) pane.
    const QString general = "A terminal needs your attention";
    const QString buildNeeds = "\"build\" needs your attention";
    const Posted buildPreview{"● build", "retry?"};
    enum class Window { hidden, inFront, notKey, otherDesktop };
    struct Case {
        const char* what;
        Window window;
        int activeTab;
        BellPane* pane;
        bool osNotification;
        QList<Posted> expected;
    };
    // Each row is description, window state, index of the tab on show, ringing pane, notification
    // setting and the expected posts in order; for example, row two rings b while tab 0 is on show
    // in a hidden window and expects the named text, then b's preview.
    const Case cases[] = {
        {"hidden, the tab on show rings", Window::hidden, 0, &tabs.a, true, {{"Dunmar", general}}},
        {"hidden, a background tab rings",
         Window::hidden,
         0,
         &tabs.b,
         true,
         {{"Dunmar", buildNeeds}, buildPreview}},
        {"hidden, an unnamed background tab",
         Window::hidden,
         0,
         &tabs.c,
         true,
         {{"Dunmar", "\"Tab 3\" needs your attention"}, {"● Tab 3", "Continue?"}}},
        {"hidden, a background tab's second pane", Window::hidden, 0, &tabs.b2, true, {{"Dunmar", general}}},
        {"hidden, a freed pane", Window::hidden, 0, nullptr, true, {{"Dunmar", general}}},
        {"in front on another tab, the background tab rings",
         Window::inFront,
         0,
         &tabs.b,
         true,
         {{"Dunmar", buildNeeds}}},
        {"in front on another tab, its second pane rings",
         Window::inFront,
         0,
         &tabs.b2,
         true,
         {{"Dunmar", general}}},
        {"in front, the tab on show rings", Window::inFront, 0, &tabs.a, true, {}},
        {"in front, the second pane on show rings", Window::inFront, 0, &tabs.a2, true, {}},
        {"in front, a freed pane", Window::inFront, 0, nullptr, true, {}},
        {"in front on that very tab", Window::inFront, 1, &tabs.b, true, {}},
        {"visible on that tab but not key", Window::notKey, 1, &tabs.b, true, {{"Dunmar", general}}},
        {"on another desktop, a background tab",
         Window::otherDesktop,
         0,
         &tabs.b,
         true,
         {{"Dunmar", buildNeeds}, buildPreview}},
        {"notifications off, hidden, a background tab", Window::hidden, 0, &tabs.b, false, {buildPreview}},
        {"notifications off, hidden, the tab on show", Window::hidden, 0, &tabs.a, false, {}},
    };

    // Each case starts from showInFront on the current desktop and changes only what its Window
    // value names, so the previous case's window state does not carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.showInFront();
        host.onCurrentDesktop = true;
        if (c.window == Window::hidden) host.hide();
        if (c.window == Window::notKey) host.key = false;
        if (c.window == Window::otherDesktop) host.onCurrentDesktop = false;
        host.activeTab = c.activeTab;
        defaults->setValue("bellOSNotification", c.osNotification);

        // Moving the fake clock a second before every ring keeps each ring at a later time than
        // the previous case's.
        advance(1s);
        bell->ring(c.pane);
        // settledNotifies waits until the notification client is idle, so posts still on their way
        // are in the daemon's record when it is read.
        const auto calls = settledNotifies();
        EXPECT_EQ(posted(calls), c.expected);
        // Every post carries the application name and one action, "default" with an empty label,
        // which lets a click on it come back as ActionInvoked.
        for (const auto& call : calls) {
            EXPECT_EQ(call.appName, "Dunmar");
            EXPECT_EQ(call.actions, (QStringList{"default", ""}));
        }
        // Emptying the daemon's record keeps each case's expected list to its own ring.
        NotificationDaemon::shared().clearCalls();
    }

    // The mock's log file is a second record that a Notify call with the application name really
    // went over the bus.
    QFile log(NotificationDaemon::shared().logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Notify \"Dunmar\""));
}

// With the setting off only previews are posted, so every call here is a preview and the test can
// follow their replaced ids.
TEST_F(BellTest, APanesPreviewNotificationReplacesItsEarlierOneAndEachPaneHasItsOwn) {
    useNotificationDaemon();
    ThreeTabs tabs;
    tabs.install(host);
    host.hide();
    defaults->setValue("bellOSNotification", false); // only the previews

    bell->ring(&tabs.b);
    ASSERT_TRUE(waitForNotifies(1));
    // Waiting until the client is idle makes sure the id the daemon answered has been stored
    // before idFor reads it; zero would mean none was stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifications->isBusy(); }, testsupport::kPatienceMs));
    const quint32 first = notifications->idFor("bell-pane-b");
    ASSERT_NE(first, 0u);

    // The text starts with a line break, so the screen's last line becomes "retry now?".
    tabs.b.show("\r\nretry now? ");
    advance(1s);
    bell->ring(&tabs.b);
    advance(1s);
    bell->ring(&tabs.c);
    const auto calls = settledNotifies();
    // Three posts: b's first preview, b's second one replacing it, and c's own.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].replacesId, 0u);
    EXPECT_EQ(calls[1].replacesId, first) << "the same pane's preview takes the earlier one's place";
    EXPECT_EQ(calls[1].body, "retry now?");
    EXPECT_EQ(calls[2].replacesId, 0u) << "another pane's preview stands on its own";
    EXPECT_NE(notifications->idFor("bell-pane-c"), first);

    // A blank screen says that input is wanted.
    ScreenPane blank("pane-blank");
    // A fourth tab whose only pane shows nothing; its preview body is the "Input required" text.
    host.tabs.push_back({&blank, nullptr, {}, false});
    NotificationDaemon::shared().clearCalls();
    advance(1s);
    bell->ring(&blank);
    EXPECT_EQ(posted(settledNotifies()), (QList<Posted>{{"● Tab 4", "Input required"}}));
}

// The body must come out with <, > and & written as entities and the quotes left alone, so a
// server that reads markup shows the pane's text as it stands.
TEST_F(BellTest, ThePanesTextReachesTheNotificationAsTextNotMarkup) {
    useNotificationDaemon();
    ThreeTabs tabs;
    tabs.install(host);
    host.hide();
    defaults->setValue("bellOSNotification", false);
    tabs.b.show("\r\n<a href=\"https://x.example\">open</a> & <img src=\"file:///etc/passwd\"/>");
    bell->ring(&tabs.b);
    const auto calls = settledNotifies();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].body, "&lt;a href=\"https://x.example\"&gt;open&lt;/a&gt; &amp; "
                             "&lt;img src=\"file:///etc/passwd\"/&gt;");
}

// Five rings of one pane, each with new text, follow each other without waiting for the daemon.
TEST_F(BellTest, ABurstOfPreviewPostsOfOnePaneEndsWithItsNewestText) {
    useNotificationDaemon();
    ThreeTabs tabs;
    tabs.install(host);
    host.hide();
    defaults->setValue("bellOSNotification", false);

    // Posted faster than the daemon answers: the ones in between may be skipped, the newest not.
    for (int i = 0; i < 5; ++i) {
        tabs.b.show("\r\nquestion " + std::to_string(i));
        advance(1s);
        bell->ring(&tabs.b);
    }
    const auto calls = settledNotifies();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_LE(calls.size(), 5);
    EXPECT_EQ(calls.last().body, "question 4");
    // Every post after the first comes from the same pane, so each replaces an earlier id.
    for (int i = 1; i < calls.size(); ++i) EXPECT_NE(calls[i].replacesId, 0u);
}

TEST_F(BellTest, AnsweringANotificationAsksTheControllerForTheWindow) {
    useNotificationDaemon();
    ThreeTabs tabs;
    tabs.install(host);
    host.hide();

    bell->ring(&tabs.b); // a "Dunmar" notification and the preview of "build"
    ASSERT_EQ(settledNotifies().size(), 2);
    // Two ids are known after this ring: the plain notification's and the preview's.
    const QList<quint32> ids = notifications->knownIds();
    ASSERT_EQ(ids.size(), 2);
    const quint32 preview = notifications->idFor("bell-pane-b");

    // The mock emits ActionInvoked as if the preview were clicked; the manager answers with a
    // window request for its pane.
    NotificationDaemon::shared().emitActionInvoked(preview);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.windowRequestCount == 1; }, testsupport::kPatienceMs));
    EXPECT_EQ(host.windowRequests.last(), &tabs.b);

    // With exactly two ids known, the plain notification is whichever is not the preview.
    const quint32 plain = ids[0] == preview ? ids[1] : ids[0];
    NotificationDaemon::shared().emitActionInvoked(plain);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.windowRequestCount == 2; }, testsupport::kPatienceMs));
    EXPECT_EQ(host.windowRequests.last(), &tabs.b);

    // Another program's notification is none of ours; a freed pane's is answered without it.
    NotificationDaemon::shared().emitActionInvoked(preview + plain + 100);
    advance(1s);
    // A ring without a pane in a hidden window posts only the general notification, the third
    // call.
    bell->ring(nullptr);
    ASSERT_EQ(settledNotifies().size(), 3);
    quint32 freed = 0;
    // The third ring's id is the one not among the first two.
    for (quint32 id : notifications->knownIds())
        if (!ids.contains(id)) freed = id;
    NotificationDaemon::shared().emitActionInvoked(freed);
    // Waiting for at least three and then expecting exactly three shows the foreign id added no
    // request of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.windowRequestCount >= 3; }, testsupport::kPatienceMs));
    EXPECT_EQ(host.windowRequestCount, 3);
    // The freed pane's notification still asks for the window, with a null pane.
    EXPECT_EQ(host.windowRequests.last(), nullptr);
}

// Notification texts are formats with a placeholder for the tab's name; the name itself is text,
// never a format, whatever it contains.
TEST_F(BellTest, ATabNameWithFormatCharactersIsShownAsWritten) {
    useNotificationDaemon();
    ThreeTabs tabs;
    tabs.install(host);
    // The second tab is "build"; its new name is full of format specifiers that would be read as
    // arguments if the name were used as a format.
    host.tabs[1].customName = "100%@ %d %s %n done";
    host.hide();

    bell->ring(&tabs.b);
    EXPECT_EQ(posted(settledNotifies()),
              (QList<Posted>{{"Dunmar", "\"100%@ %d %s %n done\" needs your attention"},
                             {"● 100%@ %d %s %n done", "retry?"}}));

    // In another language the placeholder sits elsewhere in the text.
    defaults->setValue("appLanguage", "de");
    // Language, a setter that does nothing, and the list of preferred languages, all German, so
    // the texts come from the German translation.
    Loc::setEnvironment({[] { return std::string("de"); }, [](const std::string&) {},
                         [] { return std::vector<std::string>{"de"}; }});
    NotificationDaemon::shared().clearCalls();
    // Notifications go back on, so the first post is the general text with the name in the German
    // wording.
    defaults->setValue("bellOSNotification", true);
    advance(1s);
    bell->ring(&tabs.b);
    EXPECT_EQ(settledNotifies().first().body, "\"100%@ %d %s %n done\" benötigt Ihre Aufmerksamkeit");
}
