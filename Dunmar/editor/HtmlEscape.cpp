/*
 * Makes raw text safe to put into HTML by replacing three characters with entities.
 */
#include "editor/HtmlEscape.h"

namespace htmlescape {

QString text(const QString& raw) {
    QString out = raw;
    // Ampersand goes first; otherwise the entities added below would be escaped again.
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    return out;
}

} // namespace htmlescape
