/*
 * Builds a Qt palette from a theme's UI palette and keeps it on the application and its tooltips.
 * installApplicationStyle creates a single StyleKeeper owned by qApp, applies the palette once,
 * installs the keeper as an application-wide event filter, and re-applies the palette whenever the
 * theme is followed as changing. The keeper's filter tells apart palette changes it caused itself,
 * guarded by applying_, from ones set by others. It records whether the desktop is light in
 * ThemeNotifier before putting its own palette back.
 */
#include "theme/ApplicationStyle.h"

#include "theme/Contrast.h"
#include "theme/ThemeNotifier.h"
#include "theme/UiColors.h"

#include <QApplication>
#include <QEvent>
#include <QToolTip>

namespace theme {
namespace {

// A role laid over an opaque ground, as Qt's own widgets want opaque colours.
QColor solid(const UiPalette& p, UiRole role, const ColorRGBA& ground) {
    // The alpha is forced to 1 so that a translucent ground still gives an opaque colour; over an
    // opaque ground, over already yields alpha 1 + 0 = 1.
    ColorRGBA c = contrast::over(p[role], ground);
    c.a = 1;
    return toQColor(c);
}

ColorRGBA opaque(const UiPalette& p, UiRole role) {
    ColorRGBA c = contrast::over(p[role], p[UiRole::window]);
    c.a = 1;
    return c;
}

// Lightness above one half counts as light, so mid grey at exactly 0.5 reads as dark.
bool isLightPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() > 0.5;
}

class StyleKeeper : public QObject {
public:
    explicit StyleKeeper(QObject* parent) : QObject(parent) {}

    // ours_ is stored before the palette is set, so the filter's comparison against the
    // application palette sees these calls as ours; applying_ also mutes the events they send
    // while they run.
    void apply() {
        ours_ = applicationPalette(palette());
        applying_ = true;
        QApplication::setPalette(ours_);
        QToolTip::setPalette(ours_);
        applying_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Palette events caused by our own setPalette calls pass through untouched.
        if (applying_) return false;
        if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp &&
            QGuiApplication::palette() != ours_) {
            // Not ours: the desktop's theme changed (or someone set a palette for it).
            ThemeNotifier::shared().setDesktopIsLight(isLightPalette(QGuiApplication::palette()));
            apply();
        } else if (event->type() == QEvent::ThemeChange && watched->isWindowType()) {
            // The platform tells of a new desktop theme; its palette shows under ours once ours
            // is taken away for a moment.
            applying_ = true;
            // A default QPalette lets the platform's palette show through. The lightness is read
            // while applying_ is still true, so this reset is not itself taken as a foreign
            // palette.
            QApplication::setPalette(QPalette());
            const bool light = isLightPalette(QGuiApplication::palette());
            applying_ = false;
            apply();
            ThemeNotifier::shared().setDesktopIsLight(light);
        }
        // The filter only watches; every event still reaches its target.
        return false;
    }

private:
    QPalette ours_;
    bool applying_ = false;
};

} // namespace

QPalette applicationPalette(const UiPalette& p) {
    // Dialogs, menus and tooltips are sheets standing over the window.
    const ColorRGBA sheet = opaque(p, UiRole::sheet);
    // The window and tooltip background share the sheet colour, so dialogs and menus match their
    // tooltips.
    const ColorRGBA window = sheet;
    const QColor base = solid(p, UiRole::field, sheet);
    const QColor button = solid(p, UiRole::control, sheet);
    QPalette q;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Only the Disabled group swaps text and highlight to the disabled text colour.
        const bool off = group == QPalette::Disabled;
        const QColor text = toQColor(p[off ? UiRole::disabledText : UiRole::text]);
        q.setColor(group, QPalette::Window, toQColor(window));
        q.setColor(group, QPalette::WindowText, text);
        q.setColor(group, QPalette::Base, base);
        // AlternateBase is composited over the already-solid base, not over the sheet.
        q.setColor(group, QPalette::AlternateBase, solid(p, UiRole::raised, toRgba(base)));
        q.setColor(group, QPalette::Text, text);
        q.setColor(group, QPalette::PlaceholderText, toQColor(p[UiRole::secondaryText]));
        q.setColor(group, QPalette::Button, button);
        q.setColor(group, QPalette::ButtonText, text);
        q.setColor(group, QPalette::BrightText, toQColor(p[UiRole::red]));
        q.setColor(group, QPalette::ToolTipBase, toQColor(sheet));
        q.setColor(group, QPalette::ToolTipText, toQColor(p[UiRole::text]));
        q.setColor(group, QPalette::Highlight, toQColor(p[off ? UiRole::disabledText : UiRole::accentFill]));
        q.setColor(group, QPalette::HighlightedText, toQColor(p[UiRole::onAccent]));
        q.setColor(group, QPalette::Link, toQColor(p[UiRole::accent]));
        q.setColor(group, QPalette::LinkVisited, toQColor(p[UiRole::purple]));
        // The bevels Qt's styles draw with, from the button's tone.
        q.setColor(group, QPalette::Light, button.lighter(p.light ? 110 : 160));
        q.setColor(group, QPalette::Midlight, button.lighter(p.light ? 105 : 130));
        q.setColor(group, QPalette::Mid, toQColor(p[UiRole::outline]));
        q.setColor(group, QPalette::Dark, button.darker(p.light ? 150 : 130));
        // Shadow is translucent black, with alpha 90 or 160 out of 255.
        q.setColor(group, QPalette::Shadow, QColor(0, 0, 0, p.light ? 90 : 160));
    }
    return q;
}

void installApplicationStyle() {
    // The static pointer makes a second install, or one before qApp exists, do nothing.
    static StyleKeeper* keeper = nullptr;
    if (keeper || !qApp) return;
    // The desktop's lightness is read before our palette replaces the application palette, because
    // afterwards only ours shows.
    ThemeNotifier::shared().setDesktopIsLight(isLightPalette(QGuiApplication::palette()));
    keeper = new StyleKeeper(qApp);
    keeper->apply();
    qApp->installEventFilter(keeper);
    follow(keeper, [] {
        if (keeper) keeper->apply();
    });
}

} // namespace theme
