#include "editor/LineKeys.h"

#include "editor/Graphemes.h"

#include <algorithm>

namespace linekeys {
namespace {

ModeResult deleteRange(int from, int to) {
    ModeResult result = ModeResult::taken();
    if (to > from) result.edits.push_back({from, to - from, QString()});
    result.caret = from;
    return result;
}

// The length of the character after `at` as the reader sees one (see Graphemes.h).
int characterAfter(const ModeDocument& document, int at) {
    const int room = std::min(int(graphemes::kLongestCharacter), document.length() - at);
    return graphemes::lengthAfter(document.textIn(at, room), 0);
}

} // namespace

const std::vector<LineKey>& table() {
    static const std::vector<LineKey> keys{
        {Qt::Key_A, Action::lineStart},     {Qt::Key_E, Action::lineEnd},
        {Qt::Key_F, Action::forward},       {Qt::Key_B, Action::backward},
        {Qt::Key_N, Action::down},          {Qt::Key_P, Action::up},
        {Qt::Key_D, Action::deleteForward}, {Qt::Key_K, Action::deleteToLineEnd},
    };
    return keys;
}

std::optional<Action> actionFor(const ModeKey& key) {
    if (!isControlAlone(key)) return std::nullopt;
    const auto found =
        std::find_if(table().begin(), table().end(), [&](const LineKey& k) { return k.key == key.key; });
    return found == table().end() ? std::nullopt : std::optional<Action>(found->action);
}

ModeResult apply(Action action, const ModeDocument& document) {
    const int caret = document.caret();
    const int anchor = document.anchor();
    const ModeLine line = document.lineAt(caret);
    switch (action) {
    case Action::lineStart:
        return ModeResult::caretTo(line.location);
    case Action::lineEnd:
        return ModeResult::caretTo(line.contentEnd());
    case Action::forward:
        return ModeResult::moving(ModeResult::Motion::right);
    case Action::backward:
        return ModeResult::moving(ModeResult::Motion::left);
    case Action::down:
        return ModeResult::moving(ModeResult::Motion::down);
    case Action::up:
        return ModeResult::moving(ModeResult::Motion::up);
    case Action::deleteForward:
    case Action::deleteToLineEnd:
        break;
    }
    // The deletions take a selection, when there is one, as any deleting key does.
    if (anchor != caret) return deleteRange(std::min(anchor, caret), std::max(anchor, caret));
    if (action == Action::deleteForward) return deleteRange(caret, caret + characterAfter(document, caret));
    // At the end of the line its line break goes, so that the next line comes up.
    if (caret < line.contentEnd()) return deleteRange(caret, line.contentEnd());
    return deleteRange(caret, line.hasBreak ? caret + 1 : caret);
}

} // namespace linekeys
