// The settings panel over the running controller's window: opened from the footer's gear, closed by
// its button, the gear, a press in a terminal or the end of a reset; the reset to defaults end to
// end; a launch-at-login entry that cannot be written; and a picture of the open panel.
#include "AppSettingsTestSupport.h"
#include "app/window/WindowBackdrop.h"
#include "chrome/ChromeTestSupport.h"
#include "chrome/FlippedClipView.h"
#include "chrome/FooterBarView.h"
#include "chrome/GearButton.h"
#include "chrome/HoverButton.h"
#include "chrome/KeyStops.h"
#include "chrome/UnsavedAlertView.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "settings/ColorThemeRow.h"
#include "settings/MiniSlider.h"
#include "settings/PromptThemes.h"
#include "settings/ResetRowView.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsReset.h"
#include "settings/SettingsToggle.h"
#include "settings/ThemeCardView.h"
#include "support/PaneProcessTestAccess.h"
#include "support/SettingsOverlayTestAccess.h"
#include "support/Waits.h"
#include "terminalview/ShellList.h"
#include "terminalview/TerminalFonts.h"
#include "theme/ThemeColors.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <map>

using namespace apptest;

namespace {

class AppSettingsPanel : public AppSettingsTest {
protected:
    SettingsOverlay* panel() const { return app->settingsPanel().panel(); }
    QWidget* content() const { return app->contentView(); }

    bool waitForPanelGone(int timeoutMs = testsupport::kPatienceMs) {
        return QTest::qWaitFor([this] { return panel() == nullptr; }, timeoutMs);
    }

    // The child of the panel's row named `name` of type T.
    template <class T> T* rowChild(const QString& name) const {
        for (QWidget* row : internals(*panel()).rows())
            if (row->objectName() == name) return row->findChild<T*>();
        return nullptr;
    }

    // The stacking position of a child of the content view: higher is in front.
    int stackIndex(QWidget* child) const { return int(content()->children().indexOf(child)); }
};

} // namespace

TEST_F(AppSettingsPanel, TheGearOpensThePanelAboveTheFooterAndClosesIt) {
    launch();
    app->window()->resize(860, 480);
    app->windowController().showWindowAnimated(); // a shown window hears of its size changes at once
    GearButton* gear = internals(*app).footerView()->gearButton();
    chrometest::enter(gear);
    chrometest::click(gear);
    QPointer<SettingsOverlay> opened = panel();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->parentWidget(), content());
    EXPECT_EQ(gear->gearColorTarget(), GearButton::normalGearColor()) << "the gear drops its hover look";
    EXPECT_GT(stackIndex(internals(*app).footerView()), stackIndex(opened)) << "the footer stays in front";
    // It starts hidden behind the footer and rests on it once open: 284 high in a 480-high window.
    EXPECT_EQ(opened->geometry(), SettingsOverlay::hiddenFrame(content()->size(), 284));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return opened->geometry() == SettingsOverlay::openFrame(content()->size()); },
                        testsupport::kPatienceMs));
    EXPECT_EQ(opened->height(), 284);
    EXPECT_EQ(opened->geometry().bottom() + 1, content()->height() - FooterBarView::barHeight);

    app->settingsPanel().show(); // already open: the same panel
    EXPECT_EQ(panel(), opened.data());

    // A wider window widens the panel; its height stays.
    app->window()->resize(1000, 480);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened->width() == 1000; }, testsupport::kPatienceMs));
    EXPECT_EQ(opened->height(), 284);
    EXPECT_EQ(opened->geometry().bottom() + 1, content()->height() - FooterBarView::barHeight);

    chrometest::click(gear);
    EXPECT_EQ(panel(), opened.data()) << "set until the end of the closing";
    app->settingsPanel().show(); // while closing: nothing
    EXPECT_EQ(panel(), opened.data());
    ASSERT_TRUE(waitForPanelGone());
    chrometest::flushDeletes();
    EXPECT_TRUE(opened.isNull()) << "the closed panel is gone";

    // The close button closes a fresh panel, built again from the settings.
    app->settingsPanel().toggle();
    ASSERT_TRUE(panel());
    EXPECT_NE(panel(), opened.data());
    chrometest::finishAnimations(panel());
    chrometest::click(internals(*panel()).closeButton());
    ASSERT_TRUE(waitForPanelGone());
}

TEST_F(AppSettingsPanel, ALeftPressInATerminalClosesThePanel) {
    launch();
    app->settingsPanel().show();
    ASSERT_TRUE(panel());
    chrometest::finishAnimations(panel());
    // A press in the panel itself, or a right press in a terminal, leaves it open.
    chrometest::click(internals(*panel()).headerView(), {5, 5});
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(20, 20), view(0)->mapToGlobal(QPointF(20, 20)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view(0), &right);
    testsupport::drainEvents();
    ASSERT_TRUE(panel());
    EXPECT_FALSE(testsupport::isAnimating(panel())) << "the panel began to close";

    chrometest::press(view(0), {20, 20});
    EXPECT_TRUE(waitForPanelGone());
}

// The reset returns the settings, the window and the panes' look to the first start, and ends
// nothing the user runs: every tab, split, shell, program and unsaved editor stays.
TEST_F(AppSettingsPanel, ResetReturnsTheSettingsToTheFirstStartAndEndsNothing) {
    launch();
    app->workspace().toggleSplit(true);
    app->editorFiles().openInNewTab(std::nullopt); // unsaved work
    EditorView* unsaved = tab(1).editorView;
    unsaved->textView()->insertPlainText("keep me");
    ASSERT_TRUE(tab(1).editorDirty);
    app->editorFiles().openInNewTab(std::nullopt); // an empty editor
    app->workspace().addTab();
    app->workspace().toggleSplit(false);
    ASSERT_EQ(app->workspace().tabs().count(), 4);
    ASSERT_TRUE(waitForShell(view(0)));
    // The reset meets the window shown, as the user's is: its slide back to the first-start frame
    // must not be remembered as a place the user chose.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app->window()->isVisible() && !app->windowController().isAnimating(); },
                        testsupport::kPatienceMs));
    TerminalView* second = tab(0).splitContainer->secondaryView();
    ASSERT_TRUE(waitForShell(second));
    second->process().write(QStringLiteral("sleep 900\r"));
    ASSERT_TRUE(waitForForegroundProgram(second, QStringLiteral("sleep")));
    view(0)->process().write(QStringLiteral("echo kept-$((6*7))\r"));
    ASSERT_TRUE(waitForScreenText(view(0), QStringLiteral("kept-42")));
    const pid_t firstShell = PaneProcessTestAccess(view(0)->process()).shellPid();
    const pid_t secondShell = PaneProcessTestAccess(second->process()).shellPid();

    for (const auto& [key, value] : QList<std::pair<QString, QVariant>>{{"terminalFontSize", 15.0},
                                                                        {"cursorStyle", 2},
                                                                        {"windowOpacity", 0.6},
                                                                        {"blurIntensity", 0.3},
                                                                        {"alwaysOnTop", false},
                                                                        {"hideOnClickOutside", true},
                                                                        {"promptTheme", 5},
                                                                        {"colorTheme", 1}}) {
        defaults->setValue(key, value);
        internals(*app).settingsApplier().apply(key, value);
    }
    defaults->setValue("cursorStyle", QStringLiteral("2")); // a value of the wrong type is undone too
    app->window()->resize(1100, 640);
    const QString config = settings::configDirectory();
    QDir().mkpath(config + "/history");
    QFile old(config + "/history/old");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_FALSE(settings::isAtDefaults(*defaults));

    // Through the panel: the reset row asks, and the yes button confirms.
    app->settingsPanel().show();
    QPointer<SettingsOverlay> opened = panel();
    ASSERT_TRUE(opened);
    chrometest::finishAnimations(opened);
    chrometest::click(internals(*opened).resetRow());
    ASSERT_TRUE(internals(*opened).confirmView());
    auto* yes = internals(*opened).confirmView()->findChild<HoverButton*>("yes");
    ASSERT_TRUE(yes);
    chrometest::click(yes);

    // Every tab stays as it was, unasked: the split with its program, the shells, the editors.
    EXPECT_EQ(app->workspace().tabs().count(), 4);
    expectTabsInStep();
    EXPECT_TRUE(tab(0).splitContainer->isSplit());
    EXPECT_EQ(tab(0).splitContainer->secondaryView(), second);
    EXPECT_EQ(PaneProcessTestAccess(view(0)->process()).shellPid(), firstShell);
    EXPECT_EQ(PaneProcessTestAccess(second->process()).shellPid(), secondShell);
    EXPECT_TRUE(waitForForegroundProgram(second, QStringLiteral("sleep"), 1000)) << "the program runs on";
    EXPECT_TRUE(waitForScreenText(view(0), QStringLiteral("kept-42"), 1000)) << "the screen is kept";
    EXPECT_EQ(tab(1).editorView.data(), unsaved);
    EXPECT_TRUE(tab(1).editorDirty);
    EXPECT_EQ(unsaved->text(), "keep me");
    EXPECT_EQ(content()->findChild<AlertSheetView*>(), nullptr) << "nothing to ask: nothing ends";
    EXPECT_TRUE(tab(3).splitContainer->isSplit());

    // The settings, the window and the panes are back at their first start.
    EXPECT_TRUE(settings::isAtDefaults(*defaults));
    EXPECT_EQ(defaults->integer("defaultShellIndex"), 0);
    EXPECT_NEAR(app->window()->windowOpacity(), 0.99, 0.01);
    EXPECT_DOUBLE_EQ(internals(*app).visualEffect()->intensity(), 0.96);
    EXPECT_EQ(activeTheme.id, "dark") << "the theme on screen is the one the reset stored";
    EXPECT_TRUE(app->windowController().isWindowKeptAbove());
    EXPECT_FALSE(app->windowController().hidesOnClickOutside()) << "no click-outside hiding left behind";
    // The first-start size, kept within the screen (offscreen it is narrower than the window).
    const QRect screen = app->window()->screen()->availableGeometry();
    const QSize firstStart(std::min(860, screen.width()), std::min(480, screen.height()));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return app->window()->size() == firstStart; }, testsupport::kPatienceMs))
        << app->window()->width() << "x" << app->window()->height();
    EXPECT_TRUE(screen.contains(app->window()->geometry())) << "nothing of it off the screen";
    for (TerminalView* pane : app->workspace().tabs().allTerminalViews()) {
        EXPECT_EQ(pane->userCursorStyle(), 0);
        EXPECT_DOUBLE_EQ(pane->fonts().font.pointSizeF(), makeTerminalFonts(10.0, 0).font.pointSizeF());
    }

    // The configuration folder is there again, emptied, for the histories and the crash log.
    EXPECT_TRUE(QFileInfo(config).isDir());
    EXPECT_FALSE(QFileInfo::exists(config + "/history/old"));

    // The panel closes; the next one shows nothing to reset.
    ASSERT_TRUE(waitForPanelGone());
    app->settingsPanel().show();
    auto* row = qobject_cast<ResetRowView*>(internals(*panel()).resetRow());
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isDisabled());
}

TEST_F(AppSettingsPanel, ALaunchAtLoginEntryThatCannotBeWrittenLeavesTheSwitchOffAndSaysSo) {
    // A file where the autostart folder should be: the entry cannot be written.
    QFile blocker(home + "/.config/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    launch();
    app->settingsPanel().show();
    ASSERT_TRUE(panel());
    chrometest::finishAnimations(panel());
    auto* toggle = rowChild<SettingsToggle>("toggle:autoStartEnabled");
    ASSERT_TRUE(toggle);

    chrometest::click(toggle);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(defaults->boolean("autoStartEnabled"));
    QWidget* toast = app->toasts().toast("settingsMessage");
    ASSERT_TRUE(toast) << "the user is told";
    EXPECT_EQ(toast->parentWidget(), content());
    EXPECT_FALSE(QFileInfo(home + "/.config/autostart").isDir());

    // The same switch from elsewhere (the palette) is undone and told the same way.
    toast->deleteLater();
    chrometest::flushDeletes();
    defaults->setValue("autoStartEnabled", true);
    internals(*app).settingsApplier().apply("autoStartEnabled", true);
    EXPECT_FALSE(defaults->boolean("autoStartEnabled"));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(app->toasts().toast("settingsMessage"));

    // Where it can be written, the switch writes the entry and removes it again.
    ASSERT_TRUE(QFile::remove(home + "/.config/autostart"));
    chrometest::click(toggle);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(QFileInfo::exists(home + "/.config/autostart/com.glimmerdock.autostart.desktop"));
    chrometest::click(toggle);
    EXPECT_FALSE(QFileInfo::exists(home + "/.config/autostart/com.glimmerdock.autostart.desktop"));
}

TEST_F(AppSettingsPanel, APictureOfTheOpenPanelInTheWindow) {
    launch();
    app->window()->resize(860, 480);
    app->windowController().showWindowAnimated();
    ASSERT_TRUE(waitForShell(view(0)));
    view(0)->process().write(QStringLiteral("printf '\\033[32mready\\033[0m\\n'\r"));
    waitForScreen(view(0), "ready");
    app->settingsPanel().show();
    ASSERT_TRUE(panel());
    chrometest::finishAnimations(panel());
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd({app.get()}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view(0)->isDirty(); }, testsupport::kPatienceMs));

    const QImage image = app->window()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QString dir = qEnvironmentVariable("DUNMAR_BUILD_DIR") + "/artifacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(dir + "/settings-in-window.png"));

    // The panel is drawn where it lies: its header strip is dark, and the terminal above it keeps
    // its own background.
    const QRect frame = panel()->geometry();
    const qreal scale = image.devicePixelRatio();
    auto pixel = [&](int x, int y) { return image.pixelColor(QPoint(int(x * scale), int(y * scale))); };
    EXPECT_LT(pixel(frame.left() + 40, frame.top() + 5).lightnessF(), 0.1);
    EXPECT_NE(pixel(frame.left() + 40, frame.top() + 5), pixel(frame.left() + 40, frame.top() - 5));
}

// Without a mouse: Tab goes through every control of the panel in reading order (Shift+Tab the same
// way back), each shown with a focus ring and scrolled into view; Space switches, the arrows move
// sliders and choices and go from card to card and from flag to flag, and Space chooses the card
// or the flag with the focus. The rows come from the panel's own list, so that a row added later
// with a control the keys cannot reach fails here.
TEST_F(AppSettingsPanel, EveryControlIsReachedByTabInReadingOrderAndWorkedByKeys) {
    launch();
    app->window()->resize(860, 480);
    app->windowController().showWindowAnimated();
    app->perform(Action::toggleSettings);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return panel() && panel()->geometry() == SettingsOverlay::openFrame(content()->size()); },
        testsupport::kPatienceMs));
    QWindow* window = app->window()->windowHandle();
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(window, k, mods);
        QCoreApplication::processEvents();
    };
    const auto focus = [&] { return app->window()->focusWidget(); };
    const auto rows = [&] { return internals(*panel()).rows(); };
    const auto rowOf = [&](const QWidget* w) -> qsizetype {
        for (qsizetype i = 0; i < rows().size(); ++i)
            if (rows()[i] == w || rows()[i]->isAncestorOf(w)) return i;
        return -1;
    };
    const auto nameOf = [&](const QWidget* w) {
        const qsizetype row = rowOf(w);
        return (row >= 0 ? rows()[row]->objectName() : QStringLiteral("(no row)")) + " " +
               w->metaObject()->className() + " " + w->accessibleName();
    };

    // Once round the panel with Tab.
    QList<QWidget*> order;
    for (int presses = 0; presses < 400; ++presses) {
        key(Qt::Key_Tab);
        QWidget* w = focus();
        ASSERT_TRUE(w && panel()->isAncestorOf(w)) << "Tab left the panel or reached nothing";
        if (!order.isEmpty() && w == order.front()) break;
        ASSERT_FALSE(order.contains(w))
            << "Tab came back to " << nameOf(w).toStdString() << " before the end";
        EXPECT_TRUE(keystops::showsRing(w)) << "no focus ring on " << nameOf(w).toStdString();
        QScrollArea* scroll = internals(*panel()).contentScroll();
        if (internals(*panel()).contentDoc()->isAncestorOf(w)) {
            const QRect inView(w->mapTo(scroll->viewport(), QPoint()), w->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(inView))
                << nameOf(w).toStdString() << " has the focus out of view";
        }
        order << w;
    }
    ASSERT_FALSE(order.isEmpty());
    ASSERT_EQ(focus(), order.front()) << "Tab did not come round";
    // Reading order: the header's close button, then the rows from the top, each from its left (the
    // prompt cards, one under the other, from the top).
    EXPECT_EQ(order.front(), internals(*panel()).closeButton());
    qsizetype lastRow = -1;
    QPoint last;
    for (QWidget* w : order.mid(1)) {
        const qsizetype row = rowOf(w);
        ASSERT_GE(row, 0) << nameOf(w).toStdString();
        const QPoint at = w->mapTo(rows()[row], QPoint());
        EXPECT_TRUE(row > lastRow || (row == lastRow && (at.y() > last.y() || at.x() > last.x())))
            << nameOf(w).toStdString() << " is out of reading order";
        lastRow = row;
        last = at;
    }
    // Every row that sets something is reached; the browser row only shows the browsers found.
    for (QWidget* row : rows()) {
        const QString kind = row->objectName().section(u':', 0, 0);
        if (kind == "header" || kind == "status" || row->objectName() == "choice:browser") continue;
        EXPECT_TRUE(
            std::any_of(order.begin(), order.end(), [row](QWidget* w) { return row->isAncestorOf(w); }))
            << "Tab never reaches row " << row->objectName().toStdString();
    }
    // Shift+Tab goes the same way back.
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(focus(), order[i]) << "Shift+Tab did not go back to " << nameOf(order[i]).toStdString();
    }

    const auto focusOn = [&](QWidget* w) {
        for (qsizetype i = 0; i <= order.size() && focus() != w; ++i) key(Qt::Key_Tab);
        ASSERT_EQ(focus(), w) << "Tab does not reach " << nameOf(w).toStdString();
    };
    // What the keys do, by the kind of row.
    std::map<QString, std::function<void(QWidget * row)>> byKind;
    const auto switches = [&](QWidget* row) {
        for (SettingsToggle* toggle : row->findChildren<SettingsToggle*>()) {
            const QString setting =
                toggle->objectName().isEmpty() ? row->objectName().section(u':', 1) : toggle->objectName();
            SCOPED_TRACE(setting.toStdString());
            ASSERT_NO_FATAL_FAILURE(focusOn(toggle));
            const bool before = defaults->boolean(setting);
            key(Qt::Key_Space);
            EXPECT_EQ(defaults->boolean(setting), !before) << "Space did not switch it";
            EXPECT_EQ(toggle->isOn(), !before);
            key(Qt::Key_Space);
            EXPECT_EQ(defaults->boolean(setting), before) << "Space did not switch it back";
        }
    };
    byKind["toggle"] = switches;
    byKind["bell"] = switches;
    byKind["dictation"] = switches;
    byKind["slider"] = [&](QWidget* row) {
        auto* slider = row->findChild<MiniSlider*>();
        const QString setting = row->objectName().section(u':', 1);
        ASSERT_NO_FATAL_FAILURE(focusOn(slider));
        const double before = defaults->doubleValue(setting);
        key(Qt::Key_Left);
        EXPECT_LT(defaults->doubleValue(setting), before) << "Left did not move it";
        key(Qt::Key_Right);
        EXPECT_NEAR(defaults->doubleValue(setting), before, 1e-9) << "Right did not move it back";
    };
    byKind["choice"] = [&](QWidget* row) {
        auto* control = row->findChild<SegmentedControl*>();
        if (!control->isEnabled()) return;
        const QString setting = row->objectName().section(u':', 1);
        ASSERT_NO_FATAL_FAILURE(focusOn(control));
        const int before = control->selectedSegment();
        const bool atEnd = before == control->segmentCount() - 1;
        key(atEnd ? Qt::Key_Left : Qt::Key_Right);
        EXPECT_EQ(control->selectedSegment(), before + (atEnd ? -1 : 1));
        EXPECT_EQ(defaults->integer(setting), control->selectedSegment()) << "the arrow chose nothing";
        key(atEnd ? Qt::Key_Right : Qt::Key_Left);
        EXPECT_EQ(defaults->integer(setting), before);
    };
    byKind["bellSound"] = [&](QWidget* row) {
        auto* control = row->findChild<SegmentedControl*>();
        ASSERT_NO_FATAL_FAILURE(focusOn(control));
        const QString before = defaults->string(settings::kBellSoundName);
        key(control->selectedSegment() == 0 ? Qt::Key_Right : Qt::Key_Left);
        EXPECT_NE(defaults->string(settings::kBellSoundName), before) << "the arrow chose no other sound";
    };
    byKind["colorTheme"] = [&](QWidget* row) {
        const QList<ColorChipButton*> chips = static_cast<ColorThemeRow*>(row)->buttons();
        ASSERT_NO_FATAL_FAILURE(focusOn(chips[0]));
        key(Qt::Key_Right);
        EXPECT_EQ(focus(), chips[1]) << "Right goes to the next theme";
        EXPECT_TRUE(keystops::showsRing(chips[1]));
        key(Qt::Key_Space);
        EXPECT_EQ(defaults->integer(settings::kColorTheme), 1) << "Space did not choose Light";
        key(Qt::Key_Left);
        key(Qt::Key_Space);
        EXPECT_EQ(defaults->integer(settings::kColorTheme), 0);
    };
    byKind["promptTheme"] = [&](QWidget*) {
        const QList<ThemeCardView*> cards = internals(*panel()).themeCards();
        ASSERT_NO_FATAL_FAILURE(focusOn(cards[0]));
        key(Qt::Key_Down);
        EXPECT_EQ(focus(), cards[1]) << "Down goes to the next card";
        key(Qt::Key_Space);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return defaults->string(settings::kPromptTheme) == settings::promptThemeNames().at(1); },
            testsupport::kPatienceMs))
            << "Space did not choose the card";
        EXPECT_TRUE(cards[1]->isChosen);
        key(Qt::Key_Up);
        key(Qt::Key_Space);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return defaults->string(settings::kPromptTheme) == settings::promptThemeNames().at(0); },
            testsupport::kPatienceMs));
    };
    byKind["language"] = [&](QWidget* row) {
        // The language is kept in the settings, as the program keeps it.
        Loc::setEnvironment({
            [&] { return defaults->string(QStringLiteral("appLanguage")).toStdString(); },
            [&](const std::string& code) {
                defaults->setValue(QStringLiteral("appLanguage"), QString::fromStdString(code));
            },
            [] { return std::vector<std::string>{"en"}; },
        });
        QWidget* german = row->findChild<QWidget*>(QStringLiteral("language-de"));
        ASSERT_TRUE(german);
        ASSERT_NO_FATAL_FAILURE(focusOn(german));
        key(Qt::Key_Space);
        EXPECT_EQ(Loc::lang(), "de");
        // The rows are made again in the language: the flag chosen keeps the focus.
        ASSERT_TRUE(QTest::qWaitFor([&] { return focus() && focus()->objectName() == "language-de"; },
                                    testsupport::kPatienceMs));
        EXPECT_TRUE(keystops::showsRing(focus()));
        for (int i = 0; i < 20 && focus()->objectName() != "language-en"; ++i) key(Qt::Key_Left);
        ASSERT_EQ(focus()->objectName(), "language-en") << "the arrows do not go from flag to flag";
        key(Qt::Key_Space);
        EXPECT_EQ(Loc::lang(), "en");
        ASSERT_TRUE(QTest::qWaitFor([&] { return focus() && focus()->objectName() == "language-en"; },
                                    testsupport::kPatienceMs));
    };
    // Reached above; their keys are the field's own (the relay), a question of their own (reset), or
    // start a connection to a relay (the remote switch).
    byKind["remote"] = [](QWidget*) {};
    byKind["reset"] = [](QWidget*) {};

    const std::string languageBefore = Loc::lang();
    for (qsizetype i = 0; i < rows().size(); ++i) {
        QWidget* row = rows()[i];
        const QString kind = row->objectName().section(u':', 0, 0);
        if (kind == "header" || kind == "status") continue;
        SCOPED_TRACE(row->objectName().toStdString());
        ASSERT_TRUE(byKind.count(kind)) << "a kind of row whose keys nobody tried";
        byKind[kind](row);
    }
    if (Loc::lang() != languageBefore) {
        Loc::setLang(languageBefore);
        LanguageNotifier::shared().post();
    }
    Loc::setEnvironment({});
}
