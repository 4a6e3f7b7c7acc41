/*
 * Tests the reset row, its timed confirmation question, and settings::resetToDefaults, which
 * returns the store, the app's files and the autostart entry to a first-start state. The fixture's
 * environment points the home, cache, configuration and state folders into a temporary folder, so
 * every file written and deleted here lies inside it. Clicking an enabled row shows a confirm view
 * with "yes" and "no" buttons and starts a single-shot timer. Either an answer or the timer ends
 * the question, and only "yes" reports resetDefaults. The reset tests then check the files, the
 * stored keys and the order of host calls.
 */
#include "settings/SettingsReset.h"

#include "SettingsTestSupport.h"
#include "chrome/HoverButton.h"
#include "settings/Autostart.h"
#include "settings/ResetRowView.h"
#include "settings/SettingsStyle.h"
#include "support/SettingsOverlayTestAccess.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace settingstest;
using namespace chrometest;

namespace {

struct Panel : PanelFixture {
    ResetRowView* row() const { return qobject_cast<ResetRowView*>(internals(*panel).resetRow()); }
    // Returns null while no question is shown, so a lookup made before the row is clicked yields
    // null.
    HoverButton* button(const char* name) const {
        return internals(*panel).confirmView() ? internals(*panel).confirmView()->findChild<HoverButton*>(name) : nullptr;
    }
};

// Creates the parent folders first, since QFile does not. An ASSERT_TRUE failure inside this
// helper ends only the helper, not the calling test.
void writeFile(const QString& path, const QByteArray& content = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

TEST(ResetRow, AtDefaultsTheRowIsGreyAndDoesNothing) {
    Panel p;
    p.build();
    ASSERT_TRUE(p.row());
    // With every setting at its default there is nothing to reset: the row is disabled and grey,
    // its label shows in disabled text, and a click opens no question.
    EXPECT_TRUE(p.row()->isDisabled());
    EXPECT_EQ(p.row()->background(), ResetRowView::disabledBg().color());
    EXPECT_EQ(settingsui::labelColor(internals(*p.panel).resetLabel()), theme::color(UiRole::disabledText));
    EXPECT_FALSE(internals(*p.panel).resetLabel()->isEnabled());
    click(p.row());
    EXPECT_EQ(internals(*p.panel).confirmView(), nullptr);

    // The owner recomputes after the window moved.
    p.env.defaults->setValue("windowX", 40.0);
    p.panel->updateResetButtonState();
    // One non-default value, the window's x at 40, is enough to enable the row with the normal
    // background and a red label.
    EXPECT_FALSE(p.row()->isDisabled());
    EXPECT_EQ(p.row()->background(), ResetRowView::normalBg().color());
    EXPECT_EQ(settingsui::labelColor(internals(*p.panel).resetLabel()), theme::color(UiRole::red));
    EXPECT_TRUE(internals(*p.panel).resetLabel()->isEnabled());
}

TEST(ResetRow, QuestionWithdrawsByItselfAfterFourSecondsReportingNothing) {
    Panel p;
    // A non-default autoDim enables the row, so the click below opens the question.
    p.env.defaults->setValue("autoDim", true);
    p.build();
    click(p.row());
    QWidget* confirm = internals(*p.panel).confirmView();
    ASSERT_TRUE(confirm);
    EXPECT_FALSE(internals(*p.panel).resetLabel()->isVisible());
    // The question hides the label and covers the row's whole rect.
    EXPECT_EQ(confirm->geometry(), p.row()->rect());
    EXPECT_EQ(confirm->findChild<QLabel*>("prompt")->text(), "Sure?");
    QTimer* timer = internals(*p.panel).resetConfirmTimer();
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 4000);

    // A second click neither adds a question nor restarts the wait (which has begun to run down).
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer->remainingTime() < timer->interval(); },
                                testsupport::kPatienceMs));
    const int remaining = timer->remainingTime();
    click(p.row());
    EXPECT_EQ(internals(*p.panel).confirmView(), confirm);
    EXPECT_EQ(internals(*p.panel).resetConfirmTimer(), timer);
    // The remaining time is not greater than before: the same view and the same timer remain, and
    // the wait keeps running.
    EXPECT_LE(timer->remainingTime(), remaining);

    // Let the wait run out (shortened here), then the fade-out.
    timer->setInterval(10);
    // When the timer fires it is cleared first, and the confirm view is removed only after its
    // fade, so the two are awaited in that order; afterwards the label shows again and nothing has
    // been reported.
    QTRY_VERIFY_WITH_TIMEOUT(internals(*p.panel).resetConfirmTimer() == nullptr, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(internals(*p.panel).confirmView() == nullptr, 2000);
    EXPECT_TRUE(internals(*p.panel).resetLabel()->isVisible());
    EXPECT_TRUE(p.reports.isEmpty());
}

TEST(ResetRow, YesReportsTheResetOnceAndNoReportsNothing) {
    Panel p;
    p.env.defaults->setValue("autoDim", true);
    p.build();

    click(p.row());
    click(p.button("no"));
    EXPECT_EQ(internals(*p.panel).resetConfirmTimer(), nullptr) << "an answer ends the wait at once";
    QTRY_VERIFY_WITH_TIMEOUT(internals(*p.panel).confirmView() == nullptr, 2000);
    EXPECT_TRUE(p.reports.isEmpty());

    click(p.row());
    HoverButton* yes = p.button("yes");
    ASSERT_TRUE(yes);
    // The yes button's frame is 22 by 22.
    EXPECT_EQ(yes->frame().size(), QSize(22, 22));
    click(yes);
    click(yes); // a second press during the fade-out is no second answer
    // Exactly one report, resetDefaults with true, comes from the two clicks.
    ASSERT_EQ(p.reports.size(), 1);
    EXPECT_EQ(p.reports.at(0).key, "resetDefaults");
    EXPECT_EQ(p.reports.at(0).value, QVariant(true));
    QTRY_VERIFY_WITH_TIMEOUT(internals(*p.panel).confirmView() == nullptr, 2000);
    EXPECT_TRUE(internals(*p.panel).resetLabel()->isVisible());
}

TEST(ResetToDefaults, ReturnsTheStoreAndFilesToTheFirstStartState) {
    Panel p;
    const QString config = settings::configDirectory();
    // The configuration folder follows XDG_STATE_HOME, which the environment places under the
    // temporary home.
    EXPECT_EQ(config, p.env.home + "/.local/state/dunmar");
    writeFile(config + "/crash.log");
    writeFile(config + "/history/tab-1", "ls\n");
    writeFile(p.env.cache + "/pocketShell/cache.db");
    writeFile(p.env.cache + "/com.k9rt.dunmar/x");
    writeFile(p.env.config + "/pocketShell.plist");
    // A folder belonging to another program in the same cache must survive the reset.
    const QString keep = p.env.cache + "/other-app/data";
    writeFile(keep);
    // Turning autostart on through the legacy setter creates the entry file that the reset has to
    // remove.
    ASSERT_TRUE(SettingsOverlay::setAutoStartLegacy(true));
    ASSERT_TRUE(QFile::exists(autostart::entryPath()));

    Defaults& d = *p.env.defaults;
    // These non-default values test both outcomes: session tabs, the docked window position and
    // the pairing code must vanish from the store, while the font size must return to its default
    // of 10.
    d.setValue("terminalFontSize", 14.0);
    d.setValue("sessionTabs", QVariantList{QStringLiteral("a")});
    d.setValue("dockedWindowX", 100.0);
    d.setValue("remotePairingCode", QStringLiteral("123456"));
    d.setValue("autoStartEnabled", true);

    settings::resetToDefaults(d, p.host);

    // The folder is there again, empty and private, so histories and the crash log can follow.
    const QFileInfo folder(config);
    EXPECT_TRUE(folder.isDir());
    EXPECT_TRUE(QDir(config).isEmpty());
    // Neither the group nor others may read the recreated folder.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_FALSE(QFile::exists(autostart::entryPath()));
    EXPECT_FALSE(QFile::exists(p.env.cache + "/pocketShell"));
    EXPECT_FALSE(QFile::exists(p.env.cache + "/com.k9rt.dunmar"));
    EXPECT_FALSE(QFile::exists(p.env.config + "/pocketShell.plist"));
    EXPECT_TRUE(QFile::exists(keep));

    EXPECT_FALSE(d.hasStoredValue("sessionTabs"));
    EXPECT_FALSE(d.hasStoredValue("dockedWindowX"));
    EXPECT_FALSE(d.hasStoredValue("remotePairingCode"));
    EXPECT_DOUBLE_EQ(d.doubleValue("terminalFontSize"), 10.0);
    // Afterwards the store holds an explicit value for each registered setting and still counts as
    // at defaults; reloading its file shows that the same keys reached disk.
    EXPECT_EQ(d.storedKeys().size(), 29) << "every setting written explicitly";
    EXPECT_TRUE(settings::isAtDefaults(d));
    // Saved to disk as well.
    Defaults reloaded(d.filePath());
    EXPECT_EQ(reloaded.storedKeys().size(), 29);

    // The host steps run in this order: the code-hosting token is deleted before the panes and the
    // window are reset, and finishReset comes last.
    EXPECT_EQ(p.host.calls, (QStringList{"deleteCodeHostingToken", "resetPanes", "resetWindow", "finishReset"}));

    // The next panel shows the reset row disabled.
    p.build();
    EXPECT_TRUE(p.row()->isDisabled());
}

TEST(ResetToDefaults, ALinkedConfigurationFolderLosesOnlyTheLink) {
    Panel p;
    const QString elsewhere = p.env.home + "/elsewhere";
    writeFile(elsewhere + "/precious.txt");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings::configDirectory()).path()));
    // The configuration folder is made a symbolic link to another folder that holds a file.
    ASSERT_TRUE(QFile::link(elsewhere, settings::configDirectory()));
    settings::resetToDefaults(*p.env.defaults, p.host);
    // The reset removes the link and makes a real folder in its place, leaving the linked folder's
    // contents untouched.
    EXPECT_TRUE(QFile::exists(elsewhere + "/precious.txt"));
    EXPECT_TRUE(QFileInfo(settings::configDirectory()).isDir());
    EXPECT_FALSE(QFileInfo(settings::configDirectory()).isSymLink());
}
