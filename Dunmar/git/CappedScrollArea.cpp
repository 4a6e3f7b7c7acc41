/*
 * Sizes a scroll area that scrolls only up and down to the height of its contents at the area's
 * width, capped at maxHeight_. An event filter parented to the area widens the inner widget on
 * each viewport resize. heightForWidth feeds sizeHint, which the header also returns as the
 * minimum size hint, so layouts never squeeze the area below its capped content height.
 */
#include "git/CappedScrollArea.h"

#include <QEvent>
#include <QLayout>
#include <algorithm>

namespace {

class ViewportWidthFollower : public QObject {
public:
    explicit ViewportWidthFollower(QScrollArea* area) : QObject(area), area_(area) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // Returning false lets the viewport handle its own resize; with no widget set yet there is
        // nothing to widen.
        if (event->type() == QEvent::Resize && area_->widget())
            area_->widget()->setFixedWidth(area_->viewport()->width());
        return false;
    }

private:
    QScrollArea* area_;
};

} // namespace

void followViewportWidth(QScrollArea* area) {
    area->viewport()->installEventFilter(new ViewportWidthFollower(area));
}

CappedScrollArea::CappedScrollArea(int maxHeight, QWidget* parent)
    : QScrollArea(parent), maxHeight_(maxHeight) {
    followViewportWidth(this);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CappedScrollArea::setMaxHeight(int maxHeight) {
    if (maxHeight == maxHeight_) return;
    maxHeight_ = maxHeight;
    updateGeometry();
}

int CappedScrollArea::heightForWidth(int width) const {
    const QWidget* inner = widget();
    if (!inner) return 0;
    // A widget without height-for-width gives its size hint's height; contents 500 high with
    // maxHeight_ 300 give 300, and the rest scrolls.
    const int h = inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height();
    return std::clamp(h, 0, maxHeight_);
}

QSize CappedScrollArea::sizeHint() const {
    // Before its first layout the area's width is 0, so the height is measured at 200.
    const int w = width() > 0 ? width() : 200;
    return {w, heightForWidth(w)};
}
