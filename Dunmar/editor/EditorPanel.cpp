/*
 * Paints the editor overlays' rounded sheet in the theme's sheet fill with a separator outline,
 * and makes centred plain-text labels in a given font and ink for it.
 */
#include "editor/EditorPanel.h"

#include "chrome/ChromeStyle.h"
#include "platform/PlainText.h"
#include "theme/WidgetInks.h"

#include <QLabel>
#include <QPainter>

EditorPanel::EditorPanel(QWidget* parent) : QWidget(parent) {
    theme::declareSurface(this, UiRole::sheet);
}

void EditorPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::color(UiRole::separator), 1));
    p.setBrush(theme::color(UiRole::sheet));
    // The quarter-pixel inset pulls the outline in from each edge, so less of the 1-pixel stroke
    // centred on the path falls outside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 10, 10);
}

// The label is created with `parent` as its Qt parent.
QLabel* makePanelLabel(const QString& text, const QFont& font, const theme::Ink& ink, QWidget* parent) {
    // Panels name files and give the system's reasons: shown as plain text.
    auto* label = new QLabel(parent);
    plaintext::setLabelText(label, text, plaintext::Lines::kept);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    theme::setTextInk(label, ink);
    return label;
}
