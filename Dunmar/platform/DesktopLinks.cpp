#include "platform/DesktopLinks.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace desktoplinks {

namespace {

// The header fields a mail link may fill: what a message says, never what it carries along.
bool isMessageField(const QString& name) {
    static const char* const kFields[] = {"to", "cc", "bcc", "subject", "body", "in-reply-to"};
    for (const char* field : kFields)
        if (name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

std::optional<QUrl> forDesktop(const QUrl& link) {
    if (!link.isValid()) return std::nullopt;
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return link;
    if (scheme != QLatin1String("mailto")) return std::nullopt;
    QUrl mail = link;
    mail.setFragment(QString());
    if (link.hasQuery()) {
        QUrlQuery kept;
        // The names as they read once decoded: "%61ttach" is "attach" to the mail program too.
        for (const auto& [name, value] : QUrlQuery(link).queryItems(QUrl::FullyDecoded))
            if (isMessageField(name)) kept.addQueryItem(name, value);
        // A null text takes the query away, "?" included.
        if (kept.isEmpty())
            mail.setQuery(QString());
        else
            mail.setQuery(kept);
    }
    return mail;
}

bool open(const QUrl& link) {
    const std::optional<QUrl> url = forDesktop(link);
    if (!url) return false;
    QDesktopServices::openUrl(*url);
    return true;
}

} // namespace desktoplinks
