#include "chrome/KeyStops.h"

#include "chrome/ChromeAccessibility.h"
#include "chrome/ChromeStyle.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

namespace {

constexpr int kRingGap = 3; // the ring lies this far outside the stop
constexpr qreal kRingWidth = 2;

// The ring around a stop that has the focus from the keys. It lies beside the stop, over it, in
// the same parent, so that it moves and scrolls with it; it takes no clicks.
class FocusRing : public QWidget {
public:
    FocusRing(QWidget* parent, qreal radius) : QWidget(parent), radius_(radius) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const qreal inset = kRingWidth / 2;
        path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_ + kRingGap,
                            radius_ + kRingGap);
        p.strokePath(path, QPen(theme::color(UiRole::accent), kRingWidth));
    }

private:
    qreal radius_;
};

// What marks a widget as a stop: a child of it, which also keeps its ring in place.
class StopMark : public QObject {
public:
    StopMark(QWidget* widget, keystops::Kind kind, std::function<void()> press, qreal radius,
             std::function<bool()> chosen = {})
        : QObject(widget), widget_(widget), kind_(kind), press_(std::move(press)), chosen_(std::move(chosen)),
          radius_(radius) {
        widget->installEventFilter(this);
    }
    ~StopMark() override { delete ring_.data(); }

    keystops::Kind kind() const { return kind_; }
    void press() const {
        if (press_) press_();
    }
    bool ringShown() const { return ring_ && ring_->isVisible(); }
    std::optional<bool> chosen() const {
        if (!chosen_) return std::nullopt;
        return chosen_();
    }

    // The focus given as the keys give it, its ring shown; in a window that is not active yet, the
    // ring comes with the window's focus.
    void focusShowingRing() {
        ringWanted_ = true;
        if (widget_->hasFocus())
            showRing();
        else
            widget_->setFocus(Qt::TabFocusReason);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != widget_) return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // The window coming back brings the ring back with the focus it had.
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                (reason == Qt::ActiveWindowFocusReason && ringWanted_))
                showRing();
            break;
        }
        case QEvent::FocusOut:
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
                ringWanted_ = false;
            if (ring_) ring_->hide();
            break;
        case QEvent::Hide:
            if (ring_) ring_->hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            place();
            break;
        case QEvent::ParentChange:
            delete ring_.data();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void showRing() {
        ringWanted_ = true;
        QWidget* parent = widget_->parentWidget();
        if (!parent) return;
        if (!ring_) ring_ = new FocusRing(parent, radius_);
        place();
        ring_->show();
        ring_->raise();
    }
    void place() {
        if (ring_) ring_->setGeometry(widget_->geometry().adjusted(-kRingGap, -kRingGap, kRingGap, kRingGap));
    }

    QWidget* widget_;
    keystops::Kind kind_;
    std::function<void()> press_;
    std::function<bool()> chosen_;
    qreal radius_;
    QPointer<FocusRing> ring_;
    bool ringWanted_ = false;
};

StopMark* markOf(const QWidget* widget) {
    if (!widget) return nullptr;
    for (QObject* child : widget->children())
        if (auto* mark = dynamic_cast<StopMark*>(child)) return mark;
    return nullptr;
}

// Where `widget` lies in `root` as if nothing were scrolled: the order of reading stays the same
// while a scroller moves the focused control into view.
QPoint unscrolledPosition(const QWidget* widget, const QWidget* root) {
    QPoint at = widget->mapTo(root, QPoint(0, 0));
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w))
            at += QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    return at;
}

void mark(QWidget* widget, keystops::Kind kind, std::function<void()> press, qreal radius,
          std::function<bool()> chosen = {}) {
    if (!widget) return;
    // A button stop is a button to assistive technology too, pressed through the same door.
    chrome::installButtonAccessibility();
    delete markOf(widget);
    new StopMark(widget, kind, std::move(press), radius, std::move(chosen));
}

} // namespace

namespace keystops {

void markButton(QWidget* widget, std::function<void()> press, qreal ringRadius) {
    mark(widget, Kind::button, std::move(press), ringRadius);
}

void markChoice(QWidget* widget, std::function<void()> press, std::function<bool()> chosen,
                qreal ringRadius) {
    mark(widget, Kind::button, std::move(press), ringRadius, std::move(chosen));
}

void markControl(QWidget* widget, qreal ringRadius) {
    mark(widget, Kind::control, {}, ringRadius);
}

bool isStop(const QWidget* widget) {
    return markOf(widget) != nullptr;
}

bool isButton(const QWidget* widget) {
    const StopMark* m = markOf(widget);
    return m && m->kind() == Kind::button;
}

bool press(QWidget* widget) {
    const StopMark* m = markOf(widget);
    if (!m || m->kind() != Kind::button) return false;
    m->press();
    return true;
}

std::optional<bool> isChosen(const QWidget* widget) {
    const StopMark* m = markOf(widget);
    return m ? m->chosen() : std::nullopt;
}

void focusShowingRing(QWidget* widget) {
    if (StopMark* m = markOf(widget)) m->focusShowingRing();
}

bool showsRing(const QWidget* widget) {
    const StopMark* m = markOf(widget);
    return m && m->ringShown();
}

QList<QWidget*> inReadingOrder(const QWidget* root) {
    if (!root) return {};
    struct Placed {
        QWidget* widget;
        QRect rect;
    };
    QList<Placed> stops;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (isStop(w) && w->isVisibleTo(root) && w->isEnabled())
            stops.push_back({w, QRect(unscrolledPosition(w, root), w->size())});
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Placed& a, const Placed& b) { return a.rect.top() < b.rect.top(); });
    // A line holds the stops whose middles lie within the height of its first (a switch beside a
    // taller button is on the same line); each line reads left to right.
    QList<QWidget*> order;
    for (qsizetype start = 0; start < stops.size();) {
        const QRect first = stops[start].rect;
        qsizetype end = start + 1;
        while (end < stops.size() && stops[end].rect.center().y() <= first.bottom()) ++end;
        std::stable_sort(stops.begin() + start, stops.begin() + end,
                         [](const Placed& a, const Placed& b) { return a.rect.left() < b.rect.left(); });
        for (qsizetype i = start; i < end; ++i) order.push_back(stops[i].widget);
        start = end;
    }
    return order;
}

} // namespace keystops
