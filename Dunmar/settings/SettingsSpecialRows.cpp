// The rows with behaviour of their own: the language flags, the two theme pickers, the bell, the
// dictation switches and the usage status.
#include "chrome/ChromeStyle.h"
#include "chrome/HoverButton.h"
#include "chrome/HoverClick.h"
#include "chrome/KeyStops.h"
#include "localisation/LanguageFonts.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/Defaults.h"
#include "settings/ColorThemeRow.h"
#include "settings/PromptThemes.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsHost.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsOverlay.h"
#include "settings/SettingsRowView.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsToggle.h"
#include "settings/ThemeCardView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <map>

using namespace settingsui;

namespace {

// One language of the language row: its flag, outlined in green when it is the current language.
class FlagButton : public QWidget {
public:
    // Each flag is both a key stop, chosen while current_ holds, and a mouse target; both routes
    // run the same onClick, which stays empty until the language row assigns it. The 5 matches the
    // radius of the painted outline.
    FlagButton(const QString& code, const QString& title, bool current, QWidget* parent)
        : QWidget(parent), code_(code), title_(title), current_(current) {
        keystops::markChoice(
            this,
            [this] {
                if (onClick) onClick();
            },
            [this] { return current_; }, 5);
        setFixedSize(24, 22);
        setCursor(Qt::ArrowCursor);
        // A first name from the code alone; makeLanguageRow replaces it with the language's own
        // name.
        setAccessibleName(code);
        setObjectName(QStringLiteral("language-") + code);
        auto* clicks = new HoverClick(this);
        clicks->keepsOtherButtons = true;
        clicks->onClick = [this] {
            if (onClick) onClick();
        };
    }

    std::function<void()> onClick;
    bool isCurrent() const { return current_; }
    QString title() const { return title_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Inset by 0.75, half the 1.5 pen, so the green outline lies wholly inside the 24 × 22
        // widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
        // A language no installed font shows is not offered: its flag is faint.
        if (!isEnabled()) painter.setOpacity(0.35);
        if (current_) {
            painter.fillPath(path, theme::color(UiRole::green, 0.12));
            painter.setPen(QPen(theme::color(UiRole::green), 1.5));
            painter.drawPath(path);
        }
        painter.setFont(chrome::systemFont(15));
        painter.setPen(theme::color(UiRole::text));
        // title_ is the flag text, or the language code itself when no flag exists, centred in the
        // box.
        painter.drawText(QRectF(rect()), Qt::AlignCenter, title_);
    }

private:
    QString code_;
    QString title_;
    bool current_;
};

// The background of the prompt-theme cards; it places the cards one under the other.
class PromptPickerView : public QWidget {
public:
    explicit PromptPickerView(QWidget* parent = nullptr) : QWidget(parent) {}
    QList<ThemeCardView*> cards;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(path, theme::color(UiRole::raised));
        painter.setPen(QPen(theme::color(UiRole::separator), 1));
        painter.drawPath(path);
    }
    void resizeEvent(QResizeEvent*) override {
        // Each card is 16 high on a 17 pitch, 3 in from the view's sides and top: card 2, for
        // example, spans y 37 to 53. Only a resize places the cards, so their geometry follows the
        // view's size and no layout is involved.
        for (int i = 0; i < cards.size(); ++i) cards.at(i)->setGeometry(3, 3 + 17 * i, width() - 6, 16);
    }
};

// Builds the sample for prompt theme index: a padded title, then coloured runs for that theme.
// Each run keeps its Ink beside the colour resolved now, and ThemeCardView declares those inks.
TextRuns promptPreview(int index) {
    // Prompts as the theme's inks would show them, so that each sample reads in every theme.
    const QFont font = chrome::monoFont(8);
    const theme::Ink light = UiRole::text;
    const theme::Ink dim = UiRole::secondaryText;
    const theme::Ink cyan = UiRole::teal;
    const theme::Ink yellow = UiRole::yellow;
    const theme::Ink magenta = UiRole::purple;
    const theme::Ink green = UiRole::green;
    const theme::Ink blue = UiRole::blue;
    static const QStringList titles{QStringLiteral("Default"), QStringLiteral("Cyber"),
                                    QStringLiteral("Minimal"), QStringLiteral("Power"),
                                    QStringLiteral("Retro"),   QStringLiteral("Lambda"),
                                    QStringLiteral("Starship")};
    // The title comes first, padded with spaces to ten characters ("Retro" gains five), so the
    // prompts of all cards start in the same column; the picker reads this first run back as the
    // card's accessible name.
    TextRuns runs{{titles.at(index).leftJustified(10, QLatin1Char(' ')), font, light.color(), 0, light}};
    auto addRun = [&](const char* text, const theme::Ink& ink) {
        runs.append({QString::fromUtf8(text), font, ink.color(), 0, ink});
    };
    // Indices 0 to 5 pick their own prompt; any other index, 6 (Starship) among them, takes the
    // default branch.
    switch (index) {
    case 0:
        addRun("~ %", dim);
        break;
    case 1:
        // The comma operator chains several appends on one line; the order of the calls is the
        // order of the runs.
        addRun("╭─ ", dim), addRun("⚡user", cyan), addRun(" ~/dev", yellow), addRun(" ‹main ✔›", magenta);
        addRun(" ╰─", dim), addRun("❯", cyan);
        break;
    case 2:
        addRun("dev", blue), addRun(" ❯", light);
        break;
    case 3:
        addRun("▌", green), addRun("user", light), addRun("▌", yellow), addRun("~/dev", light),
            addRun("▌", blue);
        addRun("main", light), addRun("▌", dim);
        break;
    case 4:
        addRun("[user@pk ~/dev", green), addRun(" (main)", yellow), addRun("]$", green);
        break;
    case 5:
        addRun("λ", magenta), addRun(" ~/dev ", cyan), addRun("[main]", green), addRun(" →", magenta);
        break;
    default:
        addRun("~/dev", cyan), addRun(" on ", dim), addRun("main", magenta), addRun(" ❯", green);
        break;
    }
    return runs;
}

// A bell sound as the panel names it: the stored name stays the sound's own, the shown one is the
// current language's word for it.
QString bellSoundTitle(const QString& name) {
    // Only these six names have a translation. The map holds the Loc function rather than its
    // result, so each lookup reads the language current at that moment; any other name is shown as
    // stored.
    static const std::map<QString, std::string (*)()> words{
        {QStringLiteral("Purr"), Loc::bellSoundPurr},     {QStringLiteral("Ping"), Loc::bellSoundPing},
        {QStringLiteral("Funk"), Loc::bellSoundFunk},     {QStringLiteral("Glass"), Loc::bellSoundGlass},
        {QStringLiteral("Bottle"), Loc::bellSoundBottle}, {QStringLiteral("Frog"), Loc::bellSoundFrog}};
    const auto it = words.find(name);
    return it != words.end() ? qs(it->second()) : name;
}

SettingsRowView* plainRow(QWidget* parent = nullptr) {
    return new SettingsRowView(parent);
}

} // namespace

QWidget* SettingsOverlay::makeLanguageRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kEdge, 0, 0, 0);
    layout->setSpacing(4);
    // Read once, so the green outline marks the language current when the row was built.
    const std::string current = Loc::lang();
    for (const std::string& code : Loc::supported()) {
        const auto flag = Loc::flags().find(code);
        // Falls back to the code as text when Loc::flags() has no entry for it.
        const QString title = qs(flag != Loc::flags().end() ? flag->second : code);
        auto* button = new FlagButton(qs(code), title, code == current, row);
        layout->addWidget(button, 0, Qt::AlignVCenter);
        // A screen reader says the language by its name in that language, as the tooltip does.
        button->setAccessibleName(qs(Loc::names().count(code) ? Loc::names().at(code) : code));
        // Offered only where a font has its characters (its name would be boxes too, so the flag
        // alone says which it is); the one in use stays, so that it can be left.
        if (code != current && !fontsShowLanguage(code)) {
            // A disabled button gets no onClick, so it cannot switch; its tooltip gives the reason
            // instead of the language's name.
            button->setEnabled(false);
            button->setToolTip(qs(Loc::languageNeedsFont()));
            continue;
        }
        button->setToolTip(qs(Loc::names().count(code) ? Loc::names().at(code) : code));
        // code is captured by value and compared with the live language at click time, so clicking
        // the flag already in use does nothing.
        button->onClick = [code] {
            if (code == Loc::lang()) return;
            Loc::setLang(code);
            // Every open view relabels itself, this panel too, which stays open where it is. The
            // second announcement reaches views that were busy at the first.
            LanguageNotifier& notifier = LanguageNotifier::shared();
            notifier.post();
            // The notifier is the timer's context object, so the repost is dropped if the notifier
            // is destroyed before kLanguageRepostDelayMs passes.
            QTimer::singleShot(kLanguageRepostDelayMs, &notifier, [] { LanguageNotifier::shared().post(); });
        };
    }
    layout->addStretch(1);
    return row;
}

QWidget* SettingsOverlay::makeColorThemeRow() {
    auto* row = new ColorThemeRow;
    // The row starts from the stored colour-theme index; setupButtons runs only after this and
    // both callbacks are assigned.
    row->savedIdx = static_cast<int>(defaults_.integer(settings::kColorTheme));
    // A confirmed choice is written under whatever key the row passes, then reported, then the
    // reset button state refreshed.
    row->onChanged = [this](const QString& key, int index) {
        defaults_.setValue(key, index);
        report(key, index);
        updateResetButtonState();
    };
    // A preview goes only to the host and is never stored; without a host it is dropped.
    row->onPreview = [this](int index) {
        if (host_) host_->previewTheme(index);
    };
    row->setupButtons();
    return row;
}

QWidget* SettingsOverlay::makePromptThemePicker() {
    auto* picker = new PromptPickerView;
    // The stored theme name becomes an index; the card at that index starts chosen.
    const int selected = settings::promptThemeIndex(defaults_.string(settings::kPromptTheme));
    for (int i = 0; i < settings::promptThemeNames().size(); ++i) {
        // promptPreview is built twice per card, once to draw and once for its name; both calls
        // give the same runs.
        auto* card = new ThemeCardView(promptPreview(i), picker);
        card->setObjectName(QStringLiteral("promptTheme-") + settings::promptThemeNames().at(i));
        // Named as its sample names it ("Retro").
        card->setAccessibleName(promptPreview(i).first().text.trimmed());
        card->isChosen = i == selected;
        card->updateLook(false);
        // The controller stores the theme's name; the picker reports only the card's index.
        card->onClick = [this, i] {
            // Radio behaviour: every card in themeCards_ is reset and only the clicked one is
            // chosen, without animation.
            for (int j = 0; j < themeCards_.size(); ++j) {
                themeCards_.at(j)->isChosen = j == i;
                themeCards_.at(j)->updateLook(false);
            }
            report(settings::kPromptTheme, i);
            updateResetButtonState();
        };
        // Kept in both lists: themeCards_ lets each click handler reach every card, picker->cards
        // lets the view lay them out.
        themeCards_.append(card);
        picker->cards.append(card);
    }
    themePickerView_ = picker;
    return picker;
}

QWidget* SettingsOverlay::makeBellRow() {
    auto* row = plainRow();
    auto* layout = new QHBoxLayout(row);
    // The right margin is kEdge less the toggle's own margin, so the drawn switch ends kEdge from
    // the row's edge: 8 + 2 = 10.
    layout->setContentsMargins(kEdge, 0, kEdge - SettingsToggle::kMargin, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTitle(qs(Loc::bellNotification()), titleColor(), row), 1, Qt::AlignVCenter);
    auto* test = new HoverButton(qs(Loc::bellTest()), 9, QFont::Medium, UiRole::text, UiRole::text,
                                 UiRole::control, UiRole::controlHover, UiRole::controlPressed, 4, row);
    test->setObjectName(QStringLiteral("test"));
    // Wide enough for the word of every language.
    test->setFixedSize(std::max(34, test->sizeHint().width()), 16);
    layout->addWidget(test, 0, Qt::AlignVCenter);
    // 8 less the toggle margin leaves an 8-px gap between the button and the drawn track.
    layout->addSpacing(8 - SettingsToggle::kMargin);
    auto* toggle = new SettingsToggle(defaults_.boolean(settings::kBellEnabled), row);
    toggle->setAccessibleName(qs(Loc::bellNotification()));
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    // Only a user flip reaches here; storing, reporting and the reset state follow it.
    toggle->onChange = [this](bool on) {
        defaults_.setValue(settings::kBellEnabled, on);
        report(settings::kBellEnabled, on);
        updateResetButtonState();
    };
    // A guarded pointer, so the deferred call can tell whether the panel was destroyed in between.
    QPointer<SettingsOverlay> panel(this);
    test->onClick = [panel] {
        // After the click has finished, so the sound does not hold up the button's own handling.
        QTimer::singleShot(0, panel, [panel] {
            // Both the panel and its host are checked when the deferred call runs, not when the
            // click happened.
            if (panel && panel->host_) panel->host_->ringBellForTest();
        });
    };
    return row;
}

QWidget* SettingsOverlay::makeOSNotificationRow() {
    auto* row = plainRow();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kEdge, 0, kEdge - SettingsToggle::kMargin, 0);
    layout->addWidget(makeTitle(qs(Loc::bellOsNotification()), subRowTitleColor(), row), 1, Qt::AlignVCenter);
    auto* toggle = new SettingsToggle(defaults_.boolean(settings::kBellOSNotification), row);
    toggle->setAccessibleName(qs(Loc::bellOsNotification()));
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    toggle->onChange = [this](bool on) {
        defaults_.setValue(settings::kBellOSNotification, on);
        report(settings::kBellOSNotification, on);
    };
    return row;
}

QWidget* SettingsOverlay::makeBellSoundRow() {
    // The choices are the sounds' own names; shown holds their translated titles in the same
    // order, so one segment index serves both lists.
    const QStringList& names = settings::kBellSoundName.choices();
    QStringList shown;
    for (const QString& name : names) shown << bellSoundTitle(name);
    auto* row = plainRow();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kEdge, 0, kEdge, 0);
    layout->addWidget(makeTitle(qs(Loc::bellSound()), subRowTitleColor(), row), 1, Qt::AlignVCenter);
    // indexOf gives -1 for a stored name not among the choices; the control then starts on the
    // first segment.
    const qsizetype stored = names.indexOf(defaults_.string(settings::kBellSoundName));
    auto* control = new SegmentedControl(shown, stored < 0 ? 0 : static_cast<int>(stored), row);
    control->setAccessibleName(qs(Loc::bellSound()));
    layout->addWidget(control, 0, Qt::AlignVCenter);
    row->setHoverControl(control);
    connect(control, &SegmentedControl::segmentClicked, row, [this](int i) {
        // The index is read against the live choices; the stored and reported value is the
        // untranslated name, never the shown title.
        const QString name = settings::kBellSoundName.choices().at(i);
        defaults_.setValue(settings::kBellSoundName, name);
        report(settings::kBellSoundName, name);
        if (!host_) return;
        // Reloaded before the ring so the preview plays the newly chosen sound; without a host the
        // choice is still stored and reported.
        host_->reloadBellSound();
        // Heard at once as a preview, when the bell is on.
        host_->ringBellForTest();
    });
    return row;
}

QWidget* SettingsOverlay::makeDictationRow() {
    auto* row = plainRow();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kEdge, 0, kEdge, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTitle(qs(Loc::dictationTitle()), titleColor(), row), 0, Qt::AlignVCenter);
    layout->addSpacing(8 - SettingsToggle::kMargin);
    // Builds one switch bound to key: it starts from the stored Boolean, takes key as its object
    // name, and on a flip stores, reports and refreshes the reset button for that key, which the
    // handler captures by value.
    auto addToggle = [this, row, layout](const QString& key, const QString& name) {
        auto* toggle = new SettingsToggle(defaults_.boolean(key), row);
        toggle->setObjectName(key);
        toggle->setAccessibleName(name);
        layout->addWidget(toggle, 0, Qt::AlignVCenter);
        toggle->onChange = [this, key](bool on) {
            defaults_.setValue(key, on);
            report(key, on);
            updateResetButtonState();
        };
    };
    addToggle(settings::kDictationEnabled, qs(Loc::dictationTitle()));
    // 12 less the toggle margin: 12 px from the first track to the label.
    layout->addSpacing(12 - SettingsToggle::kMargin);
    QLabel* sub = makeLabel(qs(Loc::dictationLivePreview()), chrome::monoFont(9), UiRole::secondaryText, row);
    layout->addWidget(sub, 0, Qt::AlignVCenter);
    // 6 less the margin: the label sits 6 px from the second track.
    layout->addSpacing(6 - SettingsToggle::kMargin);
    addToggle(settings::kDictationShowOverlay, qs(Loc::dictationLivePreview()));
    layout->addStretch(1);
    return row;
}

QWidget* SettingsOverlay::makeStatusRow() {
    auto* row = plainRow();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kEdge, 0, kEdge, 0);
    layout->setSpacing(4);
    QLabel* title = makeTitle(qs(Loc::status()), titleColor(), row);
    // A minimum width keeps the value from sliding left when the translated title is short.
    title->setMinimumWidth(42);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    // Read once while building: with no host, or no token, the row shows the red no-token text.
    const bool connected = host_ && host_->hasAIUsageToken();
    QLabel* value = makeLabel(qs(connected ? Loc::connected() : Loc::noToken()), chrome::monoFont(10),
                              connected ? UiRole::green : UiRole::red, row);
    value->setObjectName(QStringLiteral("value"));
    layout->addWidget(value, 1, Qt::AlignVCenter);
    return row;
}
