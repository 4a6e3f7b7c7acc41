#pragma once

#include "localisation/LocText.h"

#include <QString>
#include <optional>

// What the form's connection field says: "host", "user@host" or "user@host:port"; an IPv6 address
// as it stands ("root@::1", "fe80::1%eth0") or in brackets, which a port then follows
// ("root@[::1]:2222").
struct SSHConnectionTarget {
    QString user;
    QString host;
    qint64 port = 22;

    bool operator==(const SSHConnectionTarget&) const = default;
};

// Why a connection text or a profile cannot be used, for the user to read.
enum class SSHRefusal {
    noHost,      // nothing, or no host after "@"
    emptyUser,   // "@host", or a stored profile without a user
    badPort,     // not a number from 1 to 65535
    badBrackets, // "[" without its "]", an empty or non-IPv6 address in them, or text after "]"
                 // that is not ":port"
    hostHoldsAt, // ssh would read the user up to the host's "@" (stored profiles only)
    controls,    // a field holds a control character
    optionLike,  // the user or host starts with "-", which ssh would take for an option
};

// The refusal's text in the interface language.
QString refusalText(SSHRefusal refusal);

struct SSHConnectionReading {
    std::optional<SSHConnectionTarget> target;
    SSHRefusal refusal = SSHRefusal::noHost; // when there is no target
    // How the text was read when it could mean something else too: an IPv6 address whose last
    // group could be a port ("root@::1:2222" is the address ::1:2222 on port 22). Empty otherwise.
    LocText note;
};

// Reads a connection text as ssh reads its destination: the user is everything before the last
// "@" ("root" without one), and an address with more than one ":" is an IPv6 address, whole. A
// missing or empty port is 22; a port that is no number from 1 to 65535 is refused.
SSHConnectionReading readConnectionText(const QString& text);
std::optional<SSHConnectionTarget> parseConnectionText(const QString& text);

// Whether the text is an IPv6 address, with an optional zone ("fe80::1%eth0").
bool isIPv6Literal(const QString& text);

// The text without blanks and tabs at either end (line breaks stay).
QString trimBlanks(const QString& text);
