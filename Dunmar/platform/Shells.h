#pragma once

#include <QList>
#include <QString>

// The shells Dunmar offers: the choices of the default-shell setting, the shells the switch-shell
// actions, the footer's buttons and the tray menu start, always in this order.
namespace shells {

struct Shell {
    QString name; // as the user sees it: "zsh"
    QString path; // what is started: "/bin/zsh"
    bool operator==(const Shell&) const = default;
};

// zsh, bash and sh, whether installed or not.
const QList<Shell>& offered();

} // namespace shells
