// The palette's command list: built afresh at every opening, so that the titles of the setting
// commands show what is stored at that moment.
#include "actions/ChordText.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "palette/PaletteHost.h"
#include "palette/PaletteSubsystem.h"
#include "platform/Defaults.h"
#include "settings/PromptThemes.h"
#include "settings/SettingsKeys.h"
#include "terminalview/TerminalView.h"

#include <cmath>

namespace {

QString onOff(bool on) {
    return qs(on ? Loc::promptOn() : Loc::promptOff());
}

// "Opacity (85%)": a command's name with the value it has now.
QString withValue(const QString& name, const QString& value) {
    return qs(Loc::paletteWithValue(name.toStdString(), value.toStdString()));
}

// A stored fraction as whole percent, truncated: 0.29 shows 28, as 0.29 x 100 is just below 29.
int percentOf(double fraction) {
    return int(std::trunc(fraction * 100));
}

QString nameAt(const QStringList& names, qint64 index, const QString& outside) {
    return index >= 0 && index < names.size() ? names[int(index)] : outside;
}

} // namespace

std::vector<PaletteCommand> PaletteSubsystem::paletteCommands(std::optional<late::Target> openedOverTab) {
    Defaults& d = host_->defaults();
    const QPointer<PaletteSubsystem> self(this);

    // Every action holds the subsystem weakly and does nothing once it is gone.
    const auto run = [self](auto&& body) {
        return [self, body] {
            if (self) body(*self);
        };
    };
    const auto perform = [&run](Action action) {
        return run([action](PaletteSubsystem& s) { s.host().perform(action); });
    };
    // The commands that act on a tab act on the one the palette opened over, while it is still the
    // one on show: a tab that closed or was switched away meanwhile is not replaced by whichever
    // stands there now. Said when it happens, so that the choice does not vanish unexplained.
    const late::Target openedOver = openedOverTab ? *openedOverTab : host_->activeTab();
    const auto onTab = [&run, openedOver](auto&& body) {
        return run([openedOver, body](PaletteSubsystem& s) {
            late::land(
                late::Path::paletteCommand, openedOver, [&] { body(s); },
                [&] {
                    s.host().showToast(Loc::toastTab, Loc::paletteTabGone,
                                       QColor::fromRgbF(0.6f, 0.2f, 0.18f), 3,
                                       QStringLiteral("paletteTabGone"));
                });
        });
    };
    const auto performOnTab = [&onTab](Action action) {
        return onTab([action](PaletteSubsystem& s) { s.host().perform(action); });
    };
    const auto toggle = [&](std::string (*name)(), const settings::SettingKey& key) {
        return PaletteCommand{
            withValue(qs(name()), onOff(d.boolean(key))), QString(),
            run([name, key = key.name](PaletteSubsystem& s) { s.promptToggle(name, key); })};
    };
    // The active tab's terminal view, for the commands that act on it; none on an editor tab.
    const auto onTerminal = [&onTab](auto&& body) {
        return onTab([body](PaletteSubsystem& s) {
            if (s.host().tabCount() == 0) return;
            if (TerminalView* view = s.host().activeTerminalView()) body(*view);
        });
    };

    const int opacity = percentOf(d.doubleValue(settings::kWindowOpacity));
    const int blur = percentOf(d.doubleValue(settings::kBlurIntensity));
    const int fontSize = int(std::trunc(d.doubleValue(settings::kTerminalFontSize)));
    const QVariant storedTheme = d.object(settings::kPromptTheme);
    const qint64 themeIndex = Defaults::isNumber(storedTheme)
                                  ? storedTheme.toLongLong()
                                  : settings::promptThemeIndex(storedTheme.toString());
    const QString theme = nameAt(settings::promptThemeNames(), themeIndex, QStringLiteral("default"));
    const QString font =
        nameAt(settings::kFontFamily.choices(), d.integer(settings::kFontFamily), QStringLiteral("System"));
    const QString shell = nameAt(settings::kDefaultShellIndex.choices(),
                                 d.integer(settings::kDefaultShellIndex), QStringLiteral("zsh"));
    const std::optional<QString> release = host_->pendingReleaseTag();

    const QString percentNow = QString::number(opacity) + QLatin1Char('%');
    const QString blurNow = QString::number(blur) + QLatin1Char('%');
    const QString sizeNow = QString::number(fontSize) + QStringLiteral("pt");

    std::vector<PaletteCommand> list;
    list.reserve(44);
    list.push_back({qs(Loc::quitYes()), QStringLiteral("q"), perform(Action::quit)});
    list.push_back({qs(Loc::newTab()), chordtext::wordsFor(Action::newTab), perform(Action::newTab)});
    list.push_back(
        {qs(Loc::closeTab()), chordtext::wordsFor(Action::closeTab), performOnTab(Action::closeTab)});
    list.push_back({qs(Loc::settingsTitle()), QString(), perform(Action::toggleSettings)});
    list.push_back({qs(Loc::splitVertical()), chordtext::wordsFor(Action::splitSideBySide),
                    performOnTab(Action::splitSideBySide)});
    list.push_back({qs(Loc::splitHorizontal()), chordtext::wordsFor(Action::splitStacked),
                    performOnTab(Action::splitStacked)});
    list.push_back({qs(Loc::paletteResetWindow()), QString(), perform(Action::resetWindowSize)});
    list.push_back(toggle(Loc::alwaysOnTop, settings::kAlwaysOnTop));
    list.push_back(toggle(Loc::autoDim, settings::kAutoDim));
    list.push_back({qs(Loc::clear()), chordtext::wordsFor(Action::clearScrollback),
                    onTerminal([](TerminalView& view) { view.clearScrollback(); })});
    list.push_back(
        {qs(Loc::paletteHide()), chordtext::wordsFor(Action::toggleWindow), perform(Action::toggleWindow)});
    list.push_back({qs(Loc::paletteFullscreen()), QString(), perform(Action::toggleFullscreen)});
    list.push_back(
        {qs(Loc::paletteHorizon()), QString(), run([](PaletteSubsystem& s) { s.host().toggleHorizont(); })});
    list.push_back({qs(Loc::paletteDefaultSize()), QString(), perform(Action::resetWindowSize)});
    list.push_back(
        {qs(Loc::paletteVertical()), QString(), run([](PaletteSubsystem& s) { s.host().toggleVertical(); })});
    list.push_back({qs(Loc::paletteLeft()), QString(), perform(Action::snapLeft)});
    list.push_back({qs(Loc::paletteRight()), QString(), perform(Action::snapRight)});
    list.push_back({qs(Loc::paletteCursorBlock()), QString(),
                    run([](PaletteSubsystem& s) { s.host().setCursorStyle(2); })});
    list.push_back({qs(Loc::paletteCursorBeam()), QString(),
                    run([](PaletteSubsystem& s) { s.host().setCursorStyle(1); })});
    list.push_back({qs(Loc::paletteCursorUnderline()), QString(),
                    run([](PaletteSubsystem& s) { s.host().setCursorStyle(0); })});
    list.push_back(toggle(Loc::cursorBlink, settings::kCursorBlink));
    // Both end the program in the foreground: the controller asks first, as for every ending.
    const auto endingProgram = [&onTab](ProgramEnding end) {
        return onTab([end](PaletteSubsystem& s) {
            if (s.host().tabCount() == 0) return;
            if (TerminalView* view = s.host().activeTerminalView()) s.host().endProgramOf(*view, end);
        });
    };
    list.push_back(
        {qs(Loc::paletteKillProcess()), QString(), endingProgram(&PaneProcess::killForegroundProcess)});
    list.push_back({qs(Loc::paletteResetTty()), QString(), endingProgram(&PaneProcess::resetTermiosModes)});
    list.push_back(
        {qs(Loc::paletteResetSystem()), QString(), run([](PaletteSubsystem& s) { s.confirmResetSystem(); })});
    list.push_back(
        {withValue(qs(Loc::opacity()), percentNow), QString(), run([percentNow](PaletteSubsystem& s) {
             s.promptSlider(Loc::opacity, settings::kWindowOpacity, percentNow, 30, 100);
         })});
    list.push_back({withValue(qs(Loc::blur()), blurNow), QString(), run([blurNow](PaletteSubsystem& s) {
                        s.promptSlider(Loc::blur, settings::kBlurIntensity, blurNow, 0, 100);
                    })});
    list.push_back({withValue(qs(Loc::fontSize()), sizeNow), QString(), run([sizeNow](PaletteSubsystem& s) {
                        s.promptSlider(Loc::fontSize, settings::kTerminalFontSize, sizeNow, 8, 18);
                    })});
    list.push_back({withValue(qs(Loc::paletteTheme()), theme), QString(), run([theme](PaletteSubsystem& s) {
                        s.promptChoice(Loc::paletteTheme, settings::kPromptTheme, theme,
                                       settings::promptThemeNames());
                    })});
    list.push_back({withValue(qs(Loc::font()), font), QString(), run([font](PaletteSubsystem& s) {
                        s.promptChoice(Loc::font, settings::kFontFamily, font,
                                       settings::kFontFamily.choices());
                    })});
    list.push_back({withValue(qs(Loc::paletteShell()), shell), QString(), run([shell](PaletteSubsystem& s) {
                        s.promptChoice(Loc::paletteShell, settings::kDefaultShellIndex, shell,
                                       settings::kDefaultShellIndex.choices());
                    })});
    list.push_back(toggle(Loc::syntaxHighlight, settings::kSyntaxHighlighting));
    list.push_back(toggle(Loc::copyOnSelect, settings::kCopyOnSelect));
    list.push_back(toggle(Loc::hideOnClickOutside, settings::kHideOnClickOutside));
    list.push_back(toggle(Loc::hideOnDeactivate, settings::kHideOnDeactivate));
    list.push_back(toggle(Loc::launchAtLogin, settings::kAutoStartEnabled));
    list.push_back(
        {qs(Loc::paletteSearch()), QString(), onTab([](PaletteSubsystem& s) { s.startScrollbackSearch(); })});
    list.push_back(
        {qs(Loc::palettePerf()), QString(), run([](PaletteSubsystem& s) { s.togglePerfOverlay(); })});
    list.push_back(
        {qs(Loc::paletteParser()), QString(), run([](PaletteSubsystem& s) { s.toggleParserOverlay(); })});
    list.push_back({qs(Loc::paletteCheckUpdates()), QString(),
                    run([](PaletteSubsystem& s) { s.host().manualCheckForUpdate(); })});
    list.push_back(
        {release ? withValue(qs(Loc::paletteInstallUpdate()), *release) : qs(Loc::paletteInstallUpdate()),
         QString(), run([](PaletteSubsystem& s) { s.host().installPendingUpdate(); })});
    list.push_back(toggle(Loc::autoCheckUpdates, settings::kAutoCheckUpdates));
    list.push_back(toggle(Loc::bellNotification, settings::kBellEnabled));
    list.push_back({qs(Loc::webpickerSection()), QString(), perform(Action::toggleWebPicker)});
    list.push_back({QStringLiteral("Git"), QString(), perform(Action::toggleGitPanel)});
    return list;
}
