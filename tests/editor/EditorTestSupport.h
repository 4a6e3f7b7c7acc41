#pragma once

#include "editor/EditorView.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTextCursor>
#include <functional>

namespace editortest {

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

} // namespace editortest
