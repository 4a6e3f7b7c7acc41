/*
 * Builds the git panel's fonts, labels and buttons, and the rounded card they sit on. Each
 * button's look (tint, fill strength, corners, padding) is kept in one table keyed by the button.
 * A later tint change therefore restyles the button from its stored look, and the entry is removed
 * when its button is destroyed. The style sheet comes from a callback handed to
 * theme::setThemedStyleSheet, which builds it from the table each time it runs.
 */
#include "git/GitPanelStyle.h"

#include "chrome/KeptFonts.h"
#include "chrome/WrappedText.h"
#include "theme/WidgetInks.h"

#include <QFontDatabase>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

namespace gitstyle {

QFont systemFont(double points, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return chrome::keptFont(font);
}

QFont monoFont(double points, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return chrome::keptFont(font);
}

void setLabelColor(QLabel* label, const theme::Ink& ink) {
    theme::setTextInk(label, ink);
}

QLabel* label(double points, QFont::Weight weight, const theme::Ink& ink, QWidget* parent, bool mono) {
    auto* l = new QLabel(parent);
    l->setFont(mono ? monoFont(points, weight) : systemFont(points, weight));
    // Plain text, so git's words are never read as markup.
    l->setTextFormat(Qt::PlainText);
    setLabelColor(l, ink);
    return l;
}

QLabel* wrappingLabel(double points, QFont::Weight weight, const theme::Ink& ink, QWidget* parent) {
    // Git's and the server's words name files and reasons: wrapped anywhere a path needs it and as
    // tall as their lines, never cut (the panel scrolls).
    auto* l = new chrome::WrappedText(systemFont(points, weight), ink, Qt::AlignLeft | Qt::AlignTop,
                                      plaintext::Lines::kept, parent);
    // Ignored width lets the layout give the label any width instead of its unwrapped text's;
    // height-for-width then makes its height follow the lines wrapped at that width.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    l->setSizePolicy(policy);
    return l;
}

namespace {

// How a button of the panel is drawn: its tint, the strength of its fill, its corners and padding.
struct ButtonLook {
    theme::Ink tint;
    double backgroundAlpha = 0;
    int radius = 0;
    int padding = 8;
};

// A function-local static: one table shared by every button, created on first use.
QHash<const QPushButton*, ButtonLook>& looks() {
    static QHash<const QPushButton*, ButtonLook> table;
    return table;
}

// The button's style sheet, made again from its look whenever the theme or the tint changes.
void styleButton(QPushButton* b, const ButtonLook& look) {
    // The destroyed connection is made only the first time a button is styled, so restyling it
    // through setButtonTint adds no second one.
    const bool known = looks().contains(b);
    looks().insert(b, look);
    if (!known) QObject::connect(b, &QObject::destroyed, [b] { looks().remove(b); });
    const QPointer<QPushButton> button(b);
    theme::setThemedStyleSheet(b, [button] {
        // Once the button is destroyed, the callback returns an empty sheet and reads no look.
        if (!button) return QString();
        // The look is read when the sheet is built, not captured, so the sheet follows the latest
        // tint stored by setButtonTint.
        const ButtonLook l = looks().value(button);
        const QColor tint = l.tint.color();
        QColor disabled = tint;
        // For example, an opaque tint (alpha 1.0) gives disabled text at alpha 0.45, and a tint at
        // 0.5 gives 0.225.
        disabled.setAlphaF(tint.alphaF() * 0.45f);
        return QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: %3px;"
                              " padding: 0 %4px; }"
                              "QPushButton:disabled { color: %5; }")
            .arg(theme::css(tint), theme::css(l.tint.faded(l.backgroundAlpha)))
            .arg(l.radius)
            .arg(l.padding)
            .arg(theme::css(disabled));
    });
    // The surface is declared from the look given here, so each restyle declares it again with the
    // new tint.
    theme::declareSurface(b, look.tint.faded(look.backgroundAlpha));
}

} // namespace

QPushButton* tintedButton(const QString& title, double points, QFont::Weight weight, const theme::Ink& tint,
                          double backgroundAlpha, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setFont(systemFont(points, weight));
    b->setCursor(Qt::PointingHandCursor);
    // Filled by backgroundAlpha, with corner radius 6 and padding 8.
    styleButton(b, {tint, backgroundAlpha, 6, 8});
    return b;
}

QPushButton* borderlessButton(const QString& title, double points, QFont::Weight weight,
                              const theme::Ink& tint, QWidget* parent, int padding) {
    auto* b = new QPushButton(title, parent);
    b->setFont(systemFont(points, weight));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    // No fill (alpha 0) and square corners; only the padding is chosen by the caller.
    styleButton(b, {tint, 0, 0, padding});
    return b;
}

void setButtonTint(QPushButton* button, const theme::Ink& tint) {
    // A button never styled here yields a default ButtonLook: no fill, square corners, padding 8.
    ButtonLook look = looks().value(button);
    look.tint = tint;
    styleButton(button, look);
}

void setHeading(QLabel* label, const QString& text) {
    QFont font = systemFont(9.5, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    label->setFont(font);
    setLabelColor(label, kHeading);
    label->setText(text);
}

} // namespace gitstyle

GitCard::GitCard(const theme::Ink& background, QWidget* parent, double radius)
    : QWidget(parent), background_(background), radius_(radius) {
    theme::declareSurface(this, background_);
}

void GitCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The whole widget rectangle is filled with antialiased rounded corners and no border.
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.fillPath(path, background_.color());
}
