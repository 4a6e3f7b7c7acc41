#pragma once

#include <QHash>
#include <QString>

// The commit messages the user has typed, one per repository (by its top level): a draft belongs
// to the repository it was typed for, waits while the panel shows another one, and is gone once
// it has been saved there. Held in memory for the panel's life.
class CommitDrafts {
public:
    QString text(const QString& repository) const { return drafts_.value(repository); }
    void setText(const QString& repository, const QString& text);
    // `message` (as trimmed for the commit) was saved in `repository`: its draft goes, unless the
    // user has typed another meanwhile.
    void saved(const QString& repository, const QString& message);

private:
    QHash<QString, QString> drafts_;
};
