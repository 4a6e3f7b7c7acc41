#pragma once

#include "editor/EditorModes.h"
#include "editor/NanoMode.h"
#include "editor/VimMode.h"

#include <QObject>
#include <QPointer>
#include <functional>

class EditorTextView;
class QKeyEvent;
class QWidget;

// The nano and vim input modes of an editor: the bar that names the mode, and the keys the window
// routes here (only keys that must not be typed), which the modes turn into edits of the text and
// commands for the tab's owner. The bar opens in the editor's page, which places it.
class EditorInputModes : public QObject {
    Q_OBJECT
public:
    EditorInputModes(EditorTextView& text, QWidget* page);

    // The bar came or went: the page lays itself out again.
    std::function<void()> onBarShownOrHidden;
    // The text is read-only while a file loads into it; a mode change must not lift that.
    std::function<bool()> isLoading;
    // Unsaved changes, for vim's :q and :x; unset: the text's modified state.
    std::function<bool()> hasUnsavedText;
    // What the colon commands ask of the tab's owner; without them the commands do nothing. The
    // save runs `done` with whether the file was written, at once or after a question. The close
    // asks nothing: it comes only for a text with nothing unsaved, or with `discard` (vim's :q!),
    // which lets the changes go.
    std::function<void(std::function<void(bool saved)> done)> onSaveRequested;
    std::function<void(bool discard)> onCloseRequested;

    void setInputMode(EditorInputMode mode);
    EditorInputMode inputMode() const { return inputMode_; }
    void setVimMode(VimSubMode mode);
    VimSubMode vimMode() const { return vim_.subMode(); }
    bool isVimInsertMode() const { return vim_.subMode() == VimSubMode::insert; }
    // vim's command line is open: every key is its own until Return or Escape.
    bool isVimCommandLineOpen() const { return vim_.commandLineOpen(); }
    const VimMode& vim() const { return vim_; }
    const NanoMode& nano() const { return nano_; }
    // nano's ^K: the line (with its line break) out of the text into the cut buffer, which then
    // goes onto the clipboard.
    void cutCurrentLine();
    // A key the window hands to the input mode (vim's normal sub-mode and its command line, Escape
    // in its insert sub-mode, nano's ^K and ^U); true when the mode took it.
    bool handleModeKey(const QKeyEvent* event);
    // Pasted text that vim's open command line takes; false (nothing taken) while it is closed.
    bool pasteIntoCommandLine(const QString& text);

    // The mode bar, on the theme's bar fill.
    QWidget* bar() const { return bar_; }

    // Stops watching the text's events. The text's owner calls it before the text goes: a text view
    // being destroyed still sends events (a child removed) from the part of it that is left, and
    // nothing of it may be asked then.
    void stopWatching();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Clears read-only, unless a load is under way.
    void makeEditable();
    class TextDocument;
    void updateVimModeBar();
    // Applies what a mode made of a key; true when the key was consumed.
    bool apply(const ModeResult& result);

    EditorTextView& text_;
    // What the filter watches, as it was when it began: compared, never asked anything.
    QPointer<QObject> watchedText_;
    QPointer<QObject> watchedViewport_;
    QWidget* bar_ = nullptr;
    EditorInputMode inputMode_ = EditorInputMode::normal;
    VimMode vim_;
    NanoMode nano_;
};
