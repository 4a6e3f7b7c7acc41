// The palette's command list: built afresh at every opening from the table of its commands, so
// that the titles of the setting commands show what is stored at that moment.
#include "actions/ChordText.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "palette/PaletteCommandRows.h"
#include "palette/PaletteHost.h"
#include "palette/PaletteSubsystem.h"
#include "platform/Defaults.h"
#include "platform/Shells.h"
#include "settings/PromptThemes.h"
#include "settings/SettingsKeys.h"
#include "terminalview/TerminalView.h"

#include <cmath>

namespace palettecommands {
namespace {

using Title = std::string (*)();

// The name of the offered shell at `index` ("zsh").
std::string shellName(int index) {
    return shells::offered().value(index).name.toStdString();
}

// ---- What a title shows after the name ---------------------------------------------------------------

QString onOffNow(PaletteHost& host, const Row& row) {
    return qs(host.defaults().boolean(*row.setting) ? Loc::promptOn() : Loc::promptOff());
}

// A stored fraction as whole percent, truncated: 0.29 shows 28, as 0.29 x 100 is just below 29.
QString percentNow(PaletteHost& host, const Row& row) {
    return QString::number(int(std::trunc(host.defaults().doubleValue(*row.setting) * 100))) +
           QLatin1Char('%');
}

QString pointsNow(PaletteHost& host, const Row& row) {
    return QString::number(int(std::trunc(host.defaults().doubleValue(*row.setting)))) + QStringLiteral("pt");
}

// The name of the stored choice; a stored index outside the names shows the row's `outside`. A
// setting stored as text (the prompt theme) may hold a number or a name, and an unknown name counts
// as the first.
QString choiceNow(PaletteHost& host, const Row& row) {
    Defaults& d = host.defaults();
    const QStringList& names = row.names();
    qint64 index = 0;
    if (row.setting->type == settings::SettingType::text) {
        const QVariant stored = d.object(*row.setting);
        index = Defaults::isNumber(stored) ? stored.toLongLong()
                                           : std::max<qint64>(0, names.indexOf(stored.toString()));
    } else {
        index = d.integer(*row.setting);
    }
    return index >= 0 && index < names.size() ? names[int(index)] : QString::fromLatin1(row.outside);
}

QString releaseNow(PaletteHost& host, const Row&) {
    return host.pendingReleaseTag().value_or(QString());
}

// ---- The kinds of row ----------------------------------------------------------------------------------

constexpr Row perform(Title title, Action action) {
    return {.title = title, .does = Does::perform, .action = action};
}
constexpr Row performOnTab(Title title, Action action) {
    return {.title = title, .does = Does::performOnTab, .action = action};
}
constexpr Row call(Title title, void (*call)(PaletteSubsystem&),
                   QString (*now)(PaletteHost&, const Row&) = nullptr) {
    return {.title = title, .does = Does::call, .call = call, .now = now};
}
constexpr Row callOnTab(Title title, void (*call)(PaletteSubsystem&)) {
    return {.title = title, .does = Does::callOnTab, .call = call};
}
// Acts on the terminal as `action` does for its key.
constexpr Row onTerminal(Title title, Action action, void (*onTerminal)(TerminalView&)) {
    return {.title = title, .does = Does::onTerminal, .action = action, .onTerminal = onTerminal};
}
constexpr Row endProgram(Title title, bool (PaneProcess::*ending)(const EndingConsent&)) {
    return {.title = title, .does = Does::endProgram, .ending = ending};
}
constexpr Row toggle(Title title, const settings::SettingKey& key) {
    return {.title = title, .does = Does::toggle, .setting = &key, .now = onOffNow};
}
constexpr Row slider(Title title, const settings::SettingKey& key, QString (*now)(PaletteHost&, const Row&),
                     int low, int high) {
    return {.title = title, .does = Does::slider, .setting = &key, .now = now, .low = low, .high = high};
}
constexpr Row choice(Title title, const settings::SettingKey& key, const QStringList& (*names)(),
                     const char* outside) {
    return {.title = title,
            .does = Does::choice,
            .setting = &key,
            .now = choiceNow,
            .names = names,
            .outside = outside};
}
// The command carries its action's key combination.
constexpr Row withKeys(Row row) {
    row.carriesKeys = true;
    return row;
}
constexpr Row withLetters(Row row, const char* letters) {
    row.letters = letters;
    return row;
}

// ---- The table -------------------------------------------------------------------------------------------

constexpr Row kRows[] = {
    withLetters(perform(Loc::quitYes, Action::quit), "q"),
    withKeys(perform(Loc::newTab, Action::newTab)),
    withKeys(performOnTab(Loc::closeTab, Action::closeTab)),
    perform(Loc::settingsTitle, Action::toggleSettings),
    withKeys(performOnTab(Loc::splitVertical, Action::splitSideBySide)),
    withKeys(performOnTab(Loc::splitHorizontal, Action::splitStacked)),
    perform(Loc::paletteResetWindow, Action::resetWindowSize),
    toggle(Loc::alwaysOnTop, settings::kAlwaysOnTop),
    toggle(Loc::autoDim, settings::kAutoDim),
    withKeys(
        onTerminal(Loc::clear, Action::clearScrollback, [](TerminalView& view) { view.clearScrollback(); })),
    withKeys(perform(Loc::paletteHide, Action::toggleWindow)),
    perform(Loc::paletteFullscreen, Action::toggleFullscreen),
    call(Loc::paletteHorizon, [](PaletteSubsystem& s) { s.host().toggleHorizont(); }),
    perform(Loc::paletteDefaultSize, Action::resetWindowSize),
    call(Loc::paletteVertical, [](PaletteSubsystem& s) { s.host().toggleVertical(); }),
    perform(Loc::paletteLeft, Action::snapLeft),
    perform(Loc::paletteRight, Action::snapRight),
    call(Loc::paletteCursorBlock, [](PaletteSubsystem& s) { s.host().setCursorStyle(2); }),
    call(Loc::paletteCursorBeam, [](PaletteSubsystem& s) { s.host().setCursorStyle(1); }),
    call(Loc::paletteCursorUnderline, [](PaletteSubsystem& s) { s.host().setCursorStyle(0); }),
    toggle(Loc::cursorBlink, settings::kCursorBlink),
    endProgram(Loc::paletteKillProcess, &PaneProcess::killForegroundProcess),
    endProgram(Loc::paletteResetTty, &PaneProcess::resetTermiosModes),
    call(Loc::paletteResetSystem, [](PaletteSubsystem& s) { s.confirmResetSystem(); }),
    slider(Loc::opacity, settings::kWindowOpacity, percentNow, 30, 100),
    slider(Loc::blur, settings::kBlurIntensity, percentNow, 0, 100),
    slider(Loc::paletteFontSize, settings::kTerminalFontSize, pointsNow, 8, 18),
    choice(Loc::paletteTheme, settings::kPromptTheme, settings::promptThemeNames, "default"),
    choice(
        Loc::font, settings::kFontFamily,
        []() -> const QStringList& { return settings::kFontFamily.choices(); }, "System"),
    choice(
        Loc::paletteShell, settings::kDefaultShellIndex,
        []() -> const QStringList& { return settings::kDefaultShellIndex.choices(); }, "zsh"),
    toggle(Loc::syntaxHighlight, settings::kSyntaxHighlighting),
    toggle(Loc::copyOnSelect, settings::kCopyOnSelect),
    toggle(Loc::hideOnClickOutside, settings::kHideOnClickOutside),
    toggle(Loc::hideOnDeactivate, settings::kHideOnDeactivate),
    toggle(Loc::launchAtLogin, settings::kAutoStartEnabled),
    callOnTab(Loc::paletteSearch, [](PaletteSubsystem& s) { s.startScrollbackSearch(); }),
    call(Loc::palettePerf, [](PaletteSubsystem& s) { s.togglePerfOverlay(); }),
    call(Loc::paletteParser, [](PaletteSubsystem& s) { s.toggleParserOverlay(); }),
    call(Loc::paletteCheckUpdates, [](PaletteSubsystem& s) { s.host().manualCheckForUpdate(); }),
    call(
        Loc::paletteInstallUpdate, [](PaletteSubsystem& s) { s.host().installPendingUpdate(); }, releaseNow),
    toggle(Loc::autoCheckUpdates, settings::kAutoCheckUpdates),
    toggle(Loc::bellNotification, settings::kBellEnabled),
    perform(Loc::webpickerSection, Action::toggleWebPicker),
    perform([] { return std::string("Git"); }, Action::toggleGitPanel),
    // What the footer's buttons do, for when a narrow window has no room for them.
    withKeys(perform(Loc::newEditorTab, Action::newEditorTab)),
    withKeys(performOnTab(Loc::paletteSwitchPane, Action::switchSplitPane)),
    withKeys(performOnTab([] { return Loc::paletteSwitchShell(shellName(0)); }, Action::switchShell1)),
    withKeys(performOnTab([] { return Loc::paletteSwitchShell(shellName(1)); }, Action::switchShell2)),
    withKeys(performOnTab([] { return Loc::paletteSwitchShell(shellName(2)); }, Action::switchShell3)),
    withKeys(performOnTab(Loc::printTitle, Action::print)),
    withKeys(performOnTab(Loc::tooltipFormatDoc, Action::formatDocument)),
    call(Loc::usageTitle, [](PaletteSubsystem& s) { s.host().toggleUsagePopover(); }),
};

// The actions the palette has no command for: the numbered ones, the editing keys and the editor's
// commands, which act on what has the keyboard, and those reached by a key or button of their own.
// clang-format off
constexpr Action kLeftOut[] = {
    Action::previousTab, Action::nextTab,
    Action::switchToTab1, Action::switchToTab2, Action::switchToTab3, Action::switchToTab4,
    Action::switchToTab5, Action::switchToTab6, Action::switchToTab7, Action::switchToTab8,
    Action::switchToTab9,
    Action::renameTab1, Action::renameTab2, Action::renameTab3, Action::renameTab4, Action::renameTab5,
    Action::renameTab6, Action::renameTab7, Action::renameTab8, Action::renameTab9,
    Action::copy, Action::paste, Action::cut, Action::selectAll, Action::undo, Action::redo, Action::find,
    Action::lineStart, Action::lineEnd, Action::killLine,
    Action::openFile, Action::save, Action::saveAs, Action::togglePreview,
    Action::toggleCommandPalette, Action::toggleSSHManager, Action::toggleDetach, Action::about,
};
// clang-format on

constexpr bool hasCommand(Action action) {
    for (const Row& row : kRows)
        if (row.action == action) return true;
    return false;
}

constexpr bool isLeftOut(Action action) {
    for (const Action left : kLeftOut)
        if (left == action) return true;
    return false;
}

// Each action either has a command or is left out, never both.
constexpr bool everyActionPlaced() {
    for (const Action action : actions::kAll)
        if (hasCommand(action) == isLeftOut(action)) return false;
    return true;
}
static_assert(everyActionPlaced(),
              "an action has no palette command and is not among kLeftOut, or is in both");

QString keysOf(const Row& row) {
    if (row.letters) return QString::fromLatin1(row.letters);
    return row.carriesKeys ? chordtext::wordsFor(*row.action) : QString();
}

} // namespace

std::span<const Row> rows() {
    return kRows;
}

} // namespace palettecommands

using palettecommands::Does;

std::vector<PaletteCommand> PaletteSubsystem::paletteCommands(std::optional<late::Target> openedOverTab) {
    const QPointer<PaletteSubsystem> self(this);

    // Every action holds the subsystem weakly and does nothing once it is gone.
    const auto run = [self](auto&& body) {
        return [self, body] {
            if (self) body(*self);
        };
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
    // The active tab's terminal view, for the commands that act on it; none on an editor tab.
    const auto onTerminal = [&onTab](auto&& body) {
        return onTab([body](PaletteSubsystem& s) {
            if (s.host().tabCount() == 0) return;
            if (TerminalView* view = s.host().activeTerminalView()) body(s, *view);
        });
    };

    std::vector<PaletteCommand> list;
    list.reserve(palettecommands::rows().size());
    for (const palettecommands::Row& row : palettecommands::rows()) {
        const QString name = qs(row.title());
        const QString now = row.now ? row.now(*host_, row) : QString();
        PaletteCommand command{
            now.isEmpty() ? name : qs(Loc::paletteWithValue(name.toStdString(), now.toStdString())),
            palettecommands::keysOf(row),
            {}};
        const palettecommands::Row* const r = &row;
        switch (row.does) {
        case Does::perform:
            command.action = run([action = *row.action](PaletteSubsystem& s) { s.host().perform(action); });
            break;
        case Does::performOnTab:
            command.action = onTab([action = *row.action](PaletteSubsystem& s) { s.host().perform(action); });
            break;
        case Does::call:
            command.action = run(row.call);
            break;
        case Does::callOnTab:
            command.action = onTab(row.call);
            break;
        case Does::onTerminal:
            command.action =
                onTerminal([act = row.onTerminal](PaletteSubsystem&, TerminalView& view) { act(view); });
            break;
        case Does::endProgram:
            // The controller asks first, as for every ending.
            command.action =
                onTerminal([ending = ProgramEnding(row.ending)](PaletteSubsystem& s, TerminalView& view) {
                    s.host().endProgramOf(view, ending);
                });
            break;
        case Does::toggle:
            command.action = run([r](PaletteSubsystem& s) { s.promptToggle(r->title, r->setting->name); });
            break;
        case Does::slider:
            command.action = run([r, now](PaletteSubsystem& s) {
                s.promptSlider(r->title, *r->setting, now, r->low, r->high);
            });
            break;
        case Does::choice:
            command.action = run(
                [r, now](PaletteSubsystem& s) { s.promptChoice(r->title, *r->setting, now, r->names()); });
            break;
        }
        list.push_back(std::move(command));
    }
    return list;
}
