/*
 * Measures and draws a row of text runs on one line, and splits text into graphemes. Each run is
 * measured and drawn in the font that fontForText picks for its text. Line height comes from
 * lineMetrics, so runsSize and drawRunsAt agree on the line box. drawRunsCentred measures the runs
 * first, then hands the left edge it works out to drawRunsAt.
 */
#include "chrome/TextRuns.h"

#include "chrome/TextShaping.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace chrome {
namespace {

struct LineMetrics {
    qreal ascent = 0;
    qreal descent = 0;
};

// The largest ascent and the largest descent are taken separately over every run's own font:
// ascent 12 with descent 3, and ascent 10 with descent 4, give a 16-high line. No runs give zero.
LineMetrics lineMetrics(const TextRuns& runs) {
    LineMetrics m;
    for (const TextRun& run : runs) {
        QFontMetricsF fm(run.font);
        m.ascent = std::max(m.ascent, fm.ascent());
        m.descent = std::max(m.descent, fm.descent());
    }
    return m;
}

} // namespace

QSizeF runsSize(const TextRuns& runs) {
    qreal width = 0;
    for (const TextRun& run : runs)
        width += QFontMetricsF(fontForText(run.font, run.text)).horizontalAdvance(run.text);
    const LineMetrics m = lineMetrics(runs);
    return QSizeF(width, m.ascent + m.descent);
}

void drawRunsAt(QPainter& painter, const TextRuns& runs, qreal left, const QRectF& rect) {
    // With the rect's centre at y 20, ascent 12 and descent 4, the baseline is 20 - 8 + 12 = 24.
    const LineMetrics m = lineMetrics(runs);
    // The line box is centred; the baseline sits at its ascent.
    const qreal baseline = rect.center().y() - (m.ascent + m.descent) / 2 + m.ascent;
    qreal x = left;
    for (const TextRun& run : runs) {
        const QFont font = fontForText(run.font, run.text);
        painter.setFont(font);
        painter.setPen(run.ink ? run.ink->color() : run.color);
        painter.drawText(QPointF(x, baseline - run.baselineShift), run.text);
        // The advance is measured in the same font the run was drawn in, so the runs abut exactly
        // as runsSize summed them.
        x += QFontMetricsF(font).horizontalAdvance(run.text);
    }
}

void drawRunsCentred(QPainter& painter, const TextRuns& runs, const QRectF& rect) {
    const QSizeF size = runsSize(runs);
    drawRunsAt(painter, runs, rect.center().x() - size.width() / 2, rect);
}

// Each boundary closes a piece that began at the previous one; the guard skips zero-length pieces,
// and empty text gives an empty list.
QStringList graphemes(const QString& text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start) out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

} // namespace chrome
