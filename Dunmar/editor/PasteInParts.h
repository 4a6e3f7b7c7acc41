#pragma once

#include <QObject>
#include <QString>
#include <QTextCursor>
#include <functional>

// A large pasted text put into the document a part at a time, with the main loop's turns between
// them, as a large file is: the window keeps drawing and answering, and the progress shows. Every
// part joins the first one's edit, so that one undo takes the whole paste back; stopped, what went
// in is taken out again, and the document is as it was before the paste.
class PasteInParts : public QObject {
public:
    // Texts longer than this (UTF-16 code units) go in in parts.
    static constexpr qsizetype kAtOnce = 1 << 20;

    // Replaces `at`'s selection with `text`.
    PasteInParts(QTextCursor at, QString text, QObject* parent);

    // The share of the text in, after each turn.
    std::function<void(double fraction)> onProgress;
    // Once: whole, or stopped (the part in taken out again). The cursor stands after the text.
    std::function<void(bool whole, const QTextCursor& end)> onDone;

    void start();
    void stop();

private:
    void next();

    QTextCursor cursor_;
    QString text_;
    qsizetype in_ = 0;
    bool ended_ = false;
};
