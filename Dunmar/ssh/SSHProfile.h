#pragma once

#include "ssh/SSHConnectionText.h"

#include <QJsonObject>
#include <QString>
#include <QStringView>
#include <optional>

// One saved SSH connection. A value: copied, never shared.
struct SSHProfile {
    QString id;
    QString label;
    QString user;
    QString host;
    qint64 port = 22;
    QString keyFile;

    // A profile with a new id (a random UUID, upper case with hyphens).
    static SSHProfile make(const QString& label, const QString& user, const QString& host, qint64 port = 22,
                           const QString& keyFile = {});

    // The host as ssh is to get it: a stored "[::1]" is the address ::1 (ssh would look for a
    // host named with the brackets); anything else as it stands.
    QString address() const;
    // "user@host", with ":port" only when the port is not 22 (an IPv6 address then in brackets).
    QString connectionText() const;
    // Why the profile may not be typed into a shell, or none: a field holds a control character (a
    // line editor would act on it as a key: Control-U, Control-C and a carriage return turn one
    // field into commands of its own); the user or the host starts with "-", which ssh would take
    // for an option; the user or host is empty, the host holds "@" (ssh would read another user
    // and host), the host is in brackets without an IPv6 address in them, or the port is not one
    // from 1 to 65535. Stored profiles come from a file anyone may have edited.
    std::optional<SSHRefusal> problem() const;
    bool isValid() const;
    // The command line that opens the profile, without a line end, or none for a profile that is
    // not valid. It is typed into a shell, which may be of any family, so every argument that could
    // mean something to one is quoted for all (shellword::quote), and "--" ends ssh's options before
    // the destination. A key file that starts with "~/" (or is "~") is in `homeDirectory`; a "~"
    // anywhere else is part of the name.
    std::optional<QString> connectCommand(const QString& homeDirectory) const;
    // The same with the current user's home folder.
    std::optional<QString> connectCommand() const;

    QJsonObject toJson() const;
    // Needs all six keys with their types; anything else is no profile.
    static std::optional<SSHProfile> fromJson(const QJsonObject& object);
    // The port member's value when it is a whole number.
    static std::optional<qint64> portFromJson(const QJsonValue& port);

    bool operator==(const SSHProfile&) const = default;
};

// Whether the text holds a C0 control, DEL or a C1 control: characters that a terminal or a
// shell's line editor acts on instead of taking them as text.
bool hasControlCharacters(QStringView text);
