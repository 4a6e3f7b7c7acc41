#pragma once

#include <QObject>
#include <functional>

// Announces a change of the interface language. The settings panel posts it twice (once at the
// click, once a moment later), so whoever relabels on it must do so idempotently.
class LanguageNotifier : public QObject {
    Q_OBJECT
public:
    static LanguageNotifier& shared();
    void post() { emit appLanguageChanged(); }

signals:
    void appLanguageChanged();
};

// Runs `relabel` at once and again after every change of language, for as long as `context` lives:
// the way a view keeps a text it shows in the current language.
void keepRelabelled(QObject* context, std::function<void()> relabel);
