/*
 * Keeps a pane's own copy of the typed shell line and turns it, with a shared history index, into
 * ghost text, an accepted completion or an Up/Down cycle through matching lines. Every change to
 * the typed line goes through setTypedBuffer, which recomputes the best match. Typing or erasing
 * drops the cycle. The index arrives later from load, and a generation counter discards results of
 * loads that a newer one replaced. Text taken from history is flattened to one line before it is
 * written to the shell.
 */
#include "terminalview/HistorySuggestions.h"

#include "platform/PasteFilter.h"
#include "terminalview/HistoryIndex.h"
#include "terminalview/SharedHistory.h"
#include "terminalview/TerminalView.h"

#include <QDir>
#include <QPointer>
#include <algorithm>

namespace {
// Written to the shell before a cycled line so that the match replaces the line instead of being
// appended to it.
constexpr char kKillLine = '\x15';
} // namespace

HistorySuggestions::HistorySuggestions(TerminalView& pane, QString homeDirectory)
    : pane_(pane), homeDirectory_(std::move(homeDirectory)) {}

void HistorySuggestions::setTypedBuffer(const QString& text) {
    // An unchanged line skips the history lookup.
    if (text == typed_) return;
    typed_ = text;
    recomputeBest();
}

void HistorySuggestions::typed(const QString& text) {
    setTypedBuffer(typed_ + text);
    clearCycle();
}

void HistorySuggestions::recomputeBest() {
    best_ = history_ ? history_->bestMatch(typed_) : std::nullopt;
}

QStringList HistorySuggestions::matchesForPrefix(const QString& prefix) const {
    return history_ ? history_->matches(prefix) : QStringList();
}

const QStringList& HistorySuggestions::entries() const {
    static const QStringList none;
    return history_ ? history_->entries() : none;
}

void HistorySuggestions::clearCycle() {
    cycleIndex_ = -1;
    cycleMatches_.clear();
}

void HistorySuggestions::clear() {
    setTypedBuffer(QString());
    clearCycle();
}

bool HistorySuggestions::active() const {
    const Terminal& terminal = pane_.terminal();
    return !terminal.isAltScreen() && !terminal.modes().tracksMouse();
}

void HistorySuggestions::load() {
    // Each load takes a new number; the callback compares it against the latest, so only the
    // newest request's index is kept.
    const quint64 generation = ++loadGeneration_;
    const QString home = homeDirectory_.isEmpty() ? QDir::homePath() : homeDirectory_;
    // Every pane shares one index of the same history files.
    SharedHistory::instance().request(home, &pane_, [this, generation](SharedHistory::Index index) {
        // A later load (the shell was switched meanwhile) wins.
        if (generation == loadGeneration_) setHistory(std::move(index));
    });
}

void HistorySuggestions::setHistory(std::shared_ptr<const HistoryIndex> history) {
    history_ = std::move(history);
    recomputeBest();
    pane_.markDirty();
}

std::optional<std::pair<QString, QString>> HistorySuggestions::ghostText() const {
    if (pane_.scroller().isScrolledBack() || !active() || typed_.isEmpty()) return std::nullopt;
    if (!best_ || best_->size() <= typed_.size()) return std::nullopt;
    const Terminal& terminal = pane_.terminal();
    // The ghost text may only fill the row right of the cursor; e.g. 80 columns with the cursor at
    // 75 leaves 5.
    const std::int64_t room = terminal.cols() - terminal.cursorX();
    if (room <= 0) return std::nullopt;
    QString rest = best_->mid(typed_.size());
    const QList<uint> scalars = rest.toUcs4();
    // Cut by scalars rather than UTF-16 units so a surrogate pair is never split; e.g. "ab😀cd"
    // with room 3 keeps "ab😀".
    if (std::int64_t(scalars.size()) > room)
        rest = QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()), qsizetype(room));
    return std::make_pair(rest, *best_);
}

bool HistorySuggestions::accept() {
    if (!active() || !shown_) return false;
    // The suggestion shown may be a frame old; it still has to continue what is typed now.
    const QString suggestion = *shown_;
    // Accepting the full suggestion text is refused when the line typed since has diverged from
    // it.
    if (suggestion.size() <= typed_.size() || !suggestion.startsWith(typed_)) return false;
    // History files are text from outside the pane: a line holding controls is typed without them.
    const QString rest = pasting::asOneLine(suggestion.mid(typed_.size()));
    pane_.process().write(rest);
    setTypedBuffer(typed_ + rest);
    clearCycle();
    pane_.markDirty();
    return true;
}

bool HistorySuggestions::cycleUp() {
    if (!active() || typed_.isEmpty()) return false;
    // The matches are taken once, at the first Up, from the line typed then; later steps reuse
    // them although typed_ then holds a match.
    if (cycleIndex_ == -1) cycleMatches_ = matchesForPrefix(typed_);
    if (cycleMatches_.isEmpty()) return false;
    // Stops at the oldest match; e.g. with 3 matches the index goes 0, 1, 2 and stays at 2, still
    // rewriting the line.
    cycleIndex_ = std::min(cycleIndex_ + 1, int(cycleMatches_.size()) - 1);
    const QString match = pasting::asOneLine(cycleMatches_[cycleIndex_]);
    pane_.process().write(QByteArrayView(&kKillLine, 1));
    pane_.process().write(match);
    setTypedBuffer(match);
    pane_.markDirty();
    return true;
}

bool HistorySuggestions::cycleDown() {
    if (!active() || cycleIndex_ < 0) return false;
    const int previous = cycleIndex_;
    pane_.process().write(QByteArrayView(&kKillLine, 1));
    // Leaving the newest match kills the line and resets typed text and cycle.
    if (previous == 0) {
        // Past the newest match the line is left empty; the typed text is not restored.
        clear();
    } else {
        cycleIndex_ = previous - 1;
        const QString match = pasting::asOneLine(cycleMatches_[cycleIndex_]);
        pane_.process().write(match);
        setTypedBuffer(match);
    }
    pane_.markDirty();
    return true;
}

void HistorySuggestions::eraseLastTypedCharacter() {
    QString text = typed_;
    if (!text.isEmpty()) {
        // A trailing surrogate pair is one character; chopping one unit would leave a lone high
        // surrogate.
        const bool pair =
            text.size() >= 2 && text.back().isLowSurrogate() && text.at(text.size() - 2).isHighSurrogate();
        text.chop(pair ? 2 : 1);
    }
    setTypedBuffer(text);
    clearCycle();
}
