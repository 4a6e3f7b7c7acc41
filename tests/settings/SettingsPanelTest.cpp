/*
 * Builds a real SettingsOverlay through PanelFixture over a fresh store and a fake host, then
 * drives it by clicks, mouse drags and direct calls. Each test checks three things: what the panel
 * writes to the store, what it reports through onChanged (the fixture collects these in
 * p.reports), and what it asks of the host (p.host.calls, messages, streamingCodes). Rows are
 * found by object names of the form "kind:key", and internals() gives access to the header, the
 * scroll area, the rows and the theme cards. Some tests replace onChanged to read the store or the
 * disk at the moment of the report, which proves the write comes first. The language and bell
 * tests wait for work the panel does on a later turn of the event loop.
 */
#include "SettingsTestSupport.h"
#include "chrome/FlippedClipView.h"
#include "chrome/HoverButton.h"
#include "localisation/LanguageFonts.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "platform/ChromiumBrowsers.h"
#include "settings/Autostart.h"
#include "settings/MiniSlider.h"
#include "settings/ReportCoalescer.h"
#include "settings/ResetRowView.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsToggle.h"
#include "settings/ThemeCardView.h"
#include "support/SettingsOverlayTestAccess.h"
#include "support/Waits.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <optional>

using namespace settingstest;
using namespace chrometest;

namespace {

// Gives the first SettingsToggle among the row's descendants; a null row gives null.
SettingsToggle* toggleOf(QWidget* row) {
    return row ? row->findChild<SettingsToggle*>() : nullptr;
}

// Gives the first SegmentedControl among the row's descendants; a null row gives null.
SegmentedControl* choiceOf(QWidget* row) {
    return row ? row->findChild<SegmentedControl*>() : nullptr;
}

using Panel = PanelFixture;

} // namespace

// Fixes every row's object name and shown title in order, so a row added, dropped or moved fails
// either the count or the name at its index. Rows with an empty title (language, colour theme,
// prompt theme) show no title text.
TEST(SettingsPanel, RowsInOrderWithTheirTitles) {
    Panel p;
    p.build();
    const QList<std::pair<QString, QString>> expected{
        {"header:language", "LANGUAGE"},
        {"language:appLanguage", ""},
        {"header:colorTheme", "COLOR THEME"},
        {"colorTheme:colorTheme", ""},
        {"slider:windowOpacity", "Opacity"},
        {"slider:blurIntensity", "Blur"},
        {"slider:terminalFontSize", "Font Size"},
        {"choice:cursorStyle", "Cursor"},
        {"toggle:cursorBlink", "Cursor Blink"},
        {"choice:fontFamily", "Font"},
        {"toggle:syntaxHighlighting", "Syntax Highlighting"},
        {"promptTheme:promptTheme", ""},
        {"choice:defaultShellIndex", "Default Shell"},
        {"header:window", "WINDOW"},
        {"toggle:alwaysOnTop", "Always on Top"},
        {"toggle:followAllSpaces", "Show on All Workspaces"},
        {"toggle:autoDim", "Auto-Dim"},
        {"toggle:hideOnClickOutside", "Hide on Click Outside"},
        {"toggle:hideOnDeactivate", "Hide on Deactivate"},
        {"toggle:copyOnSelect", "Copy on Select"},
        {"toggle:autoStartEnabled", "Launch at Login"},
        {"toggle:autoCheckUpdates", "Auto-Check Updates"},
        {"bell:bellEnabled", "Bell Notification"},
        {"toggle:bellOSNotification", "↳ OS Notification"},
        {"bellSound:bellSoundName", "↳ Sound"},
        {"dictation:dictationEnabled", "Dictation"},
        {"choice:dictationPushToTalkKey", "Push-to-Talk Key"},
        {"toggle:dictationPushToTalkGlobal", "Push-to-Talk in Any Window"},
        {"header:webpicker", "WEBPICKER"},
        {"choice:browser", "Browser"},
        {"header:claude", "CLAUDE CODE"},
        {"toggle:showAIUsage", "Show Usage Badge"},
        {"choice:aiUsageRefreshIndex", "Refresh"},
        {"status:aiUsage", "Status"},
        {"header:remote", "REMOTE"},
        {"remote:remoteEnabled", "Remote"},
        {"remote:relayHost", "Relay"},
        {"reset:resetDefaults", "Reset to Defaults"},
    };
    ASSERT_EQ(internals(*p.panel).rows().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // The trace counts rows from 1, so a failure names the row as it is listed above.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(internals(*p.panel).rows().at(i)->objectName(), expected.at(i).first);
        EXPECT_EQ(rowTitle(internals(*p.panel).rows().at(i)), expected.at(i).second);
    }
    EXPECT_EQ(choiceOf(rowNamed(*p.panel, "choice:cursorStyle"))->labels(),
              (QStringList{"▁ Line", "▏Beam", "█ Block"}));
    EXPECT_EQ(choiceOf(rowNamed(*p.panel, "choice:fontFamily"))->labels(),
              (QStringList{"Fira Code", "JetBrains Mono", "Monocraft", "Iosevka Thin"}));
    EXPECT_EQ(choiceOf(rowNamed(*p.panel, "bellSound:bellSoundName"))->labels(),
              (QStringList{"Purr", "Ping", "Funk", "Glass", "Bottle", "Frog"}));
    EXPECT_EQ(choiceOf(rowNamed(*p.panel, "choice:dictationPushToTalkKey"))->labels(),
              (QStringList{"Right Ctrl", "Right Alt", "F13"}));
    EXPECT_EQ(choiceOf(rowNamed(*p.panel, "choice:aiUsageRefreshIndex"))->labels(),
              (QStringList{"5m", "10m", "30m"}));
    // Building the panel reads the store but reports nothing.
    EXPECT_TRUE(p.reports.isEmpty()) << "nothing is reported before the user changes something";
}

// Header 30 high across the top and the scroll area below it filling the rest (300 − 30 = 270);
// the close button is 16 square, 6 in from the right and 7 down, so x = 578 at width 600.
TEST(SettingsPanel, LayoutStacksRowsUnderTheHeaderAndReflowsOnResize) {
    Panel p;
    p.build(600, 300);
    EXPECT_EQ(internals(*p.panel).headerView()->geometry(), QRect(0, 0, 600, SettingsOverlay::headerH));
    EXPECT_EQ(internals(*p.panel).contentScroll()->geometry(), QRect(0, 30, 600, 270));
    EXPECT_EQ(internals(*p.panel).closeButton()->frame(), QRect(600 - 6 - 16, 7, 16, 16));

    // Rows start 12 down, sit 16 in from each side, are 28 high (the prompt-theme picker 124) and
    // 12 apart, so the second row starts at 12 + 28 + 12 = 52; the document ends 12 below the last
    // row.
    int y = 12;
    int docHeight = 12;
    for (QWidget* row : internals(*p.panel).rows()) {
        const int h = row->objectName().startsWith("promptTheme") ? 124 : 28;
        EXPECT_EQ(row->geometry(), QRect(16, y, 600 - 32, h)) << row->objectName().toStdString();
        y += h + 12;
        docHeight += h + 12;
    }
    EXPECT_EQ(internals(*p.panel).contentDoc()->height(), docHeight);

    p.panel->resize(420, 300);
    // The relayout is only checked after pending events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(internals(*p.panel).rows().first()->geometry(), QRect(16, 12, 420 - 32, 28));
    EXPECT_EQ(internals(*p.panel).headerView()->geometry(), QRect(0, 0, 420, 30));

    // The prompt-theme cards: 16 high, one apart, 3 in from the picker's edges.
    QWidget* picker = internals(*p.panel).themePickerView();
    // Card i starts at 3 + 17·i, so the seventh starts at 105.
    ASSERT_EQ(internals(*p.panel).themeCards().size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(internals(*p.panel).themeCards().at(i)->geometry(),
                  QRect(3, 3 + 17 * i, picker->width() - 6, 16));
}

TEST(SettingsPanel, OpensOnItsFirstRowAndCloseButtonRunsOnClose) {
    Panel p;
    // Only 200 high, so the content must scroll, and it opens at the top.
    p.build(600, 200);
    EXPECT_EQ(internals(*p.panel).contentScroll()->verticalScrollBar()->value(), 0);
    EXPECT_GT(internals(*p.panel).contentScroll()->verticalScrollBar()->maximum(), 0);

    // With onClose unset the click must do nothing; after it is set, one click calls it exactly
    // once.
    click(internals(*p.panel).closeButton()); // without onClose: nothing
    int closes = 0;
    p.panel->onClose = [&closes] { ++closes; };
    click(internals(*p.panel).closeButton());
    EXPECT_EQ(closes, 1);
}

TEST(SettingsPanel, ToggleWritesBeforeItReports) {
    Panel p;
    p.build();
    QVariant storedAtReport;
    // Reading the store inside the callback shows that the toggle wrote its value before it
    // reported.
    p.panel->onChanged = [&](const QString& key, const QVariant& value) {
        p.reports.append({key, value});
        storedAtReport = p.env.defaults->object(key);
    };
    click(toggleOf(rowNamed(*p.panel, "toggle:autoDim")));
    ASSERT_EQ(p.reports.size(), 1);
    EXPECT_EQ(p.reports.at(0).key, "autoDim");
    EXPECT_EQ(p.reports.at(0).value, QVariant(true));
    EXPECT_EQ(storedAtReport, QVariant(true));
    // The reset row lights up now that a setting differs.
    EXPECT_FALSE(qobject_cast<ResetRowView*>(internals(*p.panel).resetRow())->isDisabled());
}

TEST(SettingsPanel, UnsetBellAndDictationSwitchesShowOn) {
    Panel p;
    p.build();
    // These switches read as on when nothing is stored for them.
    EXPECT_TRUE(toggleOf(rowNamed(*p.panel, "bell:bellEnabled"))->isOn());
    EXPECT_TRUE(toggleOf(rowNamed(*p.panel, "toggle:bellOSNotification"))->isOn());
    QWidget* dictation = rowNamed(*p.panel, "dictation:dictationEnabled");
    const auto toggles = dictation->findChildren<SettingsToggle*>();
    ASSERT_EQ(toggles.size(), 2);
    EXPECT_TRUE(toggles.at(0)->isOn());
    EXPECT_TRUE(toggles.at(1)->isOn());

    // The dictation row's second switch writes dictationShowOverlay, going from the shown on to
    // false.
    click(toggles.at(1));
    ASSERT_EQ(p.reports.size(), 1);
    EXPECT_EQ(p.reports.at(0).key, "dictationShowOverlay");
    EXPECT_EQ(p.env.defaults->object("dictationShowOverlay"), QVariant(false));
}

TEST(SettingsPanel, SliderDragWritesEveryStepAndReportsAtMostOncePerFrameEndingExact) {
    Panel p;
    p.build();
    QWidget* row = rowNamed(*p.panel, "slider:terminalFontSize");
    auto* slider = row->findChild<MiniSlider*>();
    auto* valueLabel = row->findChild<QLabel*>("value");
    ASSERT_TRUE(slider && valueLabel);
    EXPECT_EQ(valueLabel->text(), "10pt");

    // Twelve half-point moves from 10 to 16; the store is read after each move.
    const int steps = 12;
    QList<double> written;
    mouse(slider, QEvent::MouseButtonPress, {slider->positionOf(10.0), 8});
    for (int i = 1; i <= steps; ++i) {
        const double v = 10.0 + i * 0.5;
        mouse(slider, QEvent::MouseMove, {slider->positionOf(v), 8});
        written << p.env.defaults->doubleValue("terminalFontSize");
        // The stored value is the one the label shows, a whole point, wherever the knob lies.
        EXPECT_DOUBLE_EQ(written.last(), std::round(slider->value()));
        EXPECT_EQ(valueLabel->text(), QString::asprintf("%0.fpt", written.last()));
    }
    // A burst faster than a frame: the first step went out, the rest is held...
    ASSERT_EQ(p.reports.size(), 1);
    EXPECT_EQ(p.reports.at(0).key, "terminalFontSize");
    // The report carries a double even though the stored value is whole.
    EXPECT_EQ(p.reports.at(0).value.typeId(), QMetaType::Double);
    // ...and the release sends the final value at once, exactly.
    mouse(slider, QEvent::MouseButtonRelease, {slider->positionOf(16.0), 8}, Qt::NoButton);
    // The release adds exactly one report, carrying the slider's own value, which ends within 1e-9
    // of 16.
    ASSERT_EQ(p.reports.size(), 2);
    EXPECT_DOUBLE_EQ(p.reports.last().value.toDouble(), slider->value());
    EXPECT_NEAR(slider->value(), 16.0, 1e-9);
    EXPECT_DOUBLE_EQ(p.env.defaults->doubleValue("terminalFontSize"), slider->value());

    // A slow drag reports each step (at once, or when the frame the step before opened ends);
    // values are doubles of the same number that was written.
    p.reports.clear();
    // Each move waits until its report arrives, up to kPatienceMs, and must produce exactly one
    // report, for the value moved to.
    mouse(slider, QEvent::MouseButtonPress, {slider->positionOf(16.0), 8});
    for (double v : {15.0, 14.0, 13.0}) {
        const qsizetype before = p.reports.size();
        mouse(slider, QEvent::MouseMove, {slider->positionOf(v), 8});
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.reports.size() > before; }, testsupport::kPatienceMs))
            << v;
        EXPECT_EQ(p.reports.size(), before + 1) << v;
        EXPECT_NEAR(p.reports.last().value.toDouble(), v, 1e-9);
    }
    mouse(slider, QEvent::MouseButtonRelease, {slider->positionOf(13.0), 8}, Qt::NoButton);
    // The release after a slow drag adds nothing, since the last step was already reported.
    ASSERT_EQ(p.reports.size(), 3);
    EXPECT_NEAR(p.reports.last().value.toDouble(), 13.0, 1e-9);
    // Nothing is held back that could follow the drag.
    for (const ReportCoalescer* coalescer : p.panel->findChildren<ReportCoalescer*>())
        EXPECT_FALSE(coalescer->hasPending());
    // Any report still pending would arrive while the events are drained and make a fourth.
    testsupport::drainEvents();
    EXPECT_EQ(p.reports.size(), 3) << "nothing more after the drag";
}

TEST(SettingsPanel, ChoicesShowTheStoredIndexClampedAndWriteIntegers) {
    Panel p;
    // Indices past the last segment: cursorStyle has 3 labels and shows index 2, fontFamily has 4
    // and shows index 3.
    p.env.defaults->setValue("cursorStyle", 5);
    p.env.defaults->setValue("fontFamily", 9);
    p.build();
    EXPECT_EQ(choiceOf(rowNamed(*p.panel, "choice:cursorStyle"))->selectedSegment(), 2);
    EXPECT_EQ(choiceOf(rowNamed(*p.panel, "choice:fontFamily"))->selectedSegment(), 3);

    SegmentedControl* shells = choiceOf(rowNamed(*p.panel, "choice:defaultShellIndex"));
    // Clicking the centre of segment 1 stores and reports the integer 1.
    click(shells, shells->segmentRect(1).center());
    ASSERT_EQ(p.reports.size(), 1);
    EXPECT_EQ(p.reports.at(0).key, "defaultShellIndex");
    EXPECT_EQ(p.reports.at(0).value, QVariant(1));
    EXPECT_EQ(p.env.defaults->integer("defaultShellIndex"), 1);

    // The browser row lists the Chromium-family browsers found here, the one the picker starts
    // first; it is dimmed and inert whatever is clicked.
    SegmentedControl* browser = choiceOf(rowNamed(*p.panel, "choice:browser"));
    // The expected labels come from the installed browsers, with the "None found" placeholder when
    // the list is empty.
    QStringList found;
    for (const chromiumbrowsers::Browser& b : chromiumbrowsers::installed()) found << b.name;
    if (found.isEmpty()) found << "None found";
    EXPECT_EQ(browser->labels(), found);
    EXPECT_FALSE(browser->labels().contains("Safari"));
    EXPECT_FALSE(browser->isEnabled());
    EXPECT_EQ(browser->selectedSegment(), 0);
    // Clicking the last segment of the disabled control keeps index 0, adds no report (the one
    // report is still the shell's) and stores nothing.
    click(browser, browser->segmentRect(browser->segmentCount() - 1).center());
    EXPECT_EQ(browser->selectedSegment(), 0);
    EXPECT_EQ(p.reports.size(), 1);
    EXPECT_FALSE(p.env.defaults->hasStoredValue("webPickerBrowser"));
}

// Every on/off setting of the table with a switch row of its own is set from outside, and nothing
// else is: a key outside the table, a setting that is no switch.
TEST(SettingsPanel, UpdateToggleFindsTheSwitchOfEverySettingThatHasOne) {
    Panel p;
    p.build();
    QStringList switches;
    // Only rows named "toggle:" plus a key are visited; the bell, dictation and remote switches
    // live in rows with other prefixes and are skipped.
    for (const settings::SettingKey* key : settings::allSettings()) {
        QWidget* row = p.panel->findChild<QWidget*>("toggle:" + key->name);
        if (!row) continue;
        SCOPED_TRACE(key->name.toStdString());
        // Every such row must belong to a boolean setting.
        ASSERT_EQ(key->type, settings::SettingType::boolean);
        SettingsToggle* toggle = toggleOf(row);
        const bool was = toggle->isOn();
        // Each switch is flipped from outside and set back, so the panel ends as it was built.
        p.panel->updateToggle(key->name, !was);
        EXPECT_EQ(toggle->isOn(), !was);
        p.panel->updateToggle(key->name, was);
        EXPECT_EQ(toggle->isOn(), was);
        switches << key->name;
    }
    // The ones the program sets from outside.
    for (const char* key : {"alwaysOnTop", "hideOnDeactivate", "autoStartEnabled"})
        EXPECT_TRUE(switches.contains(key)) << key;

    // Every switch is noted first, so that a call for an unknown key or a non-boolean key is shown
    // to move none of them.
    QList<bool> before;
    const QList<SettingsToggle*> all = p.panel->findChildren<SettingsToggle*>();
    for (const SettingsToggle* toggle : all) before << toggle->isOn();
    p.panel->updateToggle("noSuchKey", true);
    p.panel->updateToggle("noSuchKey", false);
    p.panel->updateToggle("cursorStyle", true);
    p.panel->updateToggle("cursorStyle", false);
    for (int i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->isOn(), before[i]) << i;

    // updateToggle moves only the switch: it reports nothing and stores nothing.
    EXPECT_TRUE(p.reports.isEmpty());
    EXPECT_FALSE(p.env.defaults->hasStoredValue("alwaysOnTop"));
    EXPECT_FALSE(p.env.defaults->hasStoredValue("autoStartEnabled"));
}

TEST(SettingsPanel, UpdateToggleFollowsTheInterfaceLanguage) {
    Panel p;
    p.env.defaults->setValue("appLanguage", QStringLiteral("de"));
    p.build();
    SettingsToggle* blink = toggleOf(rowNamed(*p.panel, "toggle:cursorBlink"));
    // The title is not the English one, and updateToggle still finds the switch by its key.
    EXPECT_NE(rowTitle(rowNamed(*p.panel, "toggle:cursorBlink")), "Cursor Blink");
    p.panel->updateToggle("cursorBlink", false);
    EXPECT_FALSE(blink->isOn());
}

// A flag stores the language and announces it twice; the panel stays open where it was scrolled
// and shows its rows again in the new language.
TEST(SettingsPanel, ALanguageClickStoresPostsTwiceAndRelabelsThePanelInPlace) {
    Panel p;
    p.build();
    QWidget* row = rowNamed(*p.panel, "language:appLanguage");
    ASSERT_TRUE(row->findChild<QWidget*>("language-de") && row->findChild<QWidget*>("language-en"));
    // Ten flags, named "language-" plus a code.
    EXPECT_EQ(row->findChildren<QWidget*>(QRegularExpression("^language-")).size(), 10);
    EXPECT_EQ(rowTitle(rowNamed(*p.panel, "toggle:cursorBlink")), "Cursor Blink");
    QScrollBar* scroll = internals(*p.panel).contentScroll()->verticalScrollBar();
    // Scrolled to 40 first, so that the relabelling is shown to keep the scroll position.
    scroll->setValue(40);

    QSignalSpy posts(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged);
    int closes = 0;
    p.panel->onClose = [&] { ++closes; };
    // The QPointer turns null if the panel is deleted, which lets the test show it survived the
    // relabel.
    const QPointer<SettingsOverlay> panel = p.panel.get();
    click(row->findChild<QWidget*>("language-de"));
    EXPECT_EQ(p.env.defaults->string("appLanguage"), "de");
    // One announcement goes out with the click, the second up to 2000 ms later; after the events
    // are drained there are exactly two.
    EXPECT_EQ(posts.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(posts.count(), 2, 2000);
    testsupport::drainEvents();
    EXPECT_EQ(posts.count(), 2);
    EXPECT_EQ(closes, 0) << "the panel stays open";
    ASSERT_TRUE(panel);
    EXPECT_EQ(rowTitle(rowNamed(*p.panel, "toggle:cursorBlink")), "Cursor blinkt");
    EXPECT_EQ(rowTitle(rowNamed(*p.panel, "header:colorTheme")), "FARBSCHEMA");
    EXPECT_EQ(scroll->value(), 40) << "on the row it showed";
    // The flag is looked up again from the row after the relabel.
    QWidget* german = rowNamed(*p.panel, "language:appLanguage")->findChild<QWidget*>("language-de");
    ASSERT_NE(german, nullptr);

    // The current language's flag does nothing; another one switches back.
    click(german);
    testsupport::drainEvents();
    EXPECT_EQ(posts.count(), 2);
    click(rowNamed(*p.panel, "language:appLanguage")->findChild<QWidget*>("language-en"));
    // Switching back announces twice more, four in all.
    QTRY_COMPARE_WITH_TIMEOUT(posts.count(), 4, 2000);
    testsupport::drainEvents();
    EXPECT_EQ(rowTitle(rowNamed(*p.panel, "toggle:cursorBlink")), "Cursor Blink");
    EXPECT_EQ(closes, 0);
    // Language changes go to the store and the notifier, never through onChanged.
    EXPECT_TRUE(p.reports.isEmpty());
}

// In every language each slider's title is shown whole ("Schriftgröße" ran under its slider) and
// the three sliders start at the same place.
TEST(SettingsPanel, SliderTitlesAreWholeInEveryLanguageAndTheSlidersLineUp) {
    Panel p;
    p.build();
    QStringList codes;
    for (QWidget* flag :
         rowNamed(*p.panel, "language:appLanguage")->findChildren<QWidget*>(QRegularExpression("^language-")))
        codes << flag->objectName().mid(int(qstrlen("language-")));
    ASSERT_EQ(codes.size(), 10);
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        QWidget* flag = rowNamed(*p.panel, "language:appLanguage")->findChild<QWidget*>("language-" + code);
        ASSERT_NE(flag, nullptr);
        // A language no font here shows is not offered; its layout is checked all the same.
        if (flag->isEnabled()) {
            click(flag);
        } else {
            // A disabled flag can't be clicked, so the language is stored and announced by hand to
            // drive the same relabel.
            p.env.defaults->setValue("appLanguage", code);
            LanguageNotifier::shared().post();
        }
        // English is the language shown at first, and its flag then changes nothing.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QString shown = p.env.defaults->string("appLanguage");
                return shown == code || (shown.isEmpty() && code == "en");
            },
            testsupport::kPatienceMs));
        testsupport::drainEvents();
        // Holds the x of the first slider in this language; each slider after it must start there
        // too.
        std::optional<int> sliderX;
        for (const char* name : {"slider:windowOpacity", "slider:blurIntensity", "slider:terminalFontSize"}) {
            QWidget* row = rowNamed(*p.panel, name);
            ASSERT_NE(row, nullptr) << name;
            auto* title = row->findChild<QLabel*>("title");
            ASSERT_NE(title, nullptr) << name;
            // A title at least as wide as its text's advance is shown whole, not cut.
            EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()))
                << name << " " << title->text().toStdString();
            auto* slider = row->findChild<MiniSlider*>();
            ASSERT_NE(slider, nullptr) << name;
            if (!sliderX) sliderX = slider->x();
            EXPECT_EQ(slider->x(), *sliderX) << name;
        }
    }
}

// A language is offered only where a font has its characters; a flag not offered says why and
// does nothing. The language in use stays offered, so that it can be left.
TEST(SettingsPanel, ALanguageIsOfferedOnlyWhereAFontHasItsCharacters) {
    // Run once with English and once with Japanese in use, so that the rule keeping the current
    // language offered is checked where the fonts might not cover it.
    for (const std::string& current : {std::string("en"), std::string("ja")}) {
        Panel p;
        p.env.defaults->setValue("appLanguage", QString::fromStdString(current));
        p.build();
        QWidget* row = rowNamed(*p.panel, "language:appLanguage");
        ASSERT_NE(row, nullptr);
        for (const std::string& code : Loc::supported()) {
            QWidget* flag =
                row->findChild<QWidget*>(QStringLiteral("language-") + QString::fromStdString(code));
            ASSERT_NE(flag, nullptr) << code;
            // A flag is enabled exactly when it is the current language or fontsShowLanguage says
            // a font covers it.
            const bool offered = code == current || fontsShowLanguage(code);
            EXPECT_EQ(flag->isEnabled(), offered) << code << " in " << current;
            if (offered) continue;
            EXPECT_EQ(flag->toolTip(), QString::fromStdString(Loc::languageNeedsFont())) << code;
            // Clicking a flag that is not offered leaves the stored language as it was.
            click(flag);
            testsupport::drainEvents();
            EXPECT_EQ(p.env.defaults->string("appLanguage").toStdString(), current) << code;
        }
    }
}

TEST(SettingsPanel, BellRowsTestAndPreviewTheSoundThroughTheHost) {
    Panel p;
    p.env.defaults->setValue("bellSoundName", QStringLiteral("Sosumi"));
    p.build();
    QWidget* bell = rowNamed(*p.panel, "bell:bellEnabled");
    auto* test = bell->findChild<HoverButton*>("test");
    ASSERT_TRUE(test);
    click(test);
    // The host is called on a later turn of the event loop: nothing right after the click, then
    // ringBellForTest within 2000 ms.
    EXPECT_TRUE(p.host.calls.isEmpty()) << "the test sound plays after the click";
    QTRY_COMPARE_WITH_TIMEOUT(p.host.calls, QStringList{"ringBellForTest"}, 2000);

    SegmentedControl* sounds = choiceOf(rowNamed(*p.panel, "bellSound:bellSoundName"));
    // A stored name missing from the labels shows segment 0 but is left in the store.
    EXPECT_EQ(sounds->selectedSegment(), 0);
    EXPECT_EQ(p.env.defaults->string("bellSoundName"), "Sosumi") << "unknown names stay until the user picks";
    p.host.calls.clear();
    // Segment 3 is "Glass"; the reload and the test ring follow in that order with no wait, unlike
    // the test button.
    click(sounds, sounds->segmentRect(3).center());
    EXPECT_EQ(p.env.defaults->string("bellSoundName"), "Glass");
    ASSERT_EQ(p.reports.size(), 1);
    EXPECT_EQ(p.reports.at(0).value, QVariant(QStringLiteral("Glass")));
    EXPECT_EQ(p.host.calls, (QStringList{"reloadBellSound", "ringBellForTest"}));

    // The bell row's switch starts on, so the click reports false.
    click(toggleOf(bell));
    EXPECT_EQ(p.reports.last().key, "bellEnabled");
    EXPECT_EQ(p.reports.last().value, QVariant(false));
}

TEST(SettingsPanel, StatusRowShowsWhetherTheTokenIsThere) {
    for (bool token : {true, false}) {
        Panel p;
        p.host.token = token;
        p.build();
        auto* value = rowNamed(*p.panel, "status:aiUsage")->findChild<QLabel*>("value");
        EXPECT_EQ(value->text(), token ? "Connected" : "No Claude Code Token");
    }
}

TEST(SettingsPanel, TheRelayIsSetInItsOwnFieldAndTheSwitchShowsWhereStreamingStands) {
    Panel p;
    p.host.streamingStatus = QStringLiteral("No relay host set");
    p.build();
    auto* status = rowNamed(*p.panel, "remote:remoteEnabled")->findChild<QLabel*>("status");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text(), "No relay host set");
    // Plain text, so the host's status is shown as written and never read as markup.
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    p.host.streamingStatus = QString::fromUtf8("Relay unreachable — retrying in 20 s");
    ASSERT_TRUE(p.host.streamingWatcher);
    // Calling the watcher the panel registered makes it read the host's status again.
    p.host.streamingWatcher();
    EXPECT_EQ(status->text(), p.host.streamingStatus);

    auto* field = rowNamed(*p.panel, "remote:relayHost")->findChild<QLineEdit*>("relayHost");
    ASSERT_TRUE(field);
    // Sets the text and sends editingFinished, as finishing an edit in the field would.
    const auto enter = [&](const QString& text) {
        field->setText(text);
        emit field->editingFinished();
    };
    struct Case {
        QString typed;
        QString stored; // what the setting holds afterwards
    };
    // Outer spaces are trimmed; a host, a host:port and a bracketed address with a port are kept.
    // A path, a scheme, a control character or a user part is refused, and the store and field go
    // back to the last value kept, "[::1]:9000". Empty text clears both.
    const Case cases[] = {
        {"relay.example.net", "relay.example.net"},
        {"  relay.example.net:8443 ", "relay.example.net:8443"},
        {"[::1]:9000", "[::1]:9000"},
        {"relay.example.net/evil", "[::1]:9000"},
        {"wss://relay.example.net", "[::1]:9000"},
        {"relay\x1b[31m.net", "[::1]:9000"},
        {"user@relay.net", "[::1]:9000"},
        {"", ""},
    };
    for (const Case& c : cases) {
        enter(c.typed);
        EXPECT_EQ(p.env.defaults->string("remoteRelayHost"), c.stored) << c.typed.toStdString();
        EXPECT_EQ(field->text(), c.stored) << c.typed.toStdString();
    }
    // One message to the host for each of the four refused entries.
    EXPECT_EQ(p.host.messages.size(), 4) << "each refusal says so";
    EXPECT_TRUE(p.host.streamingCodes.isEmpty()) << "switched off: a new relay starts nothing";

    // Switched on, a new relay takes over at once.
    click(toggleOf(rowNamed(*p.panel, "remote:remoteEnabled")));
    enter("relay.example.org");
    EXPECT_EQ(p.host.streamingCodes.size(), 2);
    EXPECT_EQ(p.host.calls.last(), "startRemoteStreaming");
}

TEST(SettingsPanel, PairingCodeIsSixDigitsStoredOnceAndUsedByTheRemoteSwitch) {
    Panel p;
    p.build();
    const QString code = internals(*p.panel).pairingCode();
    // Exactly six digits, so codes with leading zeros keep them.
    EXPECT_TRUE(QRegularExpression("^[0-9]{6}$").match(code).hasMatch()) << code.toStdString();
    EXPECT_EQ(p.env.defaults->string("remotePairingCode"), code);
    auto* codeLabel = rowNamed(*p.panel, "remote:remoteEnabled")->findChild<QLabel*>("code");
    EXPECT_EQ(codeLabel->text(), "Code: " + code);

    p.env.defaults->setValue("remoteRelayHost", "relay.example.net");
    // A second panel over the same store shows the code already stored instead of making a new
    // one.
    SettingsOverlay again(*p.env.defaults, &p.host);
    EXPECT_EQ(internals(again).pairingCode(), code);
    EXPECT_EQ(rowNamed(again, "remote:remoteEnabled")->findChild<QLabel*>("code")->text(), "Code: " + code);

    // Turned on after the stored code went away: the code the row shows.
    p.env.defaults->removeObject("remotePairingCode");
    SettingsToggle* remote = toggleOf(rowNamed(*p.panel, "remote:remoteEnabled"));
    // The code used is the one this panel holds, although the store no longer has it.
    click(remote);
    EXPECT_EQ(p.host.streamingCodes, QStringList{code});
    EXPECT_TRUE(p.env.defaults->boolean("remoteEnabled"));
    click(remote);
    EXPECT_EQ(p.host.calls.last(), "stopRemoteStreaming");
    EXPECT_FALSE(p.env.defaults->boolean("remoteEnabled"));
    EXPECT_TRUE(p.reports.isEmpty()) << "the remote row reports nothing";

    // Codes are spread over the whole range, leading zeros kept.
    SettingsEnvironment env;
    QSet<QString> seen;
    // Each pass removes the stored code, so every new panel makes a fresh one; more than 35
    // distinct out of 40 shows they are seldom repeated.
    for (int i = 0; i < 40; ++i) {
        env.defaults->removeObject("remotePairingCode");
        SettingsOverlay panel(*env.defaults, nullptr);
        EXPECT_EQ(internals(panel).pairingCode().size(), 6);
        seen.insert(internals(panel).pairingCode());
    }
    EXPECT_GT(seen.size(), 35);
}

TEST(SettingsPanel, LaunchAtLoginWritesTheEntryBeforeTheReport) {
    Panel p;
    p.build();
    bool entryAtReport = false;
    p.panel->onChanged = [&](const QString& key, const QVariant& value) {
        p.reports.append({key, value});
        // The entry file must already exist when the report arrives.
        entryAtReport = QFile::exists(autostart::entryPath());
    };
    SettingsToggle* launch = toggleOf(rowNamed(*p.panel, "toggle:autoStartEnabled"));
    click(launch);
    EXPECT_TRUE(entryAtReport);
    // The entry is written under the test's own config folder.
    EXPECT_TRUE(autostart::entryPath().startsWith(p.env.config + "/autostart/"));
    EXPECT_TRUE(p.env.defaults->boolean("autoStartEnabled"));
    click(launch);
    // Switching off removes the entry file again.
    EXPECT_FALSE(QFile::exists(autostart::entryPath()));
    EXPECT_FALSE(p.env.defaults->boolean("autoStartEnabled"));
    ASSERT_EQ(p.reports.size(), 2);
    EXPECT_EQ(p.reports.at(1).value, QVariant(false));
    EXPECT_TRUE(p.host.messages.isEmpty());
}

TEST(SettingsPanel, LaunchAtLoginThatCannotBeWrittenTurnsBackOffAndSaysSo) {
    Panel p;
    // A file where the autostart folder should be: the entry cannot be created.
    QFile blocker(p.env.config + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    p.build();
    SettingsToggle* launch = toggleOf(rowNamed(*p.panel, "toggle:autoStartEnabled"));
    click(launch);
    // The switch goes back to off, the store keeps false, and the host is told once.
    EXPECT_FALSE(launch->isOn());
    EXPECT_FALSE(p.env.defaults->boolean("autoStartEnabled"));
    ASSERT_EQ(p.host.messages.size(), 1);
    EXPECT_TRUE(p.host.messages.first().contains("Launch at Login could not be turned on"));
    ASSERT_EQ(p.reports.size(), 1);
    EXPECT_EQ(p.reports.at(0).value, QVariant(false)) << "the controller hears the state that stands";
}

TEST(SettingsPanel, OpenAndCloseAnimationsTravelFromBehindTheFooter) {
    // A content height of 480 gives a panel 284 high. Open, it ends 44 above the bottom (y = 480 −
    // 44 − 284 = 152); hidden, it starts at y = 436 with the same size.
    EXPECT_EQ(SettingsOverlay::panelHeight(480), 284);
    const QSize content(860, 480);
    EXPECT_EQ(SettingsOverlay::openFrame(content), QRect(0, 480 - 44 - 284, 860, 284));
    EXPECT_EQ(SettingsOverlay::hiddenFrame(content, 284), QRect(0, 480 - 44, 860, 284));

    SettingsEnvironment env;
    QWidget window;
    window.resize(content);
    auto* panel = new SettingsOverlay(*env.defaults, nullptr, &window);
    window.show();
    // The opening starts from the hidden frame fully transparent and ends at the open frame fully
    // opaque.
    panel->animateOpen(content);
    EXPECT_EQ(panel->geometry(), SettingsOverlay::hiddenFrame(content, 284));
    EXPECT_EQ(chrome::widgetAlpha(panel), 0.0);
    finishAnimations(panel);
    EXPECT_EQ(panel->geometry(), SettingsOverlay::openFrame(content));
    EXPECT_EQ(chrome::widgetAlpha(panel), 1.0);

    int done = 0;
    // The closing calls its callback once, at the end, and leaves the panel hidden and
    // transparent.
    panel->animateClose([&done] { ++done; });
    finishAnimations(panel);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(panel->geometry(), QRect(0, 480 - 44, 860, 284));
    EXPECT_EQ(chrome::widgetAlpha(panel), 0.0);
}

TEST(SettingsPanel, LaunchAtLoginThatCannotBeRemovedStaysOnAndSaysSo) {
    Panel p;
    // A folder with content where the entry should be: it cannot be removed as a file.
    QDir().mkpath(autostart::entryPath() + "/inside");
    p.env.defaults->setValue("autoStartEnabled", true);
    p.build();
    SettingsToggle* launch = toggleOf(rowNamed(*p.panel, "toggle:autoStartEnabled"));
    ASSERT_TRUE(launch->isOn());
    click(launch);
    // Switching off fails: the switch and the store stay on and the host is told once.
    EXPECT_TRUE(launch->isOn());
    EXPECT_TRUE(p.env.defaults->boolean("autoStartEnabled"));
    ASSERT_EQ(p.host.messages.size(), 1);
    EXPECT_TRUE(p.host.messages.first().contains("could not be turned off"));
    ASSERT_EQ(p.reports.size(), 1);
    // The one report carries true, the state that stands.
    EXPECT_EQ(p.reports.at(0).value, QVariant(true));
}
