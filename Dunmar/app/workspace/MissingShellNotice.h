#pragma once

#include <QSet>
#include <QString>

class ToastService;

// A shell that is not on this machine starts another one in its place; the user is told so once
// per shell asked for, in a toast that names both.
class MissingShellNotice {
public:
    explicit MissingShellNotice(ToastService& toasts) : toasts_(toasts) {}

    // `wanted` was asked for and `running` runs: says so the first time they differ for `wanted`.
    void tellOnce(const QString& wanted, const QString& running);

private:
    ToastService& toasts_;
    QSet<QString> told_;
};
