#pragma once

#include "theme/UiPalette.h"

#include <QColor>
#include <QString>

// The interface's colours for Qt views: a role resolved in the active theme (ThemeNotifier.h sets
// it), and `Ink`, what a view keeps instead of a colour so that it can draw itself again in another
// theme.
namespace theme {

QColor toQColor(const ColorRGBA& color);
ColorRGBA toRgba(const QColor& color);

// The role's colour in the active theme; `alpha` scales the role's own opacity.
QColor color(UiRole role, qreal alpha = 1.0);
// The role laid over the theme's window, opaque: for Qt's own widgets, which want opaque colours.
QColor solid(UiRole role);

// A colour as a view keeps it: a role (with an opacity of its own) resolved each time it is drawn,
// or, for colours that are data rather than style (a tab colour the user chose, a theme's sample),
// a fixed colour.
class Ink {
public:
    Ink(UiRole role = UiRole::clear, qreal alpha = 1.0) : role_(role), alpha_(alpha) {}
    static Ink fixed(const QColor& color);

    QColor color() const;
    ColorRGBA rgba() const { return toRgba(color()); }

    bool isFixed() const { return fixed_; }
    UiRole role() const { return role_; }
    qreal alpha() const { return alpha_; }
    // The same ink at `alpha` times its opacity.
    Ink faded(qreal alpha) const;
    // "secondaryText", "red @ 0.12" or "#rrggbbaa", for messages.
    QString describe() const;

    friend bool operator==(const Ink& a, const Ink& b) {
        return a.fixed_ == b.fixed_ && a.role_ == b.role_ && a.alpha_ == b.alpha_ && a.value_ == b.value_;
    }

private:
    UiRole role_;
    qreal alpha_;
    bool fixed_ = false;
    QColor value_;
};

// "rgba(r, g, b, a)" for a style sheet.
QString css(const QColor& color);
inline QString css(const Ink& ink) {
    return css(ink.color());
}

} // namespace theme
