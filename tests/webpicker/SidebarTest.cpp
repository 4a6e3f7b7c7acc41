// The picker sidebar's display states and move buttons, without a browser.
#include "chrome/ElidedLabel.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "platform/Defaults.h"
#include "support/Artifacts.h"
#include "support/Waits.h"
#include "support/WebPickerTestAccess.h"
#include "webpicker/ChromeCDPClient.h"
#include "webpicker/PickEntry.h"
#include "webpicker/PickRowView.h"
#include "webpicker/WebPickerConnection.h"
#include "webpicker/WebPickerSidebarView.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The status light's expected grey and orange come from the theme, not from written-out values.
const QColor kGrey = theme::color(UiRole::icon);
const QColor kOrange = theme::color(UiRole::orange);

// Members are built in declaration order: the folder, then the defaults file inside it, then the
// sidebar reading them. Each test gets its own set.
struct SidebarFixture : ::testing::Test {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath("defaults.json")};
    WebPickerSidebarView sidebar{defaults};

    void SetUp() override { sidebar.resize(320, 420); }
};

} // namespace

TEST_F(SidebarFixture, TheThreeDisplayStates) {
    // A new sidebar is disconnected.
    EXPECT_EQ(sidebar.statusText(), "Not connected");
    EXPECT_EQ(sidebar.statusColor(), kGrey);
    EXPECT_FALSE(ui(sidebar).connectButton()->isHidden());
    EXPECT_TRUE(ui(sidebar).connectButton()->isEnabled());
    EXPECT_TRUE(ui(sidebar).pickButton()->isHidden());
    EXPECT_TRUE(ui(sidebar).disconnectButton()->isHidden());

    // The connecting text is shown exactly as given. Connect stays visible but cannot be pressed
    // again.
    sidebar.showConnectingState("Waiting for Chrome..");
    EXPECT_EQ(sidebar.statusText(), "Waiting for Chrome..");
    EXPECT_EQ(sidebar.statusColor(), kOrange);
    EXPECT_FALSE(ui(sidebar).connectButton()->isHidden());
    EXPECT_FALSE(ui(sidebar).connectButton()->isEnabled());

    struct Case {
        QString host;
        bool navigating;
        QString text;
        QColor light;
        bool pickEnabled;
    };
    // Three cases. An empty host shows "Connected". A host shows its own name. Navigating shows an
    // orange prompt and disables Pick.
    for (const Case& c : {Case{"", false, "Connected", WebPickerSidebarView::teal(), true},
                          Case{"example.com", false, "example.com", WebPickerSidebarView::teal(), true},
                          Case{"", true, "Navigate to a website", kOrange, false}}) {
        sidebar.showConnectedState(c.host, c.navigating);
        EXPECT_EQ(sidebar.statusText(), c.text);
        EXPECT_EQ(sidebar.statusColor(), c.light) << c.text.toStdString();
        EXPECT_FALSE(ui(sidebar).pickButton()->isHidden());
        EXPECT_EQ(ui(sidebar).pickButton()->isEnabled(), c.pickEnabled) << c.text.toStdString();
        EXPECT_TRUE(ui(sidebar).connectButton()->isHidden());
        EXPECT_FALSE(ui(sidebar).disconnectButton()->isHidden());
    }

    // A language change while not connected shows the disconnected state afresh.
    LanguageNotifier::shared().post();
    EXPECT_EQ(sidebar.statusText(), "Not connected");
    EXPECT_FALSE(ui(sidebar).connectButton()->isHidden());
    EXPECT_TRUE(ui(sidebar).connectButton()->isEnabled());
}

// A long host (or "Navigate to a website" in a narrow sidebar) ends in "…" short of the Disconnect
// button instead of running under it.
TEST_F(SidebarFixture, TheStatusEndsBeforeDisconnect) {
    // Shown, so the layout gives the label and button their real geometry.
    sidebar.show();
    for (const int width : {320, 240}) {
        sidebar.resize(width, 420);
        for (const QString& host :
             {QStringLiteral("a-rather-long-host-name.of-some.example.com"), QString()}) {
            sidebar.showConnectedState(host, host.isEmpty());
            QCoreApplication::processEvents();
            // A null result means the status label is not an ElidedLabel, and the test stops here.
            auto* status = qobject_cast<chrome::ElidedLabel*>(ui(sidebar).statusLabel());
            ASSERT_NE(status, nullptr);
            const QRect disconnect = ui(sidebar).disconnectButton()->geometry();
            // The label must end at least 8 pixels left of Disconnect.
            EXPECT_LE(status->geometry().right() + 8, disconnect.left()) << width;
            const QString shown = status->shownText();
            EXPECT_LE(status->fontMetrics().horizontalAdvance(shown), status->width()) << shown.toStdString();
            // Only a shortened text must end in the ellipsis, U+2026.
            if (shown != sidebar.statusText()) {
                EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            }
        }
    }
}

// The JSON address under the title names the port the browser is asked on: the browser choice's,
// or the free one taken when another program held it (it said 9222 whatever the port).
TEST_F(SidebarFixture, TheDebugAddressNamesThePortInUse) {
    QLabel* address = ui(sidebar).debugAddressLabel();
    // With no browser choice stored, the address names port 9222.
    EXPECT_EQ(address->text(), "localhost:9222/json");
    // Browser choice 1 gives port 9221. The state call after it is what puts the new port in the
    // label.
    defaults.setValue("webPickerBrowser", 1);
    sidebar.showDisconnectedState();
    EXPECT_EQ(address->text(), "localhost:9221/json");
    // A port override takes the place of the choice's port.
    sidebar.connection().cdp().setPortOverride(45123);
    sidebar.showConnectingState("Waiting for Chrome.");
    EXPECT_EQ(address->text(), "localhost:45123/json");
    EXPECT_EQ(address->toolTip(), QString::fromStdString(Loc::tooltipOpenDevToolsList("http://localhost:45123/json")));
    // The label is at least as wide as it asks to be, so the five-digit port is not cut.
    EXPECT_GE(address->width(), address->sizeHint().width()) << "the longer address is cut";
}

// A pick row has room for its markup line at the desktop's font size, and the line stops short of
// the remove button instead of running into it.
TEST(PickRow, HasRoomForItsLine) {
    PickEntry entry;
    entry.id = 1;
    entry.html = QStringLiteral("<button id=\"go\" class=\"btn primary\">Press me</button>");
    entry.color = pickColorFor(1).color;
    PickRowView row(entry);
    row.resize(260, row.height());
    row.show();
    // The markup line is the row's first QScrollArea, and its height is measured from the inner
    // widget's font.
    auto* line = row.findChild<QScrollArea*>();
    ASSERT_NE(line, nullptr);
    const int lineHeight = line->widget()->fontMetrics().height();
    EXPECT_EQ(row.height(), row.closedHeight());
    EXPECT_GE(row.closedHeight(), lineHeight + 8) << "the line is not cramped";
    EXPECT_GE(line->height(), lineHeight) << "the line is not cut";
    EXPECT_LE(line->geometry().right() + 8, row.removeButton()->geometry().left());
    // Opening the row adds room for at least two more lines.
    EXPECT_GE(row.openHeight(), row.closedHeight() + 2 * lineHeight);
}

TEST_F(SidebarFixture, MoveButtons) {
    sidebar.setMoveButtonsEnabled(false, false);
    EXPECT_TRUE(ui(sidebar).moveUpButton()->isHidden());
    EXPECT_TRUE(ui(sidebar).moveDownButton()->isHidden());
    // Either flag shows both buttons, but each button is enabled only by its own flag.
    sidebar.setMoveButtonsEnabled(true, false);
    EXPECT_FALSE(ui(sidebar).moveUpButton()->isHidden());
    EXPECT_FALSE(ui(sidebar).moveDownButton()->isHidden());
    EXPECT_TRUE(sidebar.isMoveUpEnabled());
    EXPECT_FALSE(sidebar.isMoveDownEnabled());
    int moved = 0;
    // Clicking Move Up calls onMoveUp exactly once.
    sidebar.onMoveUp = [&] { ++moved; };
    ui(sidebar).moveUpButton()->click();
    EXPECT_EQ(moved, 1);
}

// Saves an image of each state for inspection, once each state's animations have ended. SUCCEED
// records a pass, since there are no checks beyond the waits.
TEST_F(SidebarFixture, ArtifactThreeStates) {
    sidebar.show();
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd({&sidebar}));
    testsupport::snapshot(&sidebar).save(testsupport::artifactsDir() + "/webpicker-disconnected.png");
    sidebar.showConnectingState("Connecting...");
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd({&sidebar}));
    testsupport::snapshot(&sidebar).save(testsupport::artifactsDir() + "/webpicker-connecting.png");
    sidebar.showConnectedState("example.com", false);
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd({&sidebar}));
    testsupport::snapshot(&sidebar).save(testsupport::artifactsDir() + "/webpicker-connected.png");
    SUCCEED();
}
