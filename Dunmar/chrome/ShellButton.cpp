#include "chrome/ShellButton.h"

#include "chrome/ChromeAccessibility.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

ShellButton::ShellButton(const QString& title, std::optional<QColor> accent, QWidget* parent)
    : QWidget(parent), bg_(new chrome::Tween(this, QVariant::fromValue(chrome::clear()))),
      labelScale_(new chrome::Tween(this, 1.0)) {
    chrome::installButtonAccessibility();
    if (accent) accent_ = *accent;
    setTitle(title);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    clicks_ = new HoverClick(this);
    clicks_->onHover = [this](bool hovered) { showHovered(hovered); };
    clicks_->onPress = [this] { animateBg(chrome::withAlpha(accent_, 0.18), kPressBgMs); };
    clicks_->onRelease = [this](bool) {
        const bool tinted = activeShell_ || isHovered();
        animateBg(tinted ? chrome::withAlpha(accent_, 0.1) : chrome::clear(), kReleaseBgMs);
    };
    clicks_->onClick = [this] {
        if (onClick) onClick();
    };
}

void ShellButton::setTitle(const QString& title) {
    inactiveTitle_ = styledTitle(title, inactiveColor_, QFont::Normal);
    activeTitle_ = styledTitle(title, chrome::white(0.92), QFont::Medium);
    hoveredTitle_ = styledTitle(title, chrome::withAlpha(accent_, 0.85), QFont::Normal);
    setAccessibleName(title);
    updateGeometry();
    update();
}

TextRuns ShellButton::styledTitle(const QString& text, const QColor& color, QFont::Weight weight) {
    TextRuns runs;
    const QFont mono = chrome::monoFont(9, weight);
    for (const QString& g : chrome::graphemes(text)) {
        if (g == QStringLiteral("⌘")) {
            runs << TextRun{g, chrome::systemFont(13, weight), color, -1.5};
        } else if (g == QStringLiteral("⌥") || g == QStringLiteral("⇧")) {
            // The monospaced face has no modifier glyphs.
            runs << TextRun{g, chrome::systemFont(11, weight), color, 0};
        } else if (!runs.isEmpty() && runs.back().font == mono) {
            runs.back().text += g; // one run per stretch of the same face
        } else {
            runs << TextRun{g, mono, color, 0};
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
    return inactiveTitle_;
}

void ShellButton::animateBg(const QColor& to, int durationMs) {
    bg_->animateTo(QVariant::fromValue(to), durationMs, chrome::easeOutCurve());
}

void ShellButton::setActive(bool active) {
    // The footer tells its buttons the active shell every two seconds; only a change animates
    // (an unchanged button repainted the window sixty times a second for the animation's length).
    if (active == activeShell_) return;
    activeShell_ = active;
    if (active) {
        look_ = TitleLook::active;
        animateBg(chrome::withAlpha(accent_, 0.12), kActiveBgMs);
    } else if (!isHovered()) {
        look_ = TitleLook::inactive;
        animateBg(chrome::clear(), kActiveBgMs);
    }
    update();
}

QSize ShellButton::sizeHint() const {
    const QSizeF title = chrome::runsSize(activeTitle_);
    return QSize(static_cast<int>(std::ceil(title.width() * kHoverScale)) + 12, 24);
}

void ShellButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QColor bg = bg_->color();
    if (bg.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(r, 4, 4);
        painter.fillPath(path, bg);
    }
    const qreal s = labelScale_->real();
    painter.translate(r.center());
    painter.scale(s, s);
    painter.translate(-r.center());
    chrome::drawRunsCentred(painter, shownTitle(), r);
}

void ShellButton::showHovered(bool hovered) {
    if (!activeShell_) {
        animateBg(hovered ? chrome::withAlpha(accent_, 0.1) : chrome::clear(),
                  hovered ? kEnterBgMs : kExitBgMs);
        look_ = hovered ? TitleLook::hovered : TitleLook::inactive;
    }
    if (hovered) labelScale_->animateTo(kHoverScale, kGrowMs, chrome::springCurve());
    else labelScale_->animateTo(1.0, kShrinkMs, chrome::easeOutCurve());
    update();
}
