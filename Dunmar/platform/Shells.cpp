/*
 * Builds the fixed shell list once, on the first call, as a function-local static shared by every
 * caller.
 */
#include "platform/Shells.h"

namespace shells {

const QList<Shell>& offered() {
    static const QList<Shell> list{
        {QStringLiteral("zsh"), QStringLiteral("/bin/zsh")},
        {QStringLiteral("bash"), QStringLiteral("/bin/bash")},
        {QStringLiteral("sh"), QStringLiteral("/bin/sh")},
    };
    return list;
}

} // namespace shells
