/*
 * Computes where the active tab's terminal, its git panel with divider, and the column of side
 * panels go, as rectangles only, without touching any widget. layout moves a bottom git panel to
 * the right when another side panel is open, builds the column from the given order, and sizes the
 * terminal from what the panels take. It then stacks the column's entries from the top of the
 * frame downwards, with heights from columnHeights. draggedRatio turns a divider's movement into a
 * new share for the git panel.
 */
#include "app/git/GitPanelLayout.h"

#include "chrome/SidePanelIds.h"

#include <algorithm>

namespace gitlayout {

QList<double> columnHeights(const QList<double>& preferred, double room) {
    double sum = 0;
    for (double h : preferred) sum += h;
    // With no positive preferred heights the scale stays 1, so nothing divides by zero.
    const double scale = sum > 0 ? room / sum : 1.0;
    QList<double> heights;
    double raisedSum = 0;
    for (double h : preferred) {
        // Example: preferred 500 and 20 in a room of 300 scale by about 0.577 to 288.5 and 11.5,
        // and the second is raised to 60, making 348.5.
        heights << std::max(h * scale, kMinPanelHeight);
        raisedSum += heights.back();
    }
    // The second scaling brings 348.5 back to 300 (about 248.3 and 51.6), so a raised panel can
    // end a little under the minimum.
    if (raisedSum > 0)
        for (double& h : heights) h *= room / raisedSum;
    return heights;
}

double draggedRatio(GitPanelPosition position, double ratio, double delta, double extent) {
    // A zero or negative extent leaves the share as it was and avoids a division by zero.
    if (extent <= 0) return ratio;
    // A vertical divider moving right narrows a panel on the right; a horizontal one moving up
    // heightens a panel at the bottom.
    const double r = position == GitPanelPosition::right ? ratio - delta / extent : ratio + delta / extent;
    // Example: on the right, a share of 0.3 dragged by 100 over a width of 1000 becomes 0.2;
    // dragged by 200 it would be 0.1 and is held at 0.15.
    return std::clamp(r, kMinRatio, kMaxRatio);
}

Output layout(const Input& in) {
    Output out;
    const QRectF& f = in.frame;
    out.position = in.position;
    out.ratio = in.ratio;
    // Without an isOpen callback every other panel counts as closed.
    const auto isOpen = [&](const QString& id) { return in.isOpen && in.isOpen(id); };
    const QString git = sidePanelId(SidePanel::git);
    const bool othersOpen = isOpen(sidePanelId(SidePanel::picker)) || isOpen(sidePanelId(SidePanel::ssh));
    // The moved panel takes the share remembered for the right, and movedToRight lets the caller
    // store the new position.
    if (out.position == GitPanelPosition::bottom && in.hasPanel && othersOpen) {
        out.movedToRight = true;
        out.position = GitPanelPosition::right;
        out.ratio = in.ratioV;
    }
    const bool gitInColumn = out.position == GitPanelPosition::right && in.hasPanel;
    for (const QString& id : in.order) {
        // The git id joins the column only when its panel sits on the right; other ids must name a
        // known side panel and be open, so unknown ids drop out.
        if (id == git ? gitInColumn : sidePanelNamed(id) && isOpen(id)) out.column << id;
    }
    const qsizetype n = out.column.size();

    // Example: a width of 1000 and a share of 0.3 give a column 300 wide and a terminal of 1000 -
    // 302 = 698.
    const double columnWidth = gitInColumn ? out.ratio * f.width() : n == 0 ? 0.0 : in.ratioV * f.width();
    const double terminalWidth = f.width() - (n != 0 ? columnWidth + kGap : 0.0);
    const bool bottom = out.position == GitPanelPosition::bottom && in.hasPanel;
    const double panelHeight = bottom ? out.ratio * f.height() : 0.0;
    const double gap = bottom ? kGap : 0.0;
    // Because y grows upwards, the bottom panel takes the strip starting at f.y() and the terminal
    // sits above it.
    out.terminal = QRectF(f.x(), f.y() + panelHeight + gap, terminalWidth, f.height() - panelHeight - gap);
    if (bottom) {
        out.gitDivider = QRectF(f.x(), f.y() + panelHeight - kDividerLead, terminalWidth, kDividerThickness);
        out.gitDividerVertical = false;
        out.bottomPanel = QRectF(f.x(), f.y(), terminalWidth, panelHeight);
    }
    if (n == 0) return out;

    const double x = f.x() + terminalWidth;
    const QRectF edge(x - kDividerLead, f.y(), kDividerThickness, f.height());
    if (gitInColumn) {
        out.gitDivider = edge;
        out.gitDividerVertical = true;
    } else {
        out.columnDivider = edge;
    }

    QList<double> preferred;
    for (const QString& id : out.column) {
        const double h = in.preferredHeight ? in.preferredHeight(id) : 0.0;
        preferred << (h > 0 ? h : kDefaultPanelHeight);
    }
    // The room for the entries leaves out the n - 1 gaps between them.
    const QList<double> heights = columnHeights(preferred, f.height() - kGap * static_cast<double>(n - 1));
    // Starting at the frame's top and going down puts the first id in the order at the top.
    double y = f.y() + f.height();
    for (qsizetype i = 0; i < n; ++i) {
        y -= heights[i];
        out.columnPanels << QRectF(x + kGap, y, columnWidth, heights[i]);
        if (i + 1 < n) {
            y -= kGap;
            out.columnDividers << QRectF(x + kGap, y - kDividerLead, columnWidth, kDividerThickness);
        }
    }
    return out;
}

} // namespace gitlayout
