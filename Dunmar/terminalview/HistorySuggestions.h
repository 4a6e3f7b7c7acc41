#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

class HistoryIndex;
class TerminalView;

// The typed line and the history suggestions of one pane: its own copy of what the user typed on
// the shell's line, the newest history line that continues it (shown as ghost text, accepted with
// Right or Tab), and the cycle through the matching lines with Up and Down. Kept only on the main
// screen while the program does not take the mouse. Main thread only.
class HistorySuggestions {
public:
    // `homeDirectory` holds the shell history files (empty: the user's home).
    HistorySuggestions(TerminalView& pane, QString homeDirectory);

    // What the user typed on the shell's line since the last Return, as far as the keys tell.
    const QString& typedBuffer() const { return typed_; }
    void setTypedBuffer(const QString& text);
    // The line typed on; a character the keys erased; a Return or an interrupt that ended it.
    void typed(const QString& text);
    void eraseLastTypedCharacter();
    void clear();
    // Whether suggestions and the typed line are kept now (the main screen, no mouse tracking).
    bool active() const;

    // Reads the shell history files in the background; the newest result replaces the list.
    void load();
    const QStringList& entries() const;
    // The newest history line that continues the typed line, or nothing.
    std::optional<QString> best() const { return best_; }
    // Every history line that continues `prefix`, newest first.
    QStringList matchesForPrefix(const QString& prefix) const;

    // The ghost text a frame would show: the rest of the suggestion, cut to the room left of the
    // cursor, and the whole suggestion; nothing when there is none to show.
    std::optional<std::pair<QString, QString>> ghostText() const;
    // The suggestion the last frame showed as ghost text; the accept keys take it.
    const std::optional<QString>& shown() const { return shown_; }
    void setShown(std::optional<QString> suggestion) { shown_ = std::move(suggestion); }

    // Types the rest of the suggestion shown; false when there is none that continues the line.
    bool accept();
    // Up and Down: replace the line by the next older or newer matching line; false when there
    // is nothing to cycle through.
    bool cycleUp();
    bool cycleDown();
    int cycleIndex() const { return cycleIndex_; }
    const QStringList& cycleMatches() const { return cycleMatches_; }
    void clearCycle();

private:
    void setHistory(std::shared_ptr<const HistoryIndex> history);
    void recomputeBest();

    TerminalView& pane_;
    QString homeDirectory_;
    QString typed_;
    std::optional<QString> best_;
    std::shared_ptr<const HistoryIndex> history_;
    int cycleIndex_ = -1;
    QStringList cycleMatches_;
    std::optional<QString> shown_;
    quint64 loadGeneration_ = 0;
};
