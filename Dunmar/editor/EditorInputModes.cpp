#include "editor/EditorInputModes.h"

#include "chrome/ChromeStyle.h"
#include "editor/EditorTextView.h"
#include "editor/LongLines.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/KeyMapping.h"
#include "theme/ContrastLedger.h"
#include "theme/WidgetInks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <utility>

namespace {

// The strip that names the current nano or vim mode: the bars' fill with a faint line on top.
class ModeBar : public QWidget {
public:
    explicit ModeBar(QWidget* parent) : QWidget(parent), label(new QLabel(this)) {
        theme::declareSurface(this, UiRole::bar);
        label->setFont(chrome::monoFont(10, QFont::Medium));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
    }
    QLabel* label;
    static constexpr int kInset = 10;

    // A mode's name stands in the middle; a command line or a message starts at the left, as
    // vim's last line does.
    void setMode(const QString& text, const theme::Ink& ink, Qt::Alignment alignment = Qt::AlignCenter) {
        label->setText(text);
        label->setAlignment(alignment);
        theme::setTextInk(label, ink);
    }

protected:
    void resizeEvent(QResizeEvent*) override { label->setGeometry(rect().adjusted(kInset, 0, -kInset, 0)); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), theme::color(UiRole::bar));
        p.fillRect(QRect(0, 0, width(), 1), theme::color(UiRole::separator));
    }
};

ModeBar* modeBar(QWidget* bar) {
    return static_cast<ModeBar*>(bar);
}

} // namespace

// What the modes see of the text view: the text, as the file holds it. Their offsets count its
// characters, not the joins between the pieces of a long line, so that a key never takes a join
// for a character (an x that deletes nothing, an r that adds one).
class EditorInputModes::TextDocument final : public ModeDocument {
public:
    TextDocument(const EditorTextView& text, const std::function<bool()>& hasUnsavedText)
        : text_(text), hasUnsavedText_(hasUnsavedText) {}
    int caret() const override {
        return longlines::textOffset(text_.document(), text_.textCursor().position());
    }
    int anchor() const override {
        return longlines::textOffset(text_.document(), text_.textCursor().anchor());
    }
    int length() const override {
        return longlines::textOffset(text_.document(), text_.document()->characterCount() - 1);
    }
    ModeLine lineAt(int offset) const override {
        const QTextDocument* document = text_.document();
        // A long line held in pieces is one line, from its first piece to its last.
        const QTextBlock block = document->findBlock(longlines::position(document, offset));
        const QTextBlock first = longlines::firstPiece(block);
        const QTextBlock last = longlines::lastPiece(block);
        const bool hasBreak = last.next().isValid();
        const int from = longlines::textOffset(document, first.position());
        const int to = longlines::textOffset(document, last.position() + last.length() - (hasBreak ? 0 : 1));
        return {from, to - from, hasBreak};
    }
    QString textIn(int from, int length) const override {
        const QTextDocument* document = text_.document();
        const textsearch::Range range = longlines::toDocument(document, {{from, length}}).front();
        return longlines::textIn(document, range.location, range.location + range.length);
    }
    bool isModified() const override {
        return hasUnsavedText_ ? hasUnsavedText_() : text_.document()->isModified();
    }

private:
    const EditorTextView& text_;
    const std::function<bool()>& hasUnsavedText_;
};

EditorInputModes::EditorInputModes(EditorTextView& text, QWidget* page)
    : QObject(page), text_(text), watchedText_(&text), watchedViewport_(text.viewport()),
      bar_(new ModeBar(page)) {
    bar_->hide();
    watchedText_->installEventFilter(this);
    watchedViewport_->installEventFilter(this);
}

void EditorInputModes::stopWatching() {
    for (QObject* watched : {watchedText_.data(), watchedViewport_.data()})
        if (watched) watched->removeEventFilter(this);
    watchedText_ = nullptr;
    watchedViewport_ = nullptr;
}

void EditorInputModes::setInputMode(EditorInputMode mode) {
    inputMode_ = mode;
    switch (mode) {
    case EditorInputMode::normal:
        bar_->hide();
        makeEditable();
        break;
    case EditorInputMode::nano:
        modeBar(bar_)->setMode(qs(Loc::nanoModeBar()), UiRole::green);
        bar_->show();
        makeEditable();
        break;
    case EditorInputMode::vim:
        bar_->show();
        setVimMode(VimSubMode::normal);
        break;
    }
    bar_->raise();
    if (onBarShownOrHidden) onBarShownOrHidden();
}

void EditorInputModes::makeEditable() {
    // A text still coming in stays read-only: an edit in its middle would be taken for the file's.
    if (!isLoading || !isLoading()) text_.setReadOnly(false);
}

void EditorInputModes::setVimMode(VimSubMode mode) {
    vim_.setSubMode(mode);
    makeEditable();
    updateVimModeBar();
}

void EditorInputModes::updateVimModeBar() {
    if (inputMode_ != EditorInputMode::vim) return;
    if (vim_.commandLineOpen())
        modeBar(bar_)->setMode(u':' + *vim_.commandLine(), UiRole::text, Qt::AlignLeft | Qt::AlignVCenter);
    else if (!vim_.message().isEmpty())
        modeBar(bar_)->setMode(vim_.message(), UiRole::red, Qt::AlignLeft | Qt::AlignVCenter);
    else if (vim_.subMode() == VimSubMode::normal)
        modeBar(bar_)->setMode(qs(Loc::vimNormal()), UiRole::blue);
    else
        modeBar(bar_)->setMode(qs(Loc::vimInsert()), UiRole::green);
}

void EditorInputModes::cutCurrentLine() {
    apply(nano_.cutCurrentLine(TextDocument(text_, hasUnsavedText)));
}

bool EditorInputModes::eventFilter(QObject* watched, QEvent* event) {
    // nano gathers cuts only while nothing else happens between them: a key that reaches the text
    // (a modifier pressed for the next ^K aside), text an input method composed or a click ends
    // the run.
    if (watched && (watched == watchedText_ || watched == watchedViewport_)) {
        if (event->type() == QEvent::MouseButtonPress) nano_.breakCutRun();
        if (event->type() == QEvent::KeyPress) {
            if (!keymap::isModifierOnlyKey(static_cast<QKeyEvent*>(event)->key())) nano_.breakCutRun();
        }
        if (event->type() == QEvent::InputMethod &&
            !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty())
            nano_.breakCutRun();
        // Text an input method composed (a dead key, a compose sequence) comes as no key press:
        // in vim's normal sub-mode it goes to the command line or nowhere, never into the text.
        if (event->type() == QEvent::InputMethod && inputMode_ == EditorInputMode::vim &&
            vim_.subMode() == VimSubMode::normal) {
            vim_.handleComposedText(static_cast<QInputMethodEvent*>(event)->commitString());
            updateVimModeBar();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool EditorInputModes::handleModeKey(const QKeyEvent* event) {
    const ModeKey key{event->text(), event->key(), event->modifiers()};
    switch (inputMode_) {
    case EditorInputMode::vim:
        return apply(vim_.handleKey(key, TextDocument(text_, hasUnsavedText)));
    case EditorInputMode::nano:
        return apply(nano_.handleKey(key, TextDocument(text_, hasUnsavedText)));
    case EditorInputMode::normal:
        break;
    }
    return false;
}

bool EditorInputModes::pasteIntoCommandLine(const QString& text) {
    if (inputMode_ != EditorInputMode::vim || !vim_.pasteIntoCommandLine(text)) return false;
    updateVimModeBar();
    return true;
}

bool EditorInputModes::apply(const ModeResult& result) {
    // The modes count in the text; the view, in the document with its joins.
    const QTextDocument* document = text_.document();
    for (const ModeEdit& edit : result.edits) {
        const textsearch::Range range = longlines::toDocument(document, {{edit.from, edit.length}}).front();
        text_.replaceRange(range.location, range.length, edit.text);
    }
    if (result.caret) {
        QTextCursor cursor = text_.textCursor();
        cursor.setPosition(longlines::position(document, *result.caret));
        text_.setTextCursor(cursor);
    }
    const QTextCursor beforeMotion = text_.textCursor();
    // A step onto the other side of a join is no step in the text: it goes on to the next character.
    const auto step = [this, document](QTextCursor::MoveOperation move) {
        const int before = longlines::textOffset(document, text_.textCursor().position());
        text_.moveCursor(move);
        if (longlines::textOffset(document, text_.textCursor().position()) == before) text_.moveCursor(move);
    };
    switch (result.motion) {
    case ModeResult::Motion::left:
        step(QTextCursor::Left);
        break;
    case ModeResult::Motion::right:
        step(QTextCursor::Right);
        break;
    case ModeResult::Motion::up:
        text_.moveCursor(QTextCursor::Up);
        break;
    case ModeResult::Motion::down:
        text_.moveCursor(QTextCursor::Down);
        break;
    case ModeResult::Motion::none:
        break;
    }
    if (result.withinLines) {
        // The empty block after a final line break is no line to stand on: the motion is not made.
        const QTextCursor moved = text_.textCursor();
        const QTextBlock block = moved.block();
        if (moved.position() > 0 && block.length() == 1 && !block.next().isValid())
            text_.setTextCursor(beforeMotion);
    }
    updateVimModeBar();
    // Saving may ask for a name or a question and closing lets the editor go: nothing of it is
    // touched after, and a close that waits for a save happens only once the file is written and
    // nothing unsaved is left.
    const QPointer<EditorInputModes> self(this);
    const auto close = [self](bool discard) {
        if (self && self->onCloseRequested) self->onCloseRequested(discard);
    };
    const auto save = [self, close](bool thenClose) {
        if (!self || !self->onSaveRequested) return;
        self->onSaveRequested([self, close, thenClose](bool saved) {
            if (!self || !saved || !thenClose) return;
            // Text changed while a question held the save is not let go unsaved.
            if (TextDocument(self->text_, self->hasUnsavedText).isModified()) {
                self->vim_.noteUnsavedAtClose();
                self->updateVimModeBar();
                return;
            }
            close(false);
        });
    };
    switch (result.command) {
    case ModeResult::Command::save:
        save(false);
        break;
    case ModeResult::Command::close:
        close(false);
        break;
    case ModeResult::Command::closeDiscarding:
        close(true);
        break;
    case ModeResult::Command::saveThenClose:
        save(true);
        break;
    case ModeResult::Command::copyToClipboard: {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(result.clipboardText);
        break;
    }
    case ModeResult::Command::none:
        break;
    }
    return result.consumed;
}
