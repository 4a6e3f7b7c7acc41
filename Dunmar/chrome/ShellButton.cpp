/*
 * Shows a shell's title as a button whose look depends on whether its shell is active and whether
 * the pointer is over it. The title is styled once into three sets of text runs (inactive, active,
 * hovered), and paintEvent picks one through look_. Two tweens animate the background tint and the
 * label's scale. HoverClick reports hover, press, release and click, and setActive, called from
 * outside, switches the active look.
 */
#include "chrome/ShellButton.h"

#include "chrome/ChromeAccessibility.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

ShellButton::ShellButton(const QString& title, std::optional<theme::Ink> accent, QWidget* parent)
    : QWidget(parent), title_(title), bg_(new chrome::Tween(this, QVariant::fromValue(chrome::clear()))),
      labelScale_(new chrome::Tween(this, 1.0)) {
    chrome::installButtonAccessibility();
    if (accent) accent_ = *accent;
    // Runs after accent_ is set, because the hovered title is styled in the accent ink.
    setTitle(title);
    theme::declareInk(this, UiRole::secondaryText);
    theme::declareInk(this, UiRole::text, theme::Need::text, accent_.faded(0.12));
    theme::declareInk(this, accent_, theme::Need::text, accent_.faded(0.1));
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    clicks_ = new HoverClick(this);
    clicks_->onHover = [this](bool hovered) { showHovered(hovered); };
    clicks_->onPress = [this] { animateBg(accent_.faded(0.18), kPressBgMs); };
    clicks_->onRelease = [this](bool) {
        // On release the tint goes back to the resting accent tint if the shell is active or the
        // pointer is still over the button, and clears otherwise.
        const bool tinted = activeShell_ || isHovered();
        animateBg(tinted ? accent_.faded(0.1) : theme::Ink(UiRole::clear), kReleaseBgMs);
    };
    clicks_->onClick = [this] {
        if (onClick) onClick();
    };
}

void ShellButton::setTitle(const QString& title) {
    title_ = title;
    buildTitles();
    setAccessibleName(title);
    updateGeometry();
    update();
}

void ShellButton::buildTitles() {
    inactiveTitle_ = styledTitle(title_, UiRole::secondaryText, QFont::Normal);
    activeTitle_ = styledTitle(title_, UiRole::text, QFont::Medium);
    hoveredTitle_ = styledTitle(title_, accent_, QFont::Normal);
}

// Graphemes are kept whole. ⌘, ⌥ and ⇧ each get a run of their own in the system font, and the
// other characters are joined into monospaced runs. For example, "⌘⇧12" gives ⌘ (13 pt), ⇧ (11 pt)
// and "12" as one monospaced run.
TextRuns ShellButton::styledTitle(const QString& text, const theme::Ink& ink, QFont::Weight weight) {
    TextRuns runs;
    const QFont mono = chrome::monoFont(9, weight);
    const QColor color = ink.color();
    for (const QString& g : chrome::graphemes(text)) {
        if (g == QStringLiteral("⌘")) {
            runs << TextRun{g, chrome::systemFont(13, weight), color, -1.5, ink};
        } else if (g == QStringLiteral("⌥") || g == QStringLiteral("⇧")) {
            // The monospaced face has no modifier glyphs.
            runs << TextRun{g, chrome::systemFont(11, weight), color, 0, ink};
        } else if (!runs.isEmpty() && runs.back().font == mono) {
            runs.back().text += g; // one run per stretch of the same face
        } else {
            runs << TextRun{g, mono, color, 0, ink};
        }
    }
    return runs;
}

const TextRuns& ShellButton::shownTitle() const {
    switch (look_) {
    case TitleLook::active:
        return activeTitle_;
    case TitleLook::hovered:
        return hoveredTitle_;
    case TitleLook::inactive:
        break;
    }
    // The inactive look falls through the switch to here, as does any value the switch does not
    // list.
    return inactiveTitle_;
}

void ShellButton::animateBg(const theme::Ink& to, int durationMs) {
    bg_->animateTo(to, durationMs, chrome::easeOutCurve());
}

void ShellButton::setActive(bool active) {
    // The footer tells its buttons the active shell every two seconds; only a change animates
    // (an unchanged button repainted the window sixty times a second for the animation's length).
    if (active == activeShell_) return;
    activeShell_ = active;
    if (active) {
        look_ = TitleLook::active;
        animateBg(accent_.faded(0.12), kActiveBgMs);
    } else if (!isHovered()) {
        look_ = TitleLook::inactive;
        animateBg(UiRole::clear, kActiveBgMs);
    }
    update();
}

QSize ShellButton::sizeHint() const {
    const QSizeF title = chrome::runsSize(activeTitle_);
    // The width is measured on the active title and widened by kHoverScale so the grown label
    // still fits. For example, a 50 px title gives ceil(50 × kHoverScale) plus 12 px of padding.
    return QSize(static_cast<int>(std::ceil(title.width() * kHoverScale)) + 12, 24);
}

void ShellButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QColor bg = bg_->color();
    // A fully transparent tint is not painted at all.
    if (bg.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(r, 4, 4);
        painter.fillPath(path, bg);
    }
    const qreal s = labelScale_->real();
    // The label is scaled about the button's centre, so it grows in place.
    painter.translate(r.center());
    painter.scale(s, s);
    painter.translate(-r.center());
    chrome::drawRunsCentred(painter, shownTitle(), r);
}

void ShellButton::showHovered(bool hovered) {
    if (!activeShell_) {
        animateBg(hovered ? accent_.faded(0.1) : theme::Ink(UiRole::clear), hovered ? kEnterBgMs : kExitBgMs);
        look_ = hovered ? TitleLook::hovered : TitleLook::inactive;
    }
    // The label grows and shrinks on hover whether or not its shell is active; only the tint and
    // title look are kept for the active one.
    if (hovered) labelScale_->animateTo(kHoverScale, kGrowMs, chrome::springCurve());
    else labelScale_->animateTo(1.0, kShrinkMs, chrome::easeOutCurve());
    update();
}
