#include "editor/NanoMode.h"

#include "editor/LineKeys.h"
#include "platform/KeyMapping.h"

#include <algorithm>

const std::vector<NanoMode::Key>& NanoMode::keys() {
    static const std::vector<Key> table{
        {Qt::Key_K, &NanoMode::cutCurrentLine},
        {Qt::Key_U, &NanoMode::pasteCutBuffer},
    };
    return table;
}

ModeResult NanoMode::handleKey(const ModeKey& key, const ModeDocument& document) {
    // Control pressed for the next ^K is no key: the cuts still gather.
    if (keymap::isModifierOnlyKey(key.key)) return ModeResult::taken();
    if (!(key.modifiers & (Qt::ControlModifier | Qt::AltModifier))) return {};
    if (isControlAlone(key)) {
        const auto own =
            std::find_if(keys().begin(), keys().end(), [&](const Key& k) { return k.key == key.key; });
        if (own != keys().end()) return (this->*own->run)(document);
    }
    // Like any other key, the rest end a run of cuts. The line keys nano shares act as the text's;
    // nano's other Control and Meta keys mean nothing here, and nothing else may act on them (the
    // text widget's select all or paste, a letter typed for Alt).
    breakCutRun();
    if (const std::optional<linekeys::Action> action = linekeys::actionFor(key))
        return linekeys::apply(*action, document);
    return ModeResult::taken();
}

ModeResult NanoMode::cutCurrentLine(const ModeDocument& document) {
    ModeResult result = ModeResult::taken();
    const ModeLine line = document.lineAt(document.caret());
    const QString cut = document.textIn(line.location, line.length);
    cutBuffer_ = cutRunOpen_ ? cutBuffer_ + cut : cut;
    cutRunOpen_ = true;
    result.edits.push_back({line.location, line.length, QString()});
    result.caret = line.location;
    result.command = ModeResult::Command::copyToClipboard;
    result.clipboardText = cutBuffer_;
    return result;
}

ModeResult NanoMode::pasteCutBuffer(const ModeDocument& document) {
    cutRunOpen_ = false;
    ModeResult result = ModeResult::taken();
    if (cutBuffer_.isEmpty()) return result;
    const int at = document.caret();
    result.edits.push_back({at, 0, cutBuffer_});
    result.caret = at + static_cast<int>(cutBuffer_.size());
    return result;
}
