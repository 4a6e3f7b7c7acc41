/*
 * Builds the colour-theme row out of four ColorChipButton children and routes their hover and
 * click callbacks back to the row. The row's three static lists are matched by index, so index i
 * in each is one theme's title, background and text colour. setupButtons must run once, after
 * savedIdx is set, because it marks the first selection. After that, chipTapped keeps savedIdx and
 * every chip's selected flag in step, and resizeEvent lays the chips out again.
 */
#include "settings/ColorThemeRow.h"

#include "chrome/ChromeStyle.h"
#include "chrome/HoverClick.h"
#include "chrome/KeyStops.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "settings/SettingsKeys.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

ColorChipButton::ColorChipButton(int themeIndex, const QString& title, const QColor& chipBG,
                                 const QColor& chipFG, QWidget* parent)
    : QWidget(parent), themeIndex_(themeIndex), title_(title), chipBG_(chipBG), chipFG_(chipFG) {
    // The lambda given to keystops::markChoice runs the same onClick as a pointer click and
    // reports selection from selected_.
    keystops::markChoice(
        this,
        [this] {
            if (onClick) onClick();
        },
        [this] { return selected_; }, 5);
    setCursor(Qt::ArrowCursor);
    setAccessibleName(title);
    // The chip shows its own theme's colours, whatever theme is active.
    theme::declareInk(this, theme::Ink::fixed(chipFG), theme::Need::text, theme::Ink::fixed(chipBG));
    theme::declareInk(this, UiRole::outline, theme::Need::graphic);
    theme::declareInk(this, UiRole::accent, theme::Need::graphic);
    auto* clicks = new HoverClick(this);
    // A chip previews its theme while hovered; a press dragged off the chip chooses nothing.
    clicks->leaveCancelsClick = true;
    clicks->onHover = [this](bool hovered) {
        if (hovered && onHoverEnter) onHoverEnter(themeIndex_);
        if (!hovered && onHoverExit) onHoverExit();
    };
    clicks->onClick = [this] {
        if (onClick) onClick();
    };
}

// Only repaints and calls none of the callbacks, so chipTapped can reset every chip freely.
void ColorChipButton::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void ColorChipButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by one pixel so that the selected chip's 1.5-pixel outline is not clipped at the
    // widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    painter.fillPath(path, chipBG_);
    if (selected_)
        painter.setPen(QPen(theme::color(UiRole::accent), 1.5));
    else
        painter.setPen(QPen(theme::color(UiRole::outline), 1));
    painter.drawPath(path);

    const QFont font = chrome::systemFont(9, selected_ ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(chipFG_);
    painter.drawText(QRectF(rect()), Qt::AlignCenter, title_);
}

// Indexed by theme: 0 dark, 1 light, 2 OLED, 3 system, in the same order as chipTitles and chipFG.
const QList<QColor>& ColorThemeRow::chipBG() {
    static const QList<QColor> colors{
        QColor::fromRgbF(0.11f, 0.11f, 0.13f), QColor::fromRgbF(0.96f, 0.96f, 0.97f),
        QColor::fromRgbF(0.02f, 0.02f, 0.02f), QColor::fromRgbF(0.2f, 0.2f, 0.24f)};
    return colors;
}

const QList<QColor>& ColorThemeRow::chipFG() {
    static const QList<QColor> colors{
        QColor::fromRgbF(0.85f, 0.85f, 0.85f), QColor::fromRgbF(0.12f, 0.12f, 0.14f),
        QColor::fromRgbF(0.9f, 0.9f, 0.9f), QColor::fromRgbF(0.7f, 0.7f, 0.75f)};
    return colors;
}

QStringList ColorThemeRow::chipTitles() {
    return {qs(Loc::themeDark()), qs(Loc::themeLight()), qs(Loc::themeOled()), qs(Loc::themeSystem())};
}

ColorThemeRow::ColorThemeRow(QWidget* parent) : QWidget(parent) {}

void ColorThemeRow::setupButtons() {
    // All three lists hold four entries, so the .at(i) lookups stay in range; chipTitles() builds
    // a new list on each call.
    for (int i = 0; i < chipTitles().size(); ++i) {
        auto* chip = new ColorChipButton(i, chipTitles().at(i), chipBG().at(i), chipFG().at(i), this);
        chip->setSelected(i == savedIdx);
        // The callbacks reach the row through a QPointer and do nothing once the row is gone.
        QPointer<ColorThemeRow> row(this);
        chip->onClick = [row, chip] {
            if (row) row->chipTapped(chip);
        };
        chip->onHoverEnter = [row](int index) {
            if (row && row->onPreview) row->onPreview(index);
        };
        // Leaving a chip shows the saved theme again, as it is at that moment.
        chip->onHoverExit = [row] {
            if (row && row->onPreview) row->onPreview(row->savedIdx);
        };
        buttons_.append(chip);
        chip->show();
    }
    layoutChips();
}

// Ignores a null sender or a chip that is not one of this row's. Otherwise it saves the chip's
// index, marks only that chip, and reports the key and index; onPreview is not called here.
void ColorThemeRow::chipTapped(ColorChipButton* sender) {
    if (!sender || !buttons_.contains(sender)) return;
    savedIdx = sender->themeIndex();
    for (ColorChipButton* chip : buttons_) chip->setSelected(chip->themeIndex() == savedIdx);
    if (onChanged) onChanged(settings::kColorTheme, savedIdx);
}

void ColorThemeRow::resizeEvent(QResizeEvent*) {
    layoutChips();
}

// Chips sit left to right at a fixed width, shortened by the inset above and below. Example:
// height 30 gives chips 22 tall at x 8, 68, 128 and 188; any height under 8 gives 0.
void ColorThemeRow::layoutChips() {
    int x = kLeading;
    const int h = std::max(0, height() - 2 * kChipInset);
    for (ColorChipButton* chip : buttons_) {
        chip->setGeometry(x, kChipInset, kChipWidth, h);
        x += kChipWidth + kChipSpacing;
    }
}
