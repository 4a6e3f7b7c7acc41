#include "ssh/SSHProfile.h"

#include "platform/ShellWord.h"

#include <QDir>
#include <QJsonValue>
#include <QUuid>
#include <cmath>

bool hasControlCharacters(QStringView text) {
    // Every C0 and C1 control is one UTF-16 unit, so no surrogate pair needs decoding.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) return true;
    }
    return false;
}

SSHProfile SSHProfile::make(const QString& label, const QString& user, const QString& host, qint64 port,
                            const QString& keyFile) {
    SSHProfile p;
    p.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    p.label = label;
    p.user = user;
    p.host = host;
    p.port = port;
    p.keyFile = keyFile;
    return p;
}

QString SSHProfile::address() const {
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')) && host.size() > 2) {
        const QString inside = host.mid(1, host.size() - 2);
        if (isIPv6Literal(inside)) return inside;
    }
    return host;
}

QString SSHProfile::connectionText() const {
    // An IPv6 address goes in brackets when a port follows it, so that the text reads back the same.
    const QString name = address();
    const bool bracketed = port != 22 && name.count(QLatin1Char(':')) > 1;
    QString text = user + QLatin1Char('@') + (bracketed ? QLatin1Char('[') + name + QLatin1Char(']') : name);
    if (port != 22) text += QLatin1Char(':') + QString::number(port);
    return text;
}

std::optional<SSHRefusal> SSHProfile::problem() const {
    for (const QString* field : {&label, &user, &host, &keyFile})
        if (hasControlCharacters(*field)) return SSHRefusal::controls;
    if (user.startsWith(QLatin1Char('-')) || host.startsWith(QLatin1Char('-'))) return SSHRefusal::optionLike;
    if (user.isEmpty()) return SSHRefusal::emptyUser;
    if (host.isEmpty()) return SSHRefusal::noHost;
    if (host.contains(QLatin1Char('@'))) return SSHRefusal::hostHoldsAt;
    if (address().contains(QLatin1Char('[')) || address().contains(QLatin1Char(']')))
        return SSHRefusal::badBrackets;
    if (port < 1 || port > 65535) return SSHRefusal::badPort;
    return std::nullopt;
}

bool SSHProfile::isValid() const {
    return !problem();
}

std::optional<QString> SSHProfile::connectCommand(const QString& homeDirectory) const {
    if (!isValid()) return std::nullopt;
    QString command = QStringLiteral("ssh");
    if (port != 22) command += QStringLiteral(" -p ") + QString::number(port);
    if (!keyFile.isEmpty()) {
        QString home = homeDirectory;
        while (home.endsWith(QLatin1Char('/'))) home.chop(1);
        // Only a leading "~/" names the home folder, as in a shell: "k~1" is a file of that name.
        QString path = keyFile;
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
            path = home + path.mid(1);
            if (path.isEmpty()) path = QStringLiteral("/");
        }
        // The option's value is the next argument whatever it starts with; only the home folder
        // could still bring a control character in.
        command += QStringLiteral(" -i ") + shellword::quote(path);
    }
    // The two are quoted apart, so "@" stands outside any quotes.
    command +=
        QStringLiteral(" -- ") + shellword::quote(user) + QLatin1Char('@') + shellword::quote(address());
    if (hasControlCharacters(command)) return std::nullopt;
    return command;
}

std::optional<QString> SSHProfile::connectCommand() const {
    return connectCommand(QDir::homePath());
}

QJsonObject SSHProfile::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},     {QStringLiteral("label"), label},
                       {QStringLiteral("user"), user}, {QStringLiteral("host"), host},
                       {QStringLiteral("port"), port}, {QStringLiteral("keyFile"), keyFile}};
}

std::optional<qint64> SSHProfile::portFromJson(const QJsonValue& port) {
    // The port is a whole number; JSON keeps every number as a double, so one with a fraction or
    // beyond the exact integers is no port.
    if (!port.isDouble()) return std::nullopt;
    const double number = port.toDouble();
    constexpr double kExactLimit = 9007199254740992.0; // 2^53
    if (std::fabs(number) > kExactLimit || number != std::trunc(number)) return std::nullopt;
    return port.toInteger();
}

std::optional<SSHProfile> SSHProfile::fromJson(const QJsonObject& object) {
    SSHProfile p;
    for (auto [key, field] :
         {std::pair{"id", &p.id}, std::pair{"label", &p.label}, std::pair{"user", &p.user},
          std::pair{"host", &p.host}, std::pair{"keyFile", &p.keyFile}}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString()) return std::nullopt;
        *field = value.toString();
    }
    const std::optional<qint64> port = portFromJson(object.value(QLatin1String("port")));
    if (!port) return std::nullopt;
    p.port = *port;
    return p;
}
