/*
 * Stateless helpers for the side-panel column. They filter and restore the panel order, swap
 * visible neighbours, share height between two stacked panels and clamp the column's width share.
 * Callers pass their lists and maps in and lay the column out again afterwards.
 */
#include "app/sidepanel/SidePanelStack.h"

#include <QSet>
#include <algorithm>

namespace sidepanels {

QStringList visiblePanels(const QStringList& order, const std::function<bool(const QString&)>& isShown) {
    QStringList visible;
    for (const QString& id : order)
        if (isShown(id)) visible << id;
    return visible;
}

QStringList restoredOrder(const QStringList& saved, const QStringList& known) {
    // A hand-written order may be long: each name is looked up once.
    QStringList order;
    QSet<QString> seen;
    // saved comes first. So saved [ssh, ssh, git] with known [git, picker, ssh] gives [ssh, git,
    // picker]; unknown saved ids are kept as well.
    for (const QString& id : saved + known)
        if (!seen.contains(id)) {
            seen.insert(id);
            order << id;
        }
    return order;
}

bool movePanel(QStringList& order, const QStringList& visible, const QString& id, int direction) {
    const int position = static_cast<int>(visible.indexOf(id));
    if (position < 0) return false;
    const int target = position + direction;
    if (target < 0 || target >= visible.size()) return false;
    const qsizetype a = order.indexOf(id);
    // The swap happens in the full order, so hidden ids stay in place. For example, order [git,
    // picker, ssh] with visible [git, ssh]: moving ssh up gives [ssh, picker, git].
    const qsizetype b = order.indexOf(visible[target]);
    if (a < 0 || b < 0) return false;
    order.swapItemsAt(a, b);
    return true;
}

void shareHeights(QMap<QString, double>& heights, const QString& topId, const QString& bottomId,
                  double delta) {
    const double top = heights.value(topId, kDefaultPanelHeight);
    const double bottom = heights.value(bottomId, kDefaultPanelHeight);
    // With top 300, bottom 260 and delta −100, the result is top 400 and bottom 160. With delta
    // −300, the top is capped at 560 − 80 = 480, leaving the bottom at 80.
    const double newTop = std::max(kMinPanelHeight, std::min(top - delta, top + bottom - kMinPanelHeight));
    heights[topId] = newTop;
    heights[bottomId] = top + bottom - newTop;
}

double columnShare(double share, double delta, double width) {
    // A width of zero or less would divide by zero or flip the sign, so the share is returned
    // unchanged.
    if (width <= 0) return share;
    return std::max(kMinColumnShare, std::min(share - delta / width, kMaxColumnShare));
}

MoveButtons moveButtons(int position, int count) {
    return MoveButtons{position > 0, position < count - 1};
}

} // namespace sidepanels
