/*
 * Keeps one draft per repository key, stores no empty text, and drops a saved draft only when its
 * trimmed text matches the message.
 */
#include "git/CommitDrafts.h"

void CommitDrafts::setText(const QString& repository, const QString& text) {
    if (text.isEmpty())
        drafts_.remove(repository);
    else
        drafts_.insert(repository, text);
}

void CommitDrafts::saved(const QString& repository, const QString& message) {
    if (drafts_.value(repository).trimmed() == message) drafts_.remove(repository);
}
