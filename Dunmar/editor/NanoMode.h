#pragma once

#include "editor/InputModeTypes.h"

#include <vector>

// nano's cut and paste: Control+K cuts the line at the caret into the cut buffer (and onto the
// clipboard), Control+U pastes the cut buffer at the caret. Cuts in a row, with no other key
// between them, gather into one buffer, so that a block cut line by line pastes back whole.
// Control+S and Control+X are the window's (save, close). The text's line keys that nano shares
// (^A ^E ^F ^B ^N ^P ^D) act as they do anywhere; every other Control or Alt (Meta) key does
// nothing.
class NanoMode {
public:
    // A key of nano's own: Control with its letter.
    struct Key {
        Qt::Key key;
        ModeResult (NanoMode::*run)(const ModeDocument& document);
    };
    static const std::vector<Key>& keys();

    const QString& cutBuffer() const { return cutBuffer_; }

    // A key with Control or Alt, as the window hands them over: nano's own, a line key, or taken
    // and nothing. A key without either is not consumed.
    ModeResult handleKey(const ModeKey& key, const ModeDocument& document);
    ModeResult cutCurrentLine(const ModeDocument& document);
    ModeResult pasteCutBuffer(const ModeDocument& document);
    // Any other key, or a click, between two cuts: the next cut starts a new buffer.
    void breakCutRun() { cutRunOpen_ = false; }

private:
    QString cutBuffer_;
    bool cutRunOpen_ = false;
};
