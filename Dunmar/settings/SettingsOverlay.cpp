#include "settings/SettingsOverlay.h"

#include "chrome/ChromeAnimation.h"
#include "chrome/FlippedClipView.h"
#include "chrome/HoverButton.h"
#include "chrome/KeyStops.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/Defaults.h"
#include "settings/Autostart.h"
#include "settings/ResetRowView.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsToggle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <utility>

namespace {

// The scrolled column: rows stacked from the top with a gap above each, inset from both sides.
// Its height is fixed by the rows; the scroll view's column stretches below a short list.
class SettingsDocument : public QWidget {
public:
    explicit SettingsDocument(QWidget* parent = nullptr) : QWidget(parent) {}

    void setRows(const QList<QWidget*>& rows) {
        rows_ = rows;
        int height = settingsui::kRowGap;
        for (QWidget* row : rows_) height += row->height() + settingsui::kRowGap;
        setFixedHeight(height);
        layoutRows();
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutRows(); }

private:
    void layoutRows() {
        int y = 0;
        const int w = std::max(0, width() - 2 * settingsui::kRowInset);
        for (QWidget* row : rows_) {
            y += settingsui::kRowGap;
            row->setGeometry(settingsui::kRowInset, y, w, row->height());
            y += row->height();
        }
    }

    QList<QWidget*> rows_;
};

// The header strip: the bars' fill over the panel, with a hairline along its bottom edge.
class HeaderStrip : public QWidget {
public:
    explicit HeaderStrip(QWidget* parent) : QWidget(parent) { theme::declareSurface(this, UiRole::bar); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), theme::color(UiRole::bar));
        painter.fillRect(QRect(0, height() - 1, width(), 1), theme::color(UiRole::separator));
    }
};

} // namespace

SettingsOverlay::SettingsOverlay(Defaults& defaults, SettingsHost* host, QWidget* parent)
    : QWidget(parent), defaults_(defaults), host_(host) {
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    theme::declareSurface(this, UiRole::panel);

    contentScroll_ = new FlippedClipView(this);
    contentScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* doc = new SettingsDocument;
    contentDoc_ = doc;
    rowsLanguage_ = Loc::lang();
    buildRows();
    for (QWidget* row : rows_) row->setParent(doc);
    doc->setRows(rows_);
    contentScroll_->setDocument(doc);

    buildHeader();
    // Both announcements of one change arrive here; the rows are built once for each language.
    connect(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged, this, [this] {
        if (Loc::lang() != rowsLanguage_) rebuildRows();
    });
    // The control the keys move to is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && contentDoc_ && contentDoc_->isAncestorOf(now))
            contentScroll_->ensureWidgetVisible(now, 0, settingsui::kRowGap);
    });
    resize(parent ? parent->width() : 860, 284);
    // A new panel always opens on its first row.
    contentScroll_->verticalScrollBar()->setValue(0);
}

SettingsOverlay::~SettingsOverlay() = default;

void SettingsOverlay::rebuildRows() {
    rowsLanguage_ = Loc::lang();
    const int scroll = contentScroll_->verticalScrollBar()->value();
    // The control that has the focus (a flag chosen with Space) goes with its row: its place in
    // the new row gets the focus again.
    QWidget* focus = window() ? window()->focusWidget() : nullptr;
    qsizetype focusRow = -1;
    qsizetype focusStop = -1;
    for (qsizetype i = 0; focus && i < rows_.size(); ++i)
        if (rows_[i] == focus || rows_[i]->isAncestorOf(focus)) {
            focusRow = i;
            focusStop = keystops::inReadingOrder(rows_[i]).indexOf(focus);
        }
    // The old rows go once the event that changed the language is over: a flag of the language row
    // may be the one that was clicked.
    for (QWidget* row : std::as_const(rows_)) {
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    themeCards_.clear();
    buildRows();
    for (QWidget* row : std::as_const(rows_)) {
        row->setParent(contentDoc_);
        row->show();
    }
    static_cast<SettingsDocument*>(contentDoc_)->setRows(rows_);
    updateResetButtonState();
    contentScroll_->verticalScrollBar()->setValue(scroll);
    closeButton_->setAccessibleName(qs(Loc::closeSettings()));
    if (focusRow >= 0 && focusRow < rows_.size()) {
        const QList<QWidget*> stops = keystops::inReadingOrder(rows_[focusRow]);
        if (focusStop >= 0 && focusStop < stops.size()) stops[focusStop]->setFocus(Qt::TabFocusReason);
    }
}

void SettingsOverlay::registerDefaultSettings(Defaults& defaults) {
    defaults.registerDefaults(settings::defaultSettingsMap());
}

bool SettingsOverlay::setAutoStartLegacy(bool enabled, QString* error) {
    // The kernel's record of the running executable: argv[0] may be a bare name found through PATH.
    return enabled ? autostart::install(QCoreApplication::applicationFilePath(), error)
                   : autostart::remove(error);
}

void SettingsOverlay::buildHeader() {
    headerView_ = new HeaderStrip(this);
    closeButton_ = new HoverButton(QStringLiteral("✕"), 11, QFont::Bold, UiRole::icon, UiRole::onDanger,
                                   UiRole::clear, UiRole::dangerFill, UiRole::dangerFill, 3, headerView_);
    closeButton_->setAccessibleName(qs(Loc::closeSettings()));
    QPointer<SettingsOverlay> panel(this);
    closeButton_->onClick = [panel] {
        if (panel && panel->onClose) panel->onClose();
    };
    layoutHeader();
}

void SettingsOverlay::layoutHeader() {
    if (!headerView_) return;
    headerView_->setGeometry(0, 0, width(), headerH);
    closeButton_->setFrame(QRect(width() - 6 - 16, (headerH - 16) / 2, 16, 16));
    headerView_->raise();
}

void SettingsOverlay::resizeEvent(QResizeEvent*) {
    contentScroll_->setGeometry(0, headerH, width(), std::max(0, height() - headerH));
    layoutHeader();
}

void SettingsOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();
    const qreal r = std::min<qreal>(kCornerRadius, std::min(w, h) / 2);
    // Square at the top, where the panel meets the window's content; rounded at the bottom.
    QPainterPath shape;
    shape.moveTo(0, 0);
    shape.lineTo(w, 0);
    shape.lineTo(w, h - r);
    shape.arcTo(QRectF(w - 2 * r, h - 2 * r, 2 * r, 2 * r), 0, -90);
    shape.lineTo(r, h);
    shape.arcTo(QRectF(0, h - 2 * r, 2 * r, 2 * r), -90, -90);
    shape.closeSubpath();

    // No blur of what lies behind on X11: the theme's panel fill stands in for it, shaded a little
    // from the top.
    painter.fillPath(shape, theme::color(UiRole::panel));
    QLinearGradient shade(0, 0, 0, 2000);
    shade.setColorAt(0, theme::color(UiRole::shadow, 0.15));
    shade.setColorAt(1, theme::color(UiRole::shadow, 0.0));
    painter.fillPath(shape, shade);
}

void SettingsOverlay::report(const QString& key, const QVariant& value) {
    if (onChanged) onChanged(key, value);
}

void SettingsOverlay::updateToggle(const QString& key, bool value) {
    const settings::SettingKey* setting = settings::findSetting(key);
    if (!setting || setting->type != settings::SettingType::boolean) return;
    // A setting's switch stands in the row named after the setting, whatever the language.
    const QString name = settingsui::toggleRowName(setting->name);
    for (QWidget* row : std::as_const(rows_)) {
        if (row->objectName() != name) continue;
        if (auto* toggle = row->findChild<SettingsToggle*>(QString(), Qt::FindDirectChildrenOnly))
            toggle->setOn(value, true);
        return;
    }
}

void SettingsOverlay::updateResetButtonState() {
    const bool atDefaults = settings::isAtDefaults(defaults_);
    if (resetLabel_) {
        // At the defaults there is nothing to reset: the row and its label are disabled.
        settingsui::setLabelColor(resetLabel_, atDefaults ? UiRole::disabledText : UiRole::red);
        resetLabel_->setEnabled(!atDefaults);
    }
    if (auto* row = qobject_cast<ResetRowView*>(resetRow_.data())) {
        row->setDisabled(atDefaults);
        row->setBackground(atDefaults ? ResetRowView::disabledBg() : ResetRowView::normalBg());
    }
}
