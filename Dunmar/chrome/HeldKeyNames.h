#pragma once

#include <QString>
#include <utility>
#include <vector>

class QEvent;

// The keys that were typed for a text (or a view) and did not reach it, named for the user: each key as its
// cap or chord reads ("Q", "Ctrl+End", "Ctrl+Shift+S"), text an input method composed as that text, and a key
// held down through the wait (its repeats) once with how often ("x ×312"). A long list ends with "…" after
// its first names, so that the notice stays a line or two.
class HeldKeyNames {
public:
    static constexpr int kMostNamed = 12;

    void add(const QEvent* key);
    // The keys of `later`, typed after these.
    void append(const HeldKeyNames& later);
    bool isEmpty() const { return runs_.empty(); }
    void clear();
    QString text() const;

    // The name of one key press or composed text; none for a release or a modifier pressed alone.
    static QString nameOf(const QEvent* key);

private:
    // Past the names shown no key is counted into a run: the keys between would go unmentioned.
    void addRun(const QString& name, int times);

    std::vector<std::pair<QString, int>> runs_; // each name with how many times in a row
    bool more_ = false;                         // keys past the ones named
};
