#include "editor/VimMode.h"

#include "localisation/Loc.h"
#include "localisation/LocBinding.h"

#include <QList>
#include <algorithm>
#include <utility>

namespace {

bool is(const ModeKey& key, const char* text) {
    return key.text == QLatin1String(text);
}

ModeResult moveTo(int position) {
    ModeResult result = ModeResult::taken();
    result.caret = position;
    return result;
}

ModeResult motion(ModeResult::Motion motion) {
    ModeResult result = ModeResult::taken();
    result.motion = motion;
    result.withinLines = true;
    return result;
}

ModeResult command(ModeResult::Command command) {
    ModeResult result = ModeResult::taken();
    result.command = command;
    return result;
}

// The empty place after a final line break, which vim does not count as a line.
bool pastFinalBreak(const ModeDocument& document, int position) {
    const ModeLine line = document.lineAt(position);
    return line.length == 0 && !line.hasBreak && line.location > 0;
}

// The line the caret stands on, for vim: past the final line break it stands on the last line.
ModeLine lineOf(const ModeDocument& document, int position) {
    const ModeLine line = document.lineAt(position);
    return pastFinalBreak(document, position) ? document.lineAt(line.location - 1) : line;
}

// Text a command line may hold: printable characters only, so that nothing it shows is a control
// or a direction override.
bool isCommandText(const QString& text) {
    if (text.isEmpty()) return false;
    const QList<uint> scalars = text.toUcs4();
    return std::all_of(scalars.begin(), scalars.end(), [](uint c) { return QChar::isPrint(char32_t(c)); });
}

} // namespace

void VimMode::setSubMode(VimSubMode mode) {
    subMode_ = mode;
    if (mode == VimSubMode::normal) {
        pendingD_ = false;
        pendingY_ = false;
        commandLine_.reset();
    }
}

ModeResult VimMode::handleKey(const ModeKey& key, const ModeDocument& document) {
    if (subMode_ == VimSubMode::insert) {
        if (key.key != Qt::Key_Escape) return {};
        setSubMode(VimSubMode::normal);
        return ModeResult::taken();
    }
    // A message stands until the next key, as in vim.
    message_.clear();
    ModeResult result;
    if (commandLine_) {
        result = handleCommandLineKey(key, document);
    } else if (std::optional<ModeResult> op = handleVimTwoKeyOp(key, document)) {
        result = std::move(*op);
    } else {
        result = handleVimKey(key, document);
    }
    // No key of the normal sub-mode is typed, whether it means something or not.
    result.consumed = true;
    return result;
}

void VimMode::noteUnsavedAtClose() {
    message_ = qs(Loc::vimNoWriteSinceChange());
}

void VimMode::handleComposedText(const QString& text) {
    if (subMode_ != VimSubMode::normal || !commandLine_ || !isCommandText(text)) return;
    if (commandLine_->size() + text.size() <= kMaxCommandLine) *commandLine_ += text;
}

std::optional<ModeResult> VimMode::handleVimTwoKeyOp(const ModeKey& key, const ModeDocument& document) {
    const bool d = is(key, "d"), y = is(key, "y");
    if (!d && !y) {
        pendingD_ = false;
        pendingY_ = false;
        return std::nullopt;
    }
    bool& pending = d ? pendingD_ : pendingY_;
    if (!pending) {
        pendingD_ = d;
        pendingY_ = y;
        return ModeResult::taken();
    }
    pending = false;
    const ModeLine line = lineOf(document, document.caret());
    ModeResult result = ModeResult::taken();
    // dd yanks what it deletes, as vim does: ddp moves a line down.
    yankBuffer_ = document.textIn(line.location, line.length);
    if (d) {
        result.edits.push_back({line.location, line.length, QString()});
        // The caret goes to the line that takes the deleted one's place; after the last line, to
        // the one above, never past the final line break.
        const bool wasLast = line.location > 0 && line.location >= document.length() - line.length;
        result.caret = wasLast ? document.lineAt(line.location - 1).location : line.location;
    }
    return result;
}

ModeResult VimMode::handleVimKey(const ModeKey& key, const ModeDocument& document) {
    const int at = document.caret();
    const int length = document.length();
    const ModeLine line = lineOf(document, at);
    if (is(key, "i")) {
        setSubMode(VimSubMode::insert);
        return ModeResult::taken();
    }
    if (is(key, "a")) {
        // Appends after the character under the caret, never past the end of the line: after $
        // that is the end of this line, not the start of the next.
        setSubMode(VimSubMode::insert);
        return moveTo(std::min(at + 1, std::max(line.contentEnd(), line.location)));
    }
    if (is(key, "o")) {
        // A new empty line below this one, with the caret on it, also on the last line.
        ModeResult result = moveTo(line.contentEnd() + 1);
        result.edits.push_back({line.contentEnd(), 0, QStringLiteral("\n")});
        setSubMode(VimSubMode::insert);
        return result;
    }
    if (is(key, "h")) return moveTo(std::max(at - 1, 0));
    if (is(key, "l")) {
        const int next = std::min(at + 1, length);
        return moveTo(pastFinalBreak(document, next) ? at : next);
    }
    if (is(key, "j")) return motion(ModeResult::Motion::down);
    if (is(key, "k")) return motion(ModeResult::Motion::up);
    if (is(key, "0")) return moveTo(line.location);
    if (is(key, "$")) return moveTo(std::max(line.contentEnd(), line.location));
    if (is(key, "p")) {
        ModeResult result = ModeResult::taken();
        if (yankBuffer_.isEmpty()) return result;
        QString pasted = yankBuffer_;
        if (!pasted.endsWith(u'\n')) pasted += u'\n';
        if (line.hasBreak) {
            result.edits.push_back({line.end(), 0, pasted});
            result.caret = line.end();
        } else if (length == 0) {
            // An empty text is one empty line, as in vim: the pasted line goes below it.
            result.edits.push_back({0, 0, QStringLiteral("\n") + pasted});
            result.caret = 1;
        } else {
            // The last line has no break to paste after: the pasted line goes below it, not onto it.
            pasted.chop(1);
            result.edits.push_back({line.end(), 0, QStringLiteral("\n") + pasted});
            result.caret = line.end() + 1;
        }
        return result;
    }
    if (is(key, ":")) {
        commandLine_ = QString();
        return ModeResult::taken();
    }
    switch (key.key) {
    case Qt::Key_Left:
        return motion(ModeResult::Motion::left);
    case Qt::Key_Right:
        return motion(ModeResult::Motion::right);
    case Qt::Key_Down:
        return motion(ModeResult::Motion::down);
    case Qt::Key_Up:
        return motion(ModeResult::Motion::up);
    default:
        return {};
    }
}

ModeResult VimMode::handleCommandLineKey(const ModeKey& key, const ModeDocument& document) {
    const bool control = key.modifiers.testFlag(Qt::ControlModifier);
    const bool cancel =
        key.key == Qt::Key_Escape || (control && (key.key == Qt::Key_C || key.key == Qt::Key_BracketLeft));
    if (cancel) {
        commandLine_.reset();
        return ModeResult::taken();
    }
    // As in vim, ^J and ^M (a line feed or carriage return, however the key was named) run it too.
    const bool lineEnd = key.text == QLatin1String("\r") || key.text == QLatin1String("\n");
    if (key.key == Qt::Key_Return || key.key == Qt::Key_Enter || lineEnd) {
        const QString typed = *std::exchange(commandLine_, std::nullopt);
        return runCommand(typed, document);
    }
    if (key.key == Qt::Key_Backspace) {
        // Backspace on an empty line leaves it, as in vim.
        if (commandLine_->isEmpty()) {
            commandLine_.reset();
        } else {
            const bool pair = commandLine_->size() >= 2 && commandLine_->back().isLowSurrogate() &&
                              commandLine_->at(commandLine_->size() - 2).isHighSurrogate();
            commandLine_->chop(pair ? 2 : 1);
        }
        return ModeResult::taken();
    }
    const bool chord = key.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!chord && isCommandText(key.text) && commandLine_->size() + key.text.size() <= kMaxCommandLine)
        *commandLine_ += key.text;
    return ModeResult::taken();
}

ModeResult VimMode::runCommand(const QString& typed, const ModeDocument& document) {
    QString name = typed.trimmed();
    // vim lets colons stand before a command (":  :wq").
    while (name.startsWith(u':')) name = name.mid(1).trimmed();
    if (name.isEmpty()) return ModeResult::taken();
    if (name == QLatin1String("w")) return command(ModeResult::Command::save);
    if (name == QLatin1String("wq")) return command(ModeResult::Command::saveThenClose);
    if (name == QLatin1String("x"))
        return command(document.isModified() ? ModeResult::Command::saveThenClose
                                             : ModeResult::Command::close);
    if (name == QLatin1String("q!")) return command(ModeResult::Command::closeDiscarding);
    if (name == QLatin1String("q")) {
        if (!document.isModified()) return command(ModeResult::Command::close);
        noteUnsavedAtClose();
        return ModeResult::taken();
    }
    message_ = qs(Loc::vimNotAnEditorCommand(name.toStdString()));
    return ModeResult::taken();
}
