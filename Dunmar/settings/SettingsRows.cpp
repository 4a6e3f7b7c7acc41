// The panel's list of rows and the plain row kinds: section headers, switches, sliders and
// choices. Each row writes its setting first and reports it afterwards, so that whoever receives
// the report reads the new value back.
#include "chrome/ChromeStyle.h"
#include "localisation/KeyNames.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/ChromiumBrowsers.h"
#include "platform/Defaults.h"
#include "platform/PushToTalkKeys.h"
#include "settings/MiniSlider.h"
#include "settings/ReportCoalescer.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsHost.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsOverlay.h"
#include "settings/SettingsRowView.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsToggle.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <cmath>

using namespace settingsui;

namespace {

// A section title in small capitals with a hairline running to the right edge.
class SectionHeaderView : public QWidget {
public:
    // The label is sized once here, so resizeEvent and paintEvent can rely on its geometry without
    // measuring the text again.
    SectionHeaderView(const QString& title, QWidget* parent = nullptr) : QWidget(parent) {
        label_ = makeTitle(title.toUpper(), UiRole::secondaryText, this);
        label_->setFont(chrome::monoFont(9, QFont::Bold));
        label_->adjustSize();
    }

protected:
    // The title sits kEdge from the left and 4 px above the bottom edge, not centred, so it rests
    // against the rows below it.
    void resizeEvent(QResizeEvent*) override { label_->move(kEdge, height() - 4 - label_->height()); }
    void paintEvent(QPaintEvent*) override {
        // The hairline starts 8 px past the label's last pixel and stops kEdge short of the right
        // edge, at the label's vertical centre: a label at x 12 and 50 wide ends at 61, so the
        // line starts at 70.
        const QRect l = label_->geometry();
        const int left = l.right() + 1 + 8;
        const int right = width() - kEdge;
        // When the header is too narrow to leave any gap, no line is drawn.
        if (right <= left) return;
        QPainter painter(this);
        painter.fillRect(QRect(left, l.center().y(), right - left, 1), theme::color(UiRole::separator));
    }

private:
    QLabel* label_;
};

// Keeps a stored choice index inside the options: a negative value gives 0, and anything past the
// end gives the last option, so a stored 7 with 3 options selects index 2.
int clampedChoice(qint64 stored, int count) {
    if (stored < 0) return 0;
    return static_cast<int>(std::min<qint64>(stored, count - 1));
}

// Spacing is zero, so each builder adds its own gaps explicitly; only the right inset varies,
// which lets switch rows allow for the switch's own margin.
QHBoxLayout* rowLayout(QWidget* row, int rightInset = kEdge) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kEdge, 0, rightInset, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// Appends every row to rows_ in the order shown, each named "kind:key" and given a fixed height,
// kRowHeight unless stated otherwise.
void SettingsOverlay::buildRows() {
    auto t = [](const char* key) { return qs(Loc::t(key)); };
    auto title = [](const settings::SettingKey& key) { return qs(Loc::t(key.titleKey())); };
    auto add = [this](QWidget* row, const QString& name, int height = kRowHeight) {
        row->setObjectName(name);
        row->setFixedHeight(height);
        rows_.append(row);
    };
    // Reads the stored integer and clamps it to the number of options, so an out-of-range stored
    // index still marks a real segment.
    const auto choice = [this](const settings::SettingKey& key, int count) {
        return clampedChoice(defaults_.integer(key), count);
    };

    add(makeSectionHeader(t("language")), QStringLiteral("header:language"));
    add(makeLanguageRow(), QStringLiteral("language:appLanguage"));
    add(makeSectionHeader(t("colorThemeSection")), QStringLiteral("header:colorTheme"));
    add(makeColorThemeRow(), QStringLiteral("colorTheme:colorTheme"));
    // Reset to 90 before measuring, so a rebuild in another language does not keep an earlier,
    // wider width; it must be set before the slider rows, because makeSliderRow fixes their title
    // width from it.
    sliderTitleWidth_ = 90;
    for (const settings::SettingKey* key :
         {&settings::kWindowOpacity, &settings::kBlurIntensity, &settings::kTerminalFontSize})
        sliderTitleWidth_ = std::max(sliderTitleWidth_,
                                     QFontMetrics(chrome::monoFont(10, QFont::Medium)).horizontalAdvance(title(*key)) + 2);
    // Opacity is stored as a fraction from 0.3 to 1.0 and shown scaled by 100, so 0.85 reads
    // "85%".
    add(makeSliderRow(title(settings::kWindowOpacity), 0.3, 1.0,
                      defaults_.doubleValue(settings::kWindowOpacity), QStringLiteral("%0.f%%"), 100,
                      settings::kWindowOpacity),
        QStringLiteral("slider:windowOpacity"));
    add(makeSliderRow(title(settings::kBlurIntensity), 0.0, 1.0,
                      defaults_.doubleValue(settings::kBlurIntensity), QStringLiteral("%0.f%%"), 100,
                      settings::kBlurIntensity),
        QStringLiteral("slider:blurIntensity"));
    // The font size is stored in points from 8 to 18 with a scale of 1, so 12 reads "12pt".
    add(makeSliderRow(title(settings::kTerminalFontSize), 8, 18,
                      defaults_.doubleValue(settings::kTerminalFontSize), QStringLiteral("%0.fpt"), 1,
                      settings::kTerminalFontSize),
        QStringLiteral("slider:terminalFontSize"));
    // The order of these labels is the stored index: 0, 1 and 2.
    const QStringList cursors{qs(Loc::cursorLine()), qs(Loc::cursorBeam()), qs(Loc::cursorBlock())};
    add(makeSegmentRow(title(settings::kCursorStyle), cursors, choice(settings::kCursorStyle, 3),
                       settings::kCursorStyle),
        QStringLiteral("choice:cursorStyle"));
    add(makeToggleRow(title(settings::kCursorBlink), settings::kCursorBlink),
        toggleRowName(settings::kCursorBlink));
    const QStringList& fonts = settings::kFontFamily.choices();
    add(makeSegmentRow(title(settings::kFontFamily), fonts,
                       choice(settings::kFontFamily, static_cast<int>(fonts.size())), settings::kFontFamily),
        QStringLiteral("choice:fontFamily"));
    add(makeToggleRow(title(settings::kSyntaxHighlighting), settings::kSyntaxHighlighting),
        toggleRowName(settings::kSyntaxHighlighting));
    // The prompt theme picker takes a taller row than the others.
    add(makePromptThemePicker(), QStringLiteral("promptTheme:promptTheme"), kPromptPickerHeight);
    const QStringList& shells = settings::kDefaultShellIndex.choices();
    add(makeSegmentRow(title(settings::kDefaultShellIndex), shells,
                       choice(settings::kDefaultShellIndex, static_cast<int>(shells.size())),
                       settings::kDefaultShellIndex),
        QStringLiteral("choice:defaultShellIndex"));

    add(makeSectionHeader(t("windowSection")), QStringLiteral("header:window"));
    // Each of these on/off settings gets a plain switch row named by toggleRowName.
    for (const settings::SettingKey* key :
         {&settings::kAlwaysOnTop, &settings::kFollowAllSpaces, &settings::kAutoDim,
          &settings::kHideOnClickOutside, &settings::kHideOnDeactivate, &settings::kCopyOnSelect,
          &settings::kAutoStartEnabled, &settings::kAutoCheckUpdates})
        add(makeToggleRow(title(*key), key->name), toggleRowName(key->name));
    add(makeBellRow(), QStringLiteral("bell:bellEnabled"));
    add(makeOSNotificationRow(), toggleRowName(settings::kBellOSNotification));
    add(makeBellSoundRow(), QStringLiteral("bellSound:bellSoundName"));
    add(makeDictationRow(), QStringLiteral("dictation:dictationEnabled"));
    // One name per entry of pushtotalk::keys, in order, so the selected segment's index is the
    // key's index that is stored.
    QStringList pushToTalkKeys;
    for (std::size_t i = 0; i < pushtotalk::keys().size(); ++i)
        pushToTalkKeys << pushToTalkKeyName(static_cast<long long>(i));
    add(makeSegmentRow(title(settings::kDictationPushToTalkKey), pushToTalkKeys,
                       choice(settings::kDictationPushToTalkKey, static_cast<int>(pushToTalkKeys.size())),
                       settings::kDictationPushToTalkKey),
        QStringLiteral("choice:dictationPushToTalkKey"));
    add(makeToggleRow(title(settings::kDictationPushToTalkGlobal), settings::kDictationPushToTalkGlobal),
        toggleRowName(settings::kDictationPushToTalkGlobal));

    add(makeSectionHeader(t("webpickerSection")), QStringLiteral("header:webpicker"));
    // Not a choice: the Chromium-family browsers found here, the one the picker starts marked.
    QStringList browsers;
    for (const chromiumbrowsers::Browser& b : chromiumbrowsers::installed()) browsers << b.name;
    if (browsers.isEmpty()) browsers << t("browserNoneFound");
    add(makeSegmentRow(t("browser"), browsers, 0, QString(), {}, true), QStringLiteral("choice:browser"));

    add(makeSectionHeader(t("claudeSection")), QStringLiteral("header:claude"));
    add(makeToggleRow(title(settings::kShowAIUsage), settings::kShowAIUsage),
        toggleRowName(settings::kShowAIUsage));
    // Three refresh intervals whose positions, 0 to 2, are what the setting stores.
    const QStringList intervals{qs(Loc::minutesShort(5)), qs(Loc::minutesShort(10)),
                                qs(Loc::minutesShort(30))};
    add(makeSegmentRow(title(settings::kAIUsageRefreshIndex), intervals,
                       choice(settings::kAIUsageRefreshIndex, 3), settings::kAIUsageRefreshIndex),
        QStringLiteral("choice:aiUsageRefreshIndex"));
    add(makeStatusRow(), QStringLiteral("status:aiUsage"));

    add(makeSectionHeader(qs(Loc::remoteSection())), QStringLiteral("header:remote"));
    add(makeRemoteRow(), QStringLiteral("remote:remoteEnabled"));
    add(makeRelayRow(), QStringLiteral("remote:relayHost"));
    // The reset row comes last, named "reset:" followed by the reset key.
    add(makeResetRow(), QStringLiteral("reset:") + settings::kResetDefaults);
}

QWidget* SettingsOverlay::makeSectionHeader(const QString& title) {
    return new SectionHeaderView(title);
}

// A switch row writes the new bool to the store before reporting it, so the receiver reads back
// the new value.
QWidget* SettingsOverlay::makeToggleRow(const QString& label, const QString& settingsKey) {
    auto* row = new SettingsRowView;
    auto* layout = rowLayout(row, kEdge - SettingsToggle::kMargin);
    layout->addWidget(makeTitle(label, titleColor(), row), 1, Qt::AlignVCenter);
    auto* toggle = new SettingsToggle(defaults_.boolean(settingsKey), row);
    toggle->setAccessibleName(label);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    toggle->onChange = [this, settingsKey, toggle](bool on) {
        defaults_.setValue(settingsKey, on);
        // The launch-at-login switch leaves here, because toggleLaunchAtLogin does its own
        // reporting and reset-row update after it knows whether the entry changed.
        if (settingsKey == settings::kAutoStartEnabled.name) {
            toggleLaunchAtLogin(toggle, on);
            return;
        }
        report(settingsKey, on);
        updateResetButtonState();
    };
    return row;
}

// When the entry cannot be changed, the stored value and the switch are turned back. Turning it on
// and failing leaves on false: false is stored, the switch slides back off, the message for a
// failed turn-on is shown, and false is reported.
void SettingsOverlay::toggleLaunchAtLogin(SettingsToggle* toggle, bool on) {
    const QString& key = settings::kAutoStartEnabled;
    QString error;
    if (!setAutoStartLegacy(on, &error)) {
        // The entry is as it was, so the switch and the setting go back to say so.
        on = !on;
        defaults_.setValue(key, on);
        toggle->setOn(on, true);
        if (host_)
            host_->showSettingsMessage([on, why = error.toStdString()] {
                return on ? Loc::launchAtLoginOffFailed(why) : Loc::launchAtLoginOnFailed(why);
            });
    }
    report(key, on);
    updateResetButtonState();
}

QWidget* SettingsOverlay::makeSliderRow(const QString& label, double min, double max, double value,
                                        const QString& fmt, double fmtScale, const QString& key) {
    auto* row = new SettingsRowView;
    auto* layout = rowLayout(row);
    QLabel* title = makeTitle(label, titleColor(), row);
    title->setFixedWidth(sliderTitleWidth_);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addSpacing(4);
    auto* slider = new MiniSlider(min, max, value, row);
    slider->setAccessibleName(label);
    // An arrow moves a whole unit of what the row shows (one point), or five where it shows percent.
    slider->setStep((fmtScale >= 100 ? 5 : 1) / fmtScale);
    layout->addWidget(slider, 1, Qt::AlignVCenter);
    layout->addSpacing(4);
    // The format is converted to UTF-8 once and captured by value, so every later asprintf call
    // has bytes to format with.
    const QByteArray format = fmt.toUtf8();
    QLabel* valueLabel = makeLabel(QString::asprintf(format.constData(), value * fmtScale),
                                   chrome::monoFont(9), UiRole::secondaryText, row);
    valueLabel->setObjectName(QStringLiteral("value"));
    valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    valueLabel->setFixedWidth(40);
    layout->addWidget(valueLabel, 0, Qt::AlignVCenter);
    row->setHoverControl(slider);

    // Every step is written and shown; applying it to the program is at most once a frame, and
    // the drag's last value always goes out.
    auto* coalescer = new ReportCoalescer([this, key](const QVariant& v) { report(key, v.toDouble()); },
                                          ReportCoalescer::kFrameMs, row);
    connect(slider, &MiniSlider::valueChanged, row,
            [this, key, valueLabel, format, fmtScale, coalescer](double position) {
                // What is stored and applied is the value the label shows (11pt, not 10.997pt).
                const double v = std::round(position * fmtScale) / fmtScale;
                defaults_.setValue(key, v);
                valueLabel->setText(QString::asprintf(format.constData(), v * fmtScale));
                coalescer->push(v);
                updateResetButtonState();
            });
    // Releasing the slider sends any value still held back at once, so the drag's final value is
    // applied.
    connect(slider, &MiniSlider::released, coalescer, &ReportCoalescer::flush);
    return row;
}

QWidget* SettingsOverlay::makeSegmentRow(const QString& label, const QStringList& options, int selected,
                                         const QString& key, std::function<void(int)> onChange,
                                         bool disabled) {
    auto* row = new SettingsRowView;
    auto* layout = rowLayout(row);
    QLabel* title = makeTitle(label, disabled ? dimmedTitleColor() : titleColor(), row);
    // A row that cannot be used says so to the accessibility tools too, not only by its grey.
    title->setEnabled(!disabled);
    layout->addWidget(title, 1, Qt::AlignVCenter);
    auto* control = new SegmentedControl(options, selected, row);
    control->setAccessibleName(label);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    // A disabled row gets no hover control and no click handler, so it never writes a setting,
    // which is why its key may be empty.
    if (disabled) {
        control->setEnabled(false);
        chrome::setWidgetAlpha(control, 0.35);
        return row;
    }
    row->setHoverControl(control);
    // The order is store, report, restyle the reset row, then the caller's extra handler with the
    // chosen index.
    connect(control, &SegmentedControl::segmentClicked, row, [this, key, onChange](int i) {
        defaults_.setValue(key, i);
        report(key, i);
        updateResetButtonState();
        if (onChange) onChange(i);
    });
    return row;
}
