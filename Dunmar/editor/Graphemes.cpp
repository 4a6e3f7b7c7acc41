#include "editor/Graphemes.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace graphemes {

int lengthBefore(QStringView text, qsizetype at) {
    at = std::clamp<qsizetype>(at, 0, text.size());
    if (at == 0) return 0;
    const qsizetype from = std::max<qsizetype>(0, at - kLongestCharacter);
    const QStringView stretch = text.sliced(from, at - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stretch);
    finder.setPosition(stretch.size());
    const qsizetype start = finder.toPreviousBoundary();
    return start >= 0 && start < stretch.size() ? int(stretch.size() - start) : 1;
}

int lengthAfter(QStringView text, qsizetype at) {
    at = std::clamp<qsizetype>(at, 0, text.size());
    const QStringView stretch = text.sliced(at, std::min(kLongestCharacter, text.size() - at));
    if (stretch.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stretch);
    const qsizetype next = finder.toNextBoundary();
    return next > 0 ? int(next) : 1;
}

} // namespace graphemes
