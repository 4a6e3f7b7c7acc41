/*
 * One notifier is shared by every view. `keepRelabelled` relabels now, then on each posted change
 * while the context lives.
 */
#include "localisation/LanguageNotifier.h"

LanguageNotifier& LanguageNotifier::shared() {
    static LanguageNotifier notifier;
    return notifier;
}

void keepRelabelled(QObject* context, std::function<void()> relabel) {
    relabel();
    QObject::connect(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged, context,
                     std::move(relabel));
}
