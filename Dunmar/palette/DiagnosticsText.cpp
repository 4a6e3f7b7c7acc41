/*
 * Builds the plain-text reports shown in the diagnostics panel: a performance block and a parser
 * block, each a heading followed by "Label:" lines whose values start in one column. Some labels
 * come from localisation and some are fixed, and the column widens to fit the longest label of its
 * block. formatBytes turns byte counts into B, K or M figures with binary steps.
 */
#include "palette/DiagnosticsText.h"

#include "engine/Diagnostics.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "terminalview/PerfMetrics.h"

#include <QStringList>
#include <algorithm>

namespace diagnostics {

namespace {

// At most this many unhandled sequences are listed, taken from the end of the list.
constexpr std::size_t kShownUnhandled = 15;

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

} // namespace

// Steps of 1024: 1023 gives "1023 B", 1536 gives "1.5 K", 1048576 gives "1.0 M"; larger values
// stay in M.
QString formatBytes(std::int64_t bytes) {
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1048576) return fixed(double(bytes) / 1024.0, 1) + QStringLiteral(" K");
    return fixed(double(bytes) / 1048576.0, 1) + QStringLiteral(" M");
}

namespace {

// "Label:" followed by spaces up to `width`, so that the values line up; wider labels of other
// languages push every value of their block further right.
QString labelled(const QStringList& labels, int minWidth, const QString& label) {
    qsizetype width = minWidth;
    // Each label needs its length plus 2, for the colon and at least one space; labels up to 12
    // long keep width 14, while a 20-character label makes it 22.
    for (const QString& l : labels) width = std::max(width, l.size() + 2);
    // leftJustified pads with spaces and does not cut a label that is longer than the width.
    return (label + QLatin1Char(':')).leftJustified(width);
}

QString heading(const std::string& title) {
    return QStringLiteral("--- ") + QString::fromStdString(title) + QStringLiteral(" ---");
}

} // namespace

QString perfText(const PerfMetrics& perf, std::int64_t cols, std::int64_t rows,
                 std::int64_t scrollbackLines) {
    const QString fps = QStringLiteral("FPS"), drawAvg = qs(Loc::diagDrawAverage()),
                  lastDraw = qs(Loc::diagLastDraw()), ptyRead = QStringLiteral("PTY read"),
                  ptyWrite = QStringLiteral("PTY write"), grid = qs(Loc::diagGrid()),
                  scrollback = qs(Loc::diagScrollback());
    const QStringList labels{fps, drawAvg, lastDraw, ptyRead, ptyWrite, grid, scrollback};
    const auto line = [&labels](const QString& label) { return labelled(labels, 14, label); };
    // Closes the parenthesis opened after "/s (", giving "... /s (N calls)".
    const QString calls = QLatin1Char(' ') + qs(Loc::diagCallsPerSecond()) + QLatin1Char(')');
    QString t = heading(Loc::diagPerformance()) + QLatin1Char('\n') + line(fps) + fixed(perf.fps, 1);
    t += QLatin1Char('\n') + line(drawAvg) + fixed(perf.avgDrawMs, 2) + QStringLiteral(" ms");
    // lastDrawTime is multiplied by 1000 so that it shows in ms, like the average above.
    t += QLatin1Char('\n') + line(lastDraw) + fixed(perf.lastDrawTime * 1000, 2) + QStringLiteral(" ms");
    t += QLatin1Char('\n') + line(ptyRead) + formatBytes(perf.readBytesPerSec) + QStringLiteral("/s (") +
         QString::number(perf.readsPerSec) + calls;
    t += QLatin1Char('\n') + line(ptyWrite) + formatBytes(perf.writeBytesPerSec) + QStringLiteral("/s (") +
         QString::number(perf.writesPerSec) + calls;
    t += QLatin1Char('\n') + line(grid) + QString::number(cols) + QLatin1Char('x') + QString::number(rows);
    t += QLatin1Char('\n') + line(scrollback) + QString::number(scrollbackLines) + QLatin1Char(' ') +
         qs(Loc::diagLines());
    return t;
}

QString parserText(const ParserDiagnostics& diag) {
    const QString total = qs(Loc::diagTotalScalars());
    const QStringList labels{total, QStringLiteral("CSI"), QStringLiteral("OSC"), QStringLiteral("ESC"),
                             QStringLiteral("DCS")};
    const auto line = [&labels](const QString& label) { return labelled(labels, 15, label); };
    // The parser block uses a minimum width of 15, one more than the performance block.
    QString t =
        heading(Loc::paletteParser()) + QLatin1Char('\n') + line(total) + QString::number(diag.totalScalars);
    t += QLatin1Char('\n') + line(QStringLiteral("CSI")) + QString::number(diag.csiCount);
    t += QLatin1Char('\n') + line(QStringLiteral("OSC")) + QString::number(diag.oscCount);
    t += QLatin1Char('\n') + line(QStringLiteral("ESC")) + QString::number(diag.escCount);
    t += QLatin1Char('\n') + line(QStringLiteral("DCS")) + QString::number(diag.dcsCount);
    // With nothing unhandled, a single localised line follows a blank line instead of a second
    // heading.
    if (diag.unhandled.empty()) return t + QStringLiteral("\n\n") + qs(Loc::diagNoUnhandled());
    t += QStringLiteral("\n\n") + heading(Loc::diagUnhandled());
    const std::size_t first =
        diag.unhandled.size() > kShownUnhandled ? diag.unhandled.size() - kShownUnhandled : 0;
    for (std::size_t i = first; i < diag.unhandled.size(); ++i)
        t += QStringLiteral("\n  ") + QString::fromStdString(diag.unhandled[i].seq) + QStringLiteral("  x") +
             QString::number(diag.unhandled[i].count);
    return t;
}

} // namespace diagnostics
