/*
 * Checks that widgets stay readable in every theme. activate switches the application style, the
 * system appearance, and the terminal and UI themes. lowContrast walks the visible widget tree,
 * carrying the blended background colour down from parent to child, and measures each declared ink
 * and each text Qt's widgets draw against that ground, recording every pair below the ratio it
 * needs. expectReadableInEveryTheme repeats this for each theme case; with contrastAndLook it also
 * compares a picture of the panel switched into a theme with one built in it. The counter
 * `measured` is zeroed by lowContrast and read by lastMeasuredCount, so the count always belongs
 * to the latest walk.
 */
#include "support/ThemeContrast.h"

#include "support/Artifacts.h"
#include "theme/ApplicationStyle.h"
#include "theme/Contrast.h"
#include "theme/ContrastLedger.h"
#include "theme/TerminalTheme.h"
#include "theme/ThemeColors.h"
#include "theme/ThemeNotifier.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace themetest {
namespace {

// Counts every pair measured, passing or not, so a caller can fail a walk that measured nothing
// instead of passing it.
int measured = 0;

// Prepends each class name, with "#objectName" when one is set, from the widget up to root, e.g.
// "Host > QLabel#title"; the walk stops at root or, failing that, at the top-level widget.
QString pathOf(const QWidget* widget, const QWidget* root) {
    QStringList parts;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QString part = QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty()) part += QLatin1Char('#') + w->objectName();
        parts.prepend(part);
        if (w == root) break;
    }
    return parts.join(QLatin1String(" > "));
}

QString textOf(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* field = qobject_cast<const QLineEdit*>(widget))
        return field->text().isEmpty() ? field->placeholderText() : field->text();
    if (!widget->accessibleName().isEmpty()) return widget->accessibleName();
    return {};
}

void measure(QList<Finding>& out, const QWidget* widget, const QWidget* root, const ColorRGBA& ink,
             const ColorRGBA& ground, double need, const QString& what) {
    ++measured;
    const double r = contrast::ratio(ink, ground);
    // The 1e-6 allowance lets a ratio that meets the need exactly still pass despite
    // floating-point error.
    if (r + 1e-6 >= need) return;
    QString where = pathOf(widget, root);
    const QString text = textOf(widget);
    if (!text.isEmpty()) where += QStringLiteral(" \"%1\"").arg(text.left(40));
    out << Finding{where, what, r, need};
}

// The texts Qt's own widgets draw, in the colours of their palettes.
void measureOwnText(QList<Finding>& out, const QWidget* w, const QWidget* root, const ColorRGBA& ground) {
    // Disabled widgets are not measured; labels and buttons are measured only when they hold text,
    // and a placeholder only when one is set.
    if (!w->isEnabled()) return;
    const QPalette& p = w->palette();
    auto check = [&](QPalette::ColorRole role, const char* name) {
        measure(out, w, root, theme::toRgba(p.color(role)), ground, contrast::kText,
                QStringLiteral("palette %1").arg(QLatin1String(name)));
    };
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (!label->text().isEmpty()) check(label->foregroundRole(), "text");
    } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (!button->text().isEmpty()) check(button->foregroundRole(), "text");
    } else if (auto* field = qobject_cast<const QLineEdit*>(w)) {
        check(QPalette::Text, "Text");
        if (!field->placeholderText().isEmpty()) check(QPalette::PlaceholderText, "PlaceholderText");
    } else if (qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)) {
        check(QPalette::Text, "Text");
    }
}

void walk(QList<Finding>& out, QWidget* w, const QWidget* root, ColorRGBA ground) {
    // A hidden widget is skipped together with its whole subtree; root itself is always measured.
    if (w != root && !w->isVisibleTo(const_cast<QWidget*>(root))) return;
    // Filled widgets stand on their palette's window colour.
    if (w != root && w->autoFillBackground())
        ground = contrast::over(theme::toRgba(w->palette().color(w->backgroundRole())), ground);
    if (const auto surface = theme::declaredSurface(w)) ground = contrast::over(surface->rgba(), ground);
    // The ground is made opaque, so each measurement and every child's ground starts from a solid
    // colour.
    ground.a = 1;
    for (const theme::InkUse& use : theme::declaredInks(w)) {
        // Each ink's own backing colour is laid over the ground; graphics need the lower kGraphic
        // ratio, text kText.
        const ColorRGBA under = contrast::over(use.under.rgba(), ground);
        const double need = use.need == theme::Need::text ? contrast::kText : contrast::kGraphic;
        QString what = use.ink.describe();
        if (use.under.isFixed() || use.under.role() != UiRole::clear)
            what += QStringLiteral(" on ") + use.under.describe();
        measure(out, w, root, use.ink.rgba(), under, need, what);
    }
    measureOwnText(out, w, root, ground);
    for (QObject* child : w->children())
        if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow()) walk(out, cw, root, ground);
}

} // namespace

void activate(const ThemeCase& theme) {
    // As the program does first thing: Qt's own widgets take the theme's palette.
    theme::installApplicationStyle();
    const bool light = theme.desktopLight;
    setSystemAppearanceIsLight([light] { return light; });
    applyTheme(themeForColorThemeSetting(theme.setting));
    theme::setTheme(uiThemeForColorThemeSetting(theme.setting));
    // Delivers the events queued by the theme change, so widgets take their new colours before
    // anything is measured.
    QApplication::processEvents();
}

void reset() {
    theme::installApplicationStyle();
    setSystemAppearanceIsLight(nullptr);
    applyTheme(TerminalTheme::dark());
    theme::setTheme(UiTheme::dark);
}

QList<Finding> lowContrast(QWidget* root, bool ownPalette) {
    measured = 0;
    QList<Finding> out;
    // With ownPalette the walk starts on root's own background colour, otherwise on the UI theme's
    // window colour.
    const ColorRGBA ground =
        ownPalette ? theme::toRgba(root->palette().color(root->backgroundRole())) : theme::palette()[UiRole::window];
    walk(out, root, root, ground);
    return out;
}

namespace {

class Host : public QWidget {
public:
    // Declaring the window surface lets the walk put it under the children, and the paint below
    // draws that same colour.
    Host() { theme::declareSurface(this, UiRole::window); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), theme::color(UiRole::window)); }
};

} // namespace

std::unique_ptr<QWidget> makeHost(int width, int height) {
    auto host = std::make_unique<Host>();
    host->resize(width, height);
    host->show();
    return host;
}

int lastMeasuredCount() {
    return measured;
}

// One line per finding, e.g. "  Host > QLabel: ink is 3.21 : 1, needs 4.5", with the ratio to two
// decimals and the need to one.
QString describe(const QList<Finding>& findings) {
    QStringList lines;
    for (const Finding& f : findings)
        lines << QStringLiteral("  %1: %2 is %3 : 1, needs %4")
                     .arg(f.where, f.ink, QString::number(f.ratio, 'f', 2), QString::number(f.need, 'f', 1));
    return lines.join(QLatin1Char('\n'));
}

namespace {

// Runs every finite animation below `root` to its end, as a change of theme may start some.
void settle(QWidget* root) {
    // At most four rounds: each handles events, which may start more animations, then jumps each
    // running top-level animation of finite length to its end. Grouped ones follow their group;
    // infinite ones, with length -1, are left. A round that finds none ends the loop.
    for (int round = 0; round < 4; ++round) {
        QApplication::processEvents();
        bool any = false;
        for (QAbstractAnimation* a : root->findChildren<QAbstractAnimation*>())
            if (!a->group() && a->state() == QAbstractAnimation::Running && a->totalDuration() >= 0) {
                a->setCurrentTime(a->totalDuration());
                any = true;
            }
        if (!any) return;
    }
}

QImage render(QWidget* root) {
    // The keyboard's caret blinks, and only the newest window has it: compared pictures go without.
    if (QWidget* focus = QApplication::focusWidget(); focus && root->isAncestorOf(focus)) focus->clearFocus();
    settle(root);
    return testsupport::snapshot(root);
}

} // namespace

void expectReadableInEveryTheme(const QString& name, const PanelBuilder& build, Check check) {
    reset();
    // A first build may lay out otherwise than later ones (faces and caches load on first use);
    // the pictures compared are of builds after it.
    if (check == Check::contrastAndLook) build();
    // Built in the dark theme after reset, then switched through every theme in turn.
    const std::unique_ptr<QWidget> live = build();
    ASSERT_TRUE(live) << name.toStdString();
    for (const ThemeCase& theme : kThemeCases) {
        activate(theme);
        settle(live.get());
        const QList<Finding> findings = lowContrast(live.get());
        EXPECT_GT(lastMeasuredCount(), 0) << name.toStdString() << " in " << theme.name << ": nothing measured";
        EXPECT_TRUE(findings.isEmpty()) << name.toStdString() << " in the " << theme.name << " theme:\n"
                                        << describe(findings).toStdString();
        if (check == Check::contrastOnly) continue;
        const QImage switched = render(live.get());
        // Built in the theme just activated; the two pictures must match pixel for pixel.
        const std::unique_ptr<QWidget> fresh = build();
        const QImage built = render(fresh.get());
        if (switched != built) {
            // Both pictures, for a person to see what stayed behind.
            const QString dir = testsupport::artifactsDir();
            switched.save(dir + QStringLiteral("/%1-%2-switched.png").arg(name, QLatin1String(theme.name)));
            built.save(dir + QStringLiteral("/%1-%2-built.png").arg(name, QLatin1String(theme.name)));
            ADD_FAILURE() << name.toStdString() << " switched to the " << theme.name
                          << " theme differs from one built in it (pictures in the artifacts)";
        }
    }
    // Leaves the dark theme behind, so later tests start from the same state.
    reset();
}

// For a widget the caller owns and cannot rebuild: no comparison of pictures, only the contrast
// check and a saved picture for each theme.
void expectReadableInEveryTheme(const QString& name, QWidget* live) {
    ASSERT_TRUE(live) << name.toStdString();
    for (const ThemeCase& theme : kThemeCases) {
        activate(theme);
        settle(live);
        const QList<Finding> findings = lowContrast(live);
        EXPECT_GT(lastMeasuredCount(), 0) << name.toStdString() << " in " << theme.name << ": nothing measured";
        EXPECT_TRUE(findings.isEmpty()) << name.toStdString() << " in the " << theme.name << " theme:\n"
                                        << describe(findings).toStdString();
        EXPECT_TRUE(saveShot(live, name, theme));
    }
    reset();
}

// Builds a fresh panel in each theme and saves its picture, without measuring contrast.
void saveEveryTheme(const QString& name, const PanelBuilder& build) {
    for (const ThemeCase& theme : kThemeCases) {
        activate(theme);
        const std::unique_ptr<QWidget> panel = build();
        ASSERT_TRUE(panel) << name.toStdString();
        settle(panel.get());
        EXPECT_TRUE(saveShot(panel.get(), name, theme)) << name.toStdString() << " " << theme.name;
    }
    reset();
}

bool saveShot(QWidget* root, const QString& name, const ThemeCase& theme) {
    const QImage image = testsupport::snapshot(root);
    // False when the snapshot is empty or cannot be saved; the file is named "<name>-<theme>.png"
    // in the artifacts directory.
    return !image.isNull() && image.save(testsupport::artifactsDir() + QStringLiteral("/%1-%2.png")
                                                                          .arg(name, QLatin1String(theme.name)));
}

} // namespace themetest
