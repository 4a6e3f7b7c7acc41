#include "platform/FieldPaste.h"

#include "platform/PendingPaste.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

namespace clipboard {

void FieldPaste::install() {
    static FieldPaste* installed = nullptr;
    if (installed) return;
    installed = new FieldPaste(qApp);
    qApp->installEventFilter(installed);
}

void FieldPaste::paste(QLineEdit* line, QClipboard::Mode mode, bool asked) {
    const QPointer<QLineEdit> field(line);
    PendingPaste::start(line, mode, asked, [field](const Read& pasted, PendingPaste&) {
        if (field && !field->isReadOnly() && pasted.hasText()) field->insert(pasted.text);
    });
}

bool FieldPaste::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonRelease) return false;
    auto* line = qobject_cast<QLineEdit*>(watched);
    if (!line || line->isReadOnly() || !line->isEnabled()) return false;
    if (type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::Paste)) return false;
        const bool selection = key->key() == Qt::Key_Insert && (key->modifiers() & ~Qt::KeypadModifier) ==
                                                                   (Qt::ControlModifier | Qt::ShiftModifier);
        paste(line, selection ? QClipboard::Selection : QClipboard::Clipboard);
        return true;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
        return false;
    line->deselect();
    line->setCursorPosition(line->cursorPositionAt(mouse->position().toPoint()));
    paste(line, QClipboard::Selection, false);
    return true;
}

} // namespace clipboard
