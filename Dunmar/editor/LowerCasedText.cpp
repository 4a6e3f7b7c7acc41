#include "editor/LowerCasedText.h"

#include <QLatin1String>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Code units lowered at a time: small enough that the lowered piece costs nothing to hold.
constexpr qsizetype kPiece = 64 * 1024;

// Where a piece of `text` from `from` ends: at most kPiece units on, never inside a surrogate pair.
qsizetype pieceEnd(QStringView text, qsizetype from) {
    qsizetype end = std::min(from + kPiece, text.size());
    if (end < text.size() && text.at(end - 1).isHighSurrogate()) --end;
    return end;
}

// For each needle, whether it occurs in the lowered text; stops as soon as `enough` says so.
template <typename Enough>
std::vector<bool> findLowered(QStringView text, std::initializer_list<const char*> needles, Enough enough) {
    std::vector<bool> found(needles.size(), false);
    qsizetype longest = 0;
    for (const char* needle : needles) longest = std::max(longest, qsizetype(std::strlen(needle)));
    QString carried; // the end of the piece before, lowered, for a needle across the cut
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype end = pieceEnd(text, from);
        const QString lowered = carried + text.mid(from, end - from).toString().toLower();
        std::size_t index = 0;
        for (const char* needle : needles) {
            if (!found[index] && lowered.contains(QLatin1String(needle))) found[index] = true;
            ++index;
        }
        if (enough(found)) break;
        carried = lowered.right(std::max<qsizetype>(longest - 1, 0));
        from = end;
    }
    return found;
}

} // namespace

bool LowerCasedText::startsWith(const char* prefix) const {
    // Each code point lowers to at least one unit: the prefix's length in code points covers it.
    const qsizetype length = qsizetype(std::strlen(prefix));
    qsizetype end = 0;
    for (qsizetype points = 0; points < length && end < text_.size(); ++points)
        end += (text_.at(end).isHighSurrogate() && end + 1 < text_.size()) ? 2 : 1;
    return text_.first(end).toString().toLower().startsWith(QLatin1String(prefix));
}

bool LowerCasedText::containsAny(std::initializer_list<const char*> needles) const {
    const auto any = [](const std::vector<bool>& found) {
        return std::find(found.begin(), found.end(), true) != found.end();
    };
    return any(findLowered(text_, needles, any));
}

bool LowerCasedText::containsAll(std::initializer_list<const char*> needles) const {
    const auto all = [](const std::vector<bool>& found) {
        return std::find(found.begin(), found.end(), false) == found.end();
    };
    return all(findLowered(text_, needles, all));
}
