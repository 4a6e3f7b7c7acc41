/*
 * Keeps the command palette, the scrollback search, the two diagnostics panels and the changelog
 * viewer, and reaches the controller only through the PaletteHost it owns. Opening the palette
 * builds its commands from the command table and remembers the tab it opened over, so that a
 * rebuild after a language change aims at the same tab. The setting prompts and the reset
 * confirmation show in the open palette, so without one they do nothing. An accepted answer is
 * stored in the defaults first and only then applied through the host. Each diagnostics toggle
 * either creates its panel or stops and deletes the one that is there.
 */
#include "palette/PaletteSubsystem.h"

#include "chrome/ChromeAnimation.h"
#include "localisation/Loc.h"
#include "palette/CommandUsage.h"
#include "palette/HelpViewer.h"
#include "palette/PaletteHost.h"
#include "palette/SettingPrompts.h"
#include "platform/Defaults.h"
#include "platform/Geometry.h"
#include "settings/SettingsKeys.h"
#include "terminalview/TerminalView.h"

#include <QLineEdit>

// search_ is built from *host_, so host_ must be declared before search_ for it to be initialised
// first.
PaletteSubsystem::PaletteSubsystem(std::unique_ptr<PaletteHost> host, QObject* parent)
    : QObject(parent), host_(std::move(host)), search_(*host_) {}

// data() is null for a widget Qt has already destroyed, and deleting null does nothing, so a view
// that went with its parent is not deleted twice.
PaletteSubsystem::~PaletteSubsystem() {
    delete commandPalette_.data();
    delete perfOverlay_.data();
    delete parserOverlay_.data();
}

// ---- The palette -----------------------------------------------------------------------------------

void PaletteSubsystem::toggleCommandPalette() {
    // A palette counts as open while it exists and still has a parent, and a second toggle then
    // dismisses it instead of opening another.
    if (commandPalette_ && commandPalette_->parentWidget()) {
        commandPalette_->dismiss();
        return;
    }
    QWidget* content = host_->contentView();
    if (!host_->mainWindow() || !host_->isWindowVisible() || !content) return;
    // Kept for onRelabel, which rebuilds the commands later and must aim at this tab, not at
    // whichever is on show by then.
    openedOver_ = host_->activeTab();
    std::vector<PaletteCommand> commands = paletteCommands(openedOver_);
    std::vector<PaletteCommand> offered = commandusage::mostUsed(host_->defaults(), commands);

    auto* palette = new CommandPaletteView(content);
    // The palette is hidden and fully transparent until it is set up and placed, so that it fades
    // in from 0 to 1 over 150 ms below.
    palette->hide();
    chrome::setWidgetAlpha(palette, 0);
    palette->setup(std::move(commands), std::move(offered));
    palette->onRun = [self = QPointer<PaletteSubsystem>(this)](const PaletteCommand& command) {
        if (self) commandusage::record(self->host_->defaults(), command.title);
    };
    palette->positionSelf();
    commandPalette_ = palette;
    // A new language relabels the open palette: its commands are built again in it.
    palette->onRelabel = [self = QPointer<PaletteSubsystem>(this), palette] {
        if (!self) return;
        std::vector<PaletteCommand> commands = self->paletteCommands(self->openedOver_);
        std::vector<PaletteCommand> offered = commandusage::mostUsed(self->host_->defaults(), commands);
        palette->replaceCommands(std::move(commands), std::move(offered));
    };
    palette->onClosed = [self = QPointer<PaletteSubsystem>(this), palette] {
        if (!self) return;
        // A palette that closes late after a newer one was opened must not clear the pointer to
        // the newer one.
        if (self->commandPalette_ == palette) self->commandPalette_ = nullptr;
        self->host_->activateAfterSnap();
    };
    palette->show();
    palette->raise();
    palette->repositionNameLabel();
    chrome::setWidgetAlpha(palette->nameLabel(), 0);
    palette->activate();
    chrome::fadeWidget(palette, 1.0, 150, chrome::linearCurve());
    chrome::fadeWidget(palette->nameLabel(), 1.0, 150, chrome::linearCurve());
}

void PaletteSubsystem::centerCommandPalette() {
    if (!commandPalette_ || !commandPalette_->parentWidget()) return;
    commandPalette_->positionSelf();
}

bool PaletteSubsystem::isCommandPaletteShown() const {
    return commandPalette_ && !commandPalette_->isDismissing();
}

void PaletteSubsystem::dismissCommandPalette() {
    if (commandPalette_) commandPalette_->dismiss();
}

// ---- Setting prompts -------------------------------------------------------------------------------

namespace {

// Stores an accepted answer, then applies it while the subsystem is still there.
void storeAndApply(QPointer<PaletteSubsystem> self, Defaults& defaults, const QString& key,
                   const QVariant& value) {
    defaults.setValue(key, value);
    if (self) self->host().applySetting(key, value);
}

} // namespace

void PaletteSubsystem::promptToggle(const LocText& title, const QString& key) {
    // The prompt replaces the palette's input, so there is nothing to show it in once the palette
    // has gone.
    if (!commandPalette_) return;
    Defaults& defaults = host_->defaults();
    commandPalette_->showInput(
        [title, current = defaults.boolean(key)] { return prompts::toggleText(title(), current); },
        [self = QPointer<PaletteSubsystem>(this), &defaults, key](const QString& answer) {
            // An answer that does not parse as on or off stores nothing.
            if (const std::optional<bool> on = prompts::parseToggle(answer))
                storeAndApply(self, defaults, key, *on);
        });
}

void PaletteSubsystem::promptSlider(const LocText& title, const QString& key, const QString& current, int min,
                                    int max) {
    if (!commandPalette_) return;
    Defaults& defaults = host_->defaults();
    commandPalette_->showInput(
        [title, current, min, max] { return prompts::sliderText(title(), current, min, max); },
        [self = QPointer<PaletteSubsystem>(this), &defaults, key, min, max](const QString& answer) {
            // parseSlider refuses an answer outside min..max, and sliderStoredValue turns the
            // whole number into the form stored under key.
            if (const std::optional<int> n = prompts::parseSlider(answer, min, max))
                storeAndApply(self, defaults, key, prompts::sliderStoredValue(key, *n));
        });
}

void PaletteSubsystem::promptChoice(const LocText& title, const QString& key, const QString& current,
                                    const QStringList& options) {
    if (!commandPalette_) return;
    Defaults& defaults = host_->defaults();
    commandPalette_->showInput(
        [title, current, options] { return prompts::choiceText(title(), current, options); },
        [self = QPointer<PaletteSubsystem>(this), &defaults, key, options](const QString& answer) {
            // The index is stored as an integer, and choiceNow also accepts a number for a setting
            // stored as text, so this works for the prompt theme too.
            if (const std::optional<int> i = prompts::parseChoice(answer, options))
                storeAndApply(self, defaults, key, qint64(*i));
        });
}

void PaletteSubsystem::confirmResetSystem() {
    if (!commandPalette_) return;
    commandPalette_->showConfirm(prompts::resetText, [self = QPointer<PaletteSubsystem>(this)] {
        // Nothing is stored here: the reset is passed to the host as kResetDefaults with true.
        if (self) self->host_->applySetting(settings::kResetDefaults, true);
    });
}

// ---- The scrollback search -------------------------------------------------------------------------

void PaletteSubsystem::startScrollbackSearch() {
    if (!commandPalette_) return;
    commandPalette_->showInput(Loc::paletteSearchScrollback,
                               [self = QPointer<PaletteSubsystem>(this)](const QString& query) {
                                   // Each accepted query runs a new search, whose matches
                                   // searchHighlights then reports for each view.
                                   if (self) self->search_.performScrollbackSearch(query);
                               });
}

const std::vector<SearchHighlight>& PaletteSubsystem::searchHighlights(const TerminalView* view) const {
    return search_.highlights(view);
}

int PaletteSubsystem::searchCurrentIndex(const TerminalView* view) const {
    return search_.currentIndex(view);
}

void PaletteSubsystem::clearSearchState() {
    search_.clearSearchState();
}

// ---- Diagnostics -----------------------------------------------------------------------------------

void PaletteSubsystem::togglePerfOverlay() {
    toggleDiagnosticsOverlay(DiagnosticsOverlay::Mode::perf);
}

void PaletteSubsystem::toggleParserOverlay() {
    toggleDiagnosticsOverlay(DiagnosticsOverlay::Mode::parser);
}

void PaletteSubsystem::stopDiagnosticsOverlays() {
    for (DiagnosticsOverlay* overlay : {perfOverlay_.data(), parserOverlay_.data()})
        if (overlay) overlay->stopUpdating();
}

void PaletteSubsystem::toggleDiagnosticsOverlay(DiagnosticsOverlay::Mode mode) {
    // This is a reference to the member, so clearing or filling it below updates perfOverlay_ or
    // parserOverlay_ itself.
    QPointer<DiagnosticsOverlay>& field =
        mode == DiagnosticsOverlay::Mode::perf ? perfOverlay_ : parserOverlay_;
    if (field) {
        // Sampling stops before the panel is deleted, as it does for stopDiagnosticsOverlays.
        field->stopUpdating();
        delete field.data();
        field = nullptr;
        return;
    }
    // Without a tab there is no terminal to sample, so no panel opens.
    if (host_->tabCount() == 0) return;
    QWidget* content = host_->contentView();
    if (!content) return;
    const QSize size = DiagnosticsOverlay::sizeFor(mode);
    // 10 pt from the right edge, the lower edge 40 pt above the bottom.
    const QRectF bottomUp(content->width() - size.width() - 10, 40, size.width(), size.height());
    auto* panel = new DiagnosticsOverlay(geometry::flippedPixels(bottomUp, content->height()), mode, content);
    // The panel samples the terminal active when it opens, which is null on an editor tab.
    panel->terminalView = host_->activeTerminalView();
    panel->show();
    panel->raise();
    panel->startUpdating();
    field = panel;
}

// ---- The changelog ---------------------------------------------------------------------------------

void PaletteSubsystem::showChangelog(QWidget* window) {
    // The viewer is created on first use and kept for later openings.
    if (!helpViewer_) helpViewer_ = std::make_unique<HelpViewer>();
    helpViewer_->showChangelog(window);
}
