#include "editor/VimMode.h"

#include "editor/Graphemes.h"
#include "editor/LineKeys.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/KeyMapping.h"
#include "platform/PasteFilter.h"

#include <QList>
#include <algorithm>
#include <utility>

namespace {

ModeResult moveTo(int position) {
    return ModeResult::caretTo(position);
}

// vim's motions never end past the final line break.
ModeResult motion(ModeResult::Motion motion) {
    ModeResult result = ModeResult::moving(motion);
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

ModeLine lineHere(const ModeDocument& document) {
    return lineOf(document, document.caret());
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
    // A modifier on its own is no key in vim: it neither runs nor cancels anything.
    if (keymap::isModifierOnlyKey(key.key))
        return subMode_ == VimSubMode::normal ? ModeResult::taken() : ModeResult();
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
    } else if (key.modifiers & (Qt::ControlModifier | Qt::AltModifier)) {
        // Checked before the characters: a Control key may come with its letter as its text.
        pendingD_ = false;
        pendingY_ = false;
        result = handleChord(key, document);
    } else if (std::optional<ModeResult> op = handleVimTwoKeyOp(key, document)) {
        result = std::move(*op);
    } else {
        result = handleVimKey(key, document);
    }
    // No key of the normal sub-mode is typed, whether it means something or not.
    result.consumed = true;
    return result;
}

ModeResult VimMode::handleChord(const ModeKey& key, const ModeDocument& document) {
    const std::optional<linekeys::Action> action = linekeys::actionFor(key);
    if (!action) return ModeResult::taken();
    ModeResult result = linekeys::apply(*action, document);
    // Like vim's own motions, a line key does not end past the final line break.
    result.withinLines = true;
    return result;
}

void VimMode::noteUnsavedAtClose() {
    message_ = qs(Loc::vimNoWriteSinceChange());
}

void VimMode::handleComposedText(const QString& text) {
    if (subMode_ != VimSubMode::normal || !commandLine_ || !isCommandText(text)) return;
    if (commandLine_->size() + text.size() <= kMaxCommandLine) *commandLine_ += text;
}

bool VimMode::pasteIntoCommandLine(const QString& text) {
    if (subMode_ != VimSubMode::normal || !commandLine_) return false;
    message_.clear();
    for (const uint scalar : pasting::asOneLine(text).toUcs4()) {
        const char32_t c = scalar;
        if (!QChar::isPrint(c)) continue;
        const QString character = QString::fromUcs4(&c, 1);
        if (commandLine_->size() + character.size() > kMaxCommandLine) break;
        *commandLine_ += character;
    }
    return true;
}

const std::vector<VimMode::TwoKeyOp>& VimMode::twoKeyOps() {
    static const std::vector<TwoKeyOp> ops{{u'd', true}, {u'y', false}};
    return ops;
}

std::optional<ModeResult> VimMode::handleVimTwoKeyOp(const ModeKey& key, const ModeDocument& document) {
    const auto op = std::find_if(twoKeyOps().begin(), twoKeyOps().end(),
                                 [&](const TwoKeyOp& o) { return key.text == QString(o.letter); });
    if (op == twoKeyOps().end()) {
        pendingD_ = false;
        pendingY_ = false;
        return std::nullopt;
    }
    const bool d = op->deletes;
    bool& pending = d ? pendingD_ : pendingY_;
    if (!pending) {
        pendingD_ = d;
        pendingY_ = !d;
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

const std::vector<VimMode::NormalKey>& VimMode::normalKeys() {
    static const std::vector<NormalKey> keys{
        {"i", Qt::Key_I,
         [](VimMode& vim, const ModeDocument&) {
             vim.setSubMode(VimSubMode::insert);
             return ModeResult::taken();
         }},
        {"a", Qt::Key_A,
         [](VimMode& vim, const ModeDocument& document) {
             // Appends after the character under the caret, never past the end of the line: after
             // $ that is the end of this line, not the start of the next.
             const ModeLine line = lineHere(document);
             vim.setSubMode(VimSubMode::insert);
             return moveTo(std::min(document.caret() + 1, std::max(line.contentEnd(), line.location)));
         }},
        {"o", Qt::Key_O,
         [](VimMode& vim, const ModeDocument& document) {
             // A new empty line below this one, with the caret on it, also on the last line.
             const ModeLine line = lineHere(document);
             ModeResult result = moveTo(line.contentEnd() + 1);
             result.edits.push_back({line.contentEnd(), 0, QStringLiteral("\n")});
             vim.setSubMode(VimSubMode::insert);
             return result;
         }},
        {"h", Qt::Key_H,
         [](VimMode&, const ModeDocument& document) { return moveTo(std::max(document.caret() - 1, 0)); }},
        {"l", Qt::Key_L,
         [](VimMode&, const ModeDocument& document) {
             const int at = document.caret();
             const int next = std::min(at + 1, document.length());
             return moveTo(pastFinalBreak(document, next) ? at : next);
         }},
        {"j", Qt::Key_J, [](VimMode&, const ModeDocument&) { return motion(ModeResult::Motion::down); }},
        {"k", Qt::Key_K, [](VimMode&, const ModeDocument&) { return motion(ModeResult::Motion::up); }},
        {"0", Qt::Key_0,
         [](VimMode&, const ModeDocument& document) { return moveTo(lineHere(document).location); }},
        {"$", Qt::Key_Dollar,
         [](VimMode&, const ModeDocument& document) {
             const ModeLine line = lineHere(document);
             return moveTo(std::max(line.contentEnd(), line.location));
         }},
        {"p", Qt::Key_P, [](VimMode& vim, const ModeDocument& document) { return vim.put(document); }},
        {":", Qt::Key_Colon,
         [](VimMode& vim, const ModeDocument&) {
             vim.commandLine_ = QString();
             return ModeResult::taken();
         }},
        {nullptr, Qt::Key_Left,
         [](VimMode&, const ModeDocument&) { return motion(ModeResult::Motion::left); }},
        {nullptr, Qt::Key_Right,
         [](VimMode&, const ModeDocument&) { return motion(ModeResult::Motion::right); }},
        {nullptr, Qt::Key_Down,
         [](VimMode&, const ModeDocument&) { return motion(ModeResult::Motion::down); }},
        {nullptr, Qt::Key_Up, [](VimMode&, const ModeDocument&) { return motion(ModeResult::Motion::up); }},
    };
    return keys;
}

ModeResult VimMode::handleVimKey(const ModeKey& key, const ModeDocument& document) {
    const auto found = std::find_if(normalKeys().begin(), normalKeys().end(), [&](const NormalKey& k) {
        return k.text ? key.text == QLatin1String(k.text) : key.key == k.key;
    });
    return found == normalKeys().end() ? ModeResult() : found->run(*this, document);
}

ModeResult VimMode::put(const ModeDocument& document) const {
    ModeResult result = ModeResult::taken();
    if (yankBuffer_.isEmpty()) return result;
    const ModeLine line = lineOf(document, document.caret());
    QString pasted = yankBuffer_;
    if (!pasted.endsWith(u'\n')) pasted += u'\n';
    if (line.hasBreak) {
        result.edits.push_back({line.end(), 0, pasted});
        result.caret = line.end();
    } else if (document.length() == 0) {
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
            commandLine_->chop(graphemes::lengthBackspaceTakes(*commandLine_, commandLine_->size()));
        }
        return ModeResult::taken();
    }
    const bool chord = key.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!chord && isCommandText(key.text) && commandLine_->size() + key.text.size() <= kMaxCommandLine)
        *commandLine_ += key.text;
    return ModeResult::taken();
}

const std::vector<VimMode::LineCommand>& VimMode::lineCommands() {
    static const std::vector<LineCommand> commands{
        {"w", [](VimMode&, const ModeDocument&) { return command(ModeResult::Command::save); }},
        {"wq", [](VimMode&, const ModeDocument&) { return command(ModeResult::Command::saveThenClose); }},
        {"x",
         [](VimMode&, const ModeDocument& document) {
             return command(document.isModified() ? ModeResult::Command::saveThenClose
                                                  : ModeResult::Command::close);
         }},
        {"q!", [](VimMode&, const ModeDocument&) { return command(ModeResult::Command::closeDiscarding); }},
        {"q",
         [](VimMode& vim, const ModeDocument& document) {
             if (!document.isModified()) return command(ModeResult::Command::close);
             vim.noteUnsavedAtClose();
             return ModeResult::taken();
         }},
    };
    return commands;
}

ModeResult VimMode::runCommand(const QString& typed, const ModeDocument& document) {
    QString name = typed.trimmed();
    // vim lets colons stand before a command (":  :wq").
    while (name.startsWith(u':')) name = name.mid(1).trimmed();
    if (name.isEmpty()) return ModeResult::taken();
    for (const LineCommand& c : lineCommands())
        if (name == QLatin1String(c.name)) return c.run(*this, document);
    message_ = qs(Loc::vimNotAnEditorCommand(name.toStdString()));
    return ModeResult::taken();
}
