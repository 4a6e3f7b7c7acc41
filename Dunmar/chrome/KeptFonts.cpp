#include "chrome/KeptFonts.h"

#include <QHash>
#include <QMutex>

namespace chrome {

QFont keptFont(const QFont& font) {
    // Never destroyed: a font released after the application object has gone would reach the
    // font cache that went with it. The views ask for a few dozen faces at most.
    static auto* const kept = new QHash<QString, QFont>;
    static QMutex mutex;
    // The key leaves the hinting out.
    const QString key = font.key() + QLatin1Char('/') + QString::number(font.hintingPreference());
    QMutexLocker lock(&mutex);
    const auto it = kept->constFind(key);
    if (it != kept->constEnd()) return *it;
    kept->insert(key, font);
    return font;
}

} // namespace chrome
