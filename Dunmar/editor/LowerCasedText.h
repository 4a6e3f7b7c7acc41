#pragma once

#include <QString>
#include <QStringView>
#include <initializer_list>

// A text looked at as its lower-cased form, without making that form whole: a pasted text can be
// tens of megabytes, and a lower-cased copy of it (with the copies around it) was most of what a
// large paste cost. Lower-casing maps each code point on its own, so the text is lowered and
// searched in pieces, each cut between code points, with the end of the piece before kept for a
// needle that crosses the cut. The answers are those of the whole lower-cased text.
class LowerCasedText {
public:
    explicit LowerCasedText(QStringView text) : text_(text) {}

    bool startsWith(const char* prefix) const;
    // Whether any of the needles occurs: one pass over the text for all of them.
    bool containsAny(std::initializer_list<const char*> needles) const;
    bool containsAll(std::initializer_list<const char*> needles) const;
    bool contains(const char* needle) const { return containsAny({needle}); }

private:
    QStringView text_;
};
