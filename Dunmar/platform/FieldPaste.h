#pragma once

#include <QClipboard>
#include <QObject>

class QLineEdit;

namespace clipboard {

// The one-line fields (settings, find and replace, renaming, the picker's address, profiles) paste
// through PendingPaste like every other place: their own paste keys (Control+V, Shift+Insert,
// Control+Shift+Insert) and middle button would read the clipboard in the toolkit's loop of its
// own, which takes no input and holds the window while the owner is silent.
class FieldPaste : public QObject {
public:
    // Watches every field of the application from now on; once is enough.
    static void install();
    // Pastes into `line` at its cursor (in place of its selection); one `asked` for by a key or a
    // menu says why when it brings nothing, as everywhere (the middle button's says nothing).
    static void paste(QLineEdit* line, QClipboard::Mode mode, bool asked = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace clipboard
