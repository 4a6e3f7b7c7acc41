#include "theme/WidgetInks.h"

#include "theme/ContrastLedger.h"
#include "theme/ThemeNotifier.h"

#include <QHash>
#include <QWidget>
#include <optional>

namespace theme {
namespace {

// Rides on the widget as a child, so that it goes with it; restyles it on every change of theme.
class InkKeeper : public QObject {
public:
    explicit InkKeeper(QWidget* widget) : QObject(widget), widget_(widget) {
        setObjectName(QStringLiteral("ui-ink-keeper"));
        follow(this, [this] { apply(); });
    }

    static InkKeeper* of(QWidget* widget, bool create) {
        for (QObject* child : widget->children())
            if (auto* keeper = dynamic_cast<InkKeeper*>(child)) return keeper;
        return create ? new InkKeeper(widget) : nullptr;
    }

    void apply() {
        // The style sheet first: setting it polishes the widget again, which puts back the palette
        // the widget had before its sheet, and only then the palette's inks.
        if (sheet_) widget_->setStyleSheet(sheet_());
        if (!inks_.isEmpty()) {
            QPalette p = widget_->palette();
            for (auto it = inks_.cbegin(); it != inks_.cend(); ++it)
                for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                    p.setColor(group, it.key(), it.value().color());
            widget_->setPalette(p);
        }
    }

    QHash<QPalette::ColorRole, Ink> inks_;
    std::function<QString()> sheet_;

private:
    QWidget* widget_;
};

} // namespace

void setPaletteInk(QWidget* widget, QPalette::ColorRole role, const Ink& ink) {
    if (!widget) return;
    InkKeeper* keeper = InkKeeper::of(widget, true);
    keeper->inks_.insert(role, ink);
    QPalette p = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, role, ink.color());
    widget->setPalette(p);
}

void setTextInk(QWidget* widget, const Ink& ink) {
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        setPaletteInk(widget, role, ink);
}

void setFieldStyle(QWidget* field, int cornerRadius, const QString& extra) {
    if (!field) return;
    // Our field classes derive from Qt's; the rule names the Qt class they are drawn as.
    const QString selector = field->inherits("QPlainTextEdit") ? QStringLiteral("QPlainTextEdit")
                             : field->inherits("QTextEdit")    ? QStringLiteral("QTextEdit")
                                                               : QStringLiteral("QLineEdit");
    // The text colours go through the palette: a style sheet's colour would also decide the
    // placeholder's, at half strength.
    setThemedStyleSheet(field, [selector, cornerRadius, extra] {
        return QStringLiteral("%1 { background: %2; border: 1px solid %3; border-radius: %4px; %5 }")
            .arg(selector, css(color(UiRole::field)), css(color(UiRole::outline)))
            .arg(cornerRadius)
            .arg(extra);
    });
    setPaletteInk(field, QPalette::Text, UiRole::text);
    setPaletteInk(field, QPalette::PlaceholderText, UiRole::secondaryText);
    setPaletteInk(field, QPalette::Highlight, UiRole::selection);
    setPaletteInk(field, QPalette::HighlightedText, UiRole::text);
    declareSurface(field, UiRole::field);
    declareInk(field, UiRole::outline, Need::graphic);
}

void setThemedStyleSheet(QWidget* widget, std::function<QString()> build) {
    if (!widget || !build) return;
    InkKeeper* keeper = InkKeeper::of(widget, true);
    keeper->sheet_ = std::move(build);
    keeper->apply();
}

} // namespace theme
