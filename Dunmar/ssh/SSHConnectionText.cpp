#include "ssh/SSHConnectionText.h"

#include "localisation/Loc.h"

#include <arpa/inet.h>

namespace {

// A decimal number with an optional sign that fits 64 bits; nothing else.
std::optional<qint64> decimalInteger(const QString& text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    if (i == text.size()) return std::nullopt;
    for (qsizetype k = i; k < text.size(); ++k)
        if (text[k] < QLatin1Char('0') || text[k] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

SSHConnectionReading refused(SSHRefusal refusal) {
    return {std::nullopt, refusal, {}};
}

// The port after the host: none or empty is 22; anything but 1 to 65535 is refused.
std::optional<qint64> portOf(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return 22;
    const std::optional<qint64> port = decimalInteger(*text);
    if (!port || *port < 1 || *port > 65535) return std::nullopt;
    return port;
}

} // namespace

QString refusalText(SSHRefusal refusal) {
    switch (refusal) {
    case SSHRefusal::noHost:
        return QString::fromStdString(Loc::sshRefusedNoHost());
    case SSHRefusal::emptyUser:
        return QString::fromStdString(Loc::sshRefusedUser());
    case SSHRefusal::badPort:
        return QString::fromStdString(Loc::sshRefusedPort());
    case SSHRefusal::badBrackets:
        return QString::fromStdString(Loc::sshRefusedBrackets());
    case SSHRefusal::hostHoldsAt:
        return QString::fromStdString(Loc::sshRefusedHostAt());
    case SSHRefusal::controls:
        return QString::fromStdString(Loc::sshRefusedControls());
    case SSHRefusal::optionLike:
        return QString::fromStdString(Loc::sshRefusedOption());
    }
    return {};
}

bool isIPv6Literal(const QString& text) {
    const qsizetype percent = text.indexOf(QLatin1Char('%'));
    const QString address = percent < 0 ? text : text.left(percent);
    if (percent >= 0) {
        // An interface's name or number: letters, digits and a few marks, never empty.
        const QString zone = text.mid(percent + 1);
        if (zone.isEmpty() || zone.size() > 64) return false;
        for (const QChar c : zone)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_') &&
                c != QLatin1Char('-') && c != QLatin1Char('.'))
                return false;
    }
    if (address.size() > 45 || !address.contains(QLatin1Char(':'))) return false;
    in6_addr parsed{};
    return inet_pton(AF_INET6, address.toLatin1().constData(), &parsed) == 1;
}

QString trimBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

SSHConnectionReading readConnectionText(const QString& input) {
    const QString text = trimBlanks(input);
    if (text.isEmpty()) return refused(SSHRefusal::noHost);
    SSHConnectionTarget target;
    LocText note;
    // ssh takes the user up to the last "@": "a@corp@host" is the user "a@corp" on "host". Leading
    // "@" characters are no part of it.
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    QString rest = text;
    if (at < 0) {
        target.user = QStringLiteral("root");
    } else {
        qsizetype from = 0;
        while (from < at && text[from] == QLatin1Char('@')) ++from;
        target.user = text.mid(from, at - from);
        rest = text.mid(at + 1);
        if (rest.isEmpty()) return refused(SSHRefusal::noHost);
        if (target.user.isEmpty()) return refused(SSHRefusal::emptyUser);
    }

    std::optional<QString> portText;
    if (rest.startsWith(QLatin1Char('['))) {
        // "[address]" or "[address]:port"; the brackets are only the form's, ssh gets the address.
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) return refused(SSHRefusal::badBrackets);
        target.host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':'))) return refused(SSHRefusal::badBrackets);
        if (!after.isEmpty()) portText = after.mid(1);
        if (!isIPv6Literal(target.host)) return refused(SSHRefusal::badBrackets);
    } else if (rest.count(QLatin1Char(':')) > 1 && isIPv6Literal(rest)) {
        // An IPv6 address without brackets is the address, whole: its last group is no port. When
        // the last group could have been meant as one, the reading says how it was taken.
        target.host = rest;
        const qsizetype last = rest.lastIndexOf(QLatin1Char(':'));
        const QString shorter = rest.left(last);
        if (portOf(rest.mid(last + 1)) && !rest.mid(last + 1).isEmpty() && isIPv6Literal(shorter)) {
            const std::string address = rest.toStdString();
            const std::string meant =
                (target.user + QStringLiteral("@[") + shorter + QStringLiteral("]") + rest.mid(last))
                    .toStdString();
            note = LocText([address, meant] { return Loc::sshReadAsAddress(address, meant); });
        }
    } else {
        // The host up to the first ":"; leading colons are skipped, as before.
        qsizetype start = 0;
        while (start < rest.size() && rest[start] == QLatin1Char(':')) ++start;
        const qsizetype colon = rest.indexOf(QLatin1Char(':'), start);
        target.host = colon < 0 ? rest.mid(start) : rest.mid(start, colon - start);
        if (colon >= 0) portText = rest.mid(colon + 1);
    }
    if (target.host.isEmpty()) return refused(SSHRefusal::noHost);
    const std::optional<qint64> port = portOf(portText);
    if (!port) return refused(SSHRefusal::badPort);
    target.port = *port;
    return {target, SSHRefusal::noHost, note};
}

std::optional<SSHConnectionTarget> parseConnectionText(const QString& text) {
    return readConnectionText(text).target;
}
