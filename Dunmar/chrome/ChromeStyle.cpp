/*
 * Picks the interface and monospaced families once per process, taking the first installed family
 * from a preference list or else the application's font or the system's fixed font. It then builds
 * fonts at a point size and weight, unhinted and antialiased, and passes each one through
 * `keptFont`.
 */
#include "chrome/ChromeStyle.h"

#include "chrome/KeptFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace chrome {
namespace {

QString firstInstalled(std::initializer_list<const char*> wanted, const QString& fallback) {
    const QStringList families = QFontDatabase::families();
    for (const char* name : wanted)
        if (families.contains(QLatin1String(name))) return QLatin1String(name);
    return fallback;
}

const QString& uiFamily() {
    // The static local fixes the choice on the first call. For example, without Inter but with
    // Cantarell, every later call gives Cantarell.
    static const QString family = firstInstalled({"Inter", "Inter Variable", "Cantarell", "DejaVu Sans"},
                                                 QGuiApplication::font().family());
    return family;
}

const QString& monoFamily() {
    static const QString family =
        firstInstalled({"JetBrains Mono", "Fira Code", "DejaVu Sans Mono"},
                       QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    return family;
}

QFont make(const QString& family, qreal points, QFont::Weight weight) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

QFont systemFont(qreal points, QFont::Weight weight) {
    return keptFont(make(uiFamily(), points, weight));
}

QFont monoFont(qreal points, QFont::Weight weight) {
    QFont font = make(monoFamily(), points, weight);
    // Marks the font as fixed-pitch when it is matched.
    font.setFixedPitch(true);
    return keptFont(font);
}

} // namespace chrome
