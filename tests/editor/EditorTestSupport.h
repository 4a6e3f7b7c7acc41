#pragma once

#include "editor/EditorView.h"
#include "editor/ReplaceDoor.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTextCursor>
#include <functional>
#include <gtest/gtest.h>

namespace editortest {

// Loads `path` into `view` as the open command does, the user letting any unsaved text go when
// asked (a view without an owner to ask gets one that agrees).
inline bool loadFile(EditorView& view, const QString& path, LocText* error = nullptr,
                     EditorView::LoadDone done = {}) {
    if (!view.askBeforeReplacing)
        view.askBeforeReplacing = [](const replacing::Request&, std::function<void()> agreed,
                                     std::function<void()>) { agreed(); };
    bool started = false;
    ReplaceDoor::pass(view, {replacing::Path::openIntoTab, QString()}, [&](const ReplaceConsent& consent) {
        started = view.loadFile(consent, path, error, std::move(done));
    });
    return started;
}

// `text` as the view's new document, whatever it held: the test lets the text before it go.
inline void setText(EditorView& view, const QString& text) {
    view.textView()->document()->setModified(false);
    EXPECT_TRUE(view.setContent(text)) << "a load under way";
}

// Puts an earlier run's text into `view` as the recovery does.
inline void putRecoveredText(EditorView& view, const QString& text,
                             const std::optional<QString>& path = std::nullopt,
                             const std::optional<diskstamp::Stamp>& base = std::nullopt) {
    ReplaceDoor::pass(view, {replacing::Path::recoveredText, QString()}, [&](const ReplaceConsent& consent) {
        view.putRecoveredText(consent, text, path, base);
    });
}

inline void setCaret(EditorView& view, int position) {
    QTextCursor cursor = view.textView()->textCursor();
    cursor.setPosition(position);
    view.textView()->setTextCursor(cursor);
}

inline int caret(const EditorView& view) {
    return view.textView()->textCursor().position();
}

// Runs the event loop a pass at a time until `done`: work done a slice per turn of the loop (a
// search of a long text) goes on at its own pace, and a test can act between its turns.
inline bool runUntil(const std::function<bool()>& done) {
    for (int pass = 0; pass < 1000000 && !done(); ++pass) QCoreApplication::processEvents();
    return done();
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Replaces the file's content in place, as a program that writes into the file does.
inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// `count` numbered lines ("line 0000000"), 13 bytes each: a file whose every line says where it is.
inline QByteArray numberedLines(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += QByteArray("line ") + QByteArray::number(i).rightJustified(7, '0') + '\n';
    return bytes;
}

} // namespace editortest
