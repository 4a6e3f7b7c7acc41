/*
 * Decides, once per language code, whether the installed fonts can draw the characters a language
 * uses beyond English. `ownCharacters` gathers those characters from the table's texts and the
 * language's own name, and `fontsShowLanguage` caches what `covers` says about them under a mutex.
 */
#include "localisation/LanguageFonts.h"

#include "localisation/Loc.h"
#include "platform/FontCoverage.h"

#include <QSet>
#include <QString>
#include <map>
#include <mutex>

namespace {

// The characters of a language that English does not use: its own script and marks.
QString ownCharacters(const std::string& code) {
    QSet<char32_t> english;
    // The English set comes from the whole English table, so the line breaks that `texts` adds
    // count as English too.
    for (const char32_t c : QString::fromStdString(Loc::texts("en")).toUcs4()) english.insert(c);
    const auto name = Loc::names().find(code);
    // The language's own name, such as the picker's label, is added so its characters are checked
    // with the rest.
    const QString all = QString::fromStdString(Loc::texts(code) +
                                               (name != Loc::names().end() ? name->second : std::string()));
    QSet<char32_t> seen;
    QString own;
    for (const char32_t c : all.toUcs4()) {
        // `seen` keeps each character once, so `covers` is given each distinct character a single
        // time.
        if (english.contains(c) || seen.contains(c)) continue;
        seen.insert(c);
        own += QString::fromUcs4(&c, 1);
    }
    return own;
}

} // namespace

bool fontsShowLanguage(const std::string& code) {
    if (code == "en") return true;
    static std::mutex mutex;
    static std::map<std::string, bool> known;
    std::lock_guard lock(mutex);
    const auto found = known.find(code);
    if (found != known.end()) return found->second;
    // A false answer is kept as well, so a missing font is not asked about again.
    return known[code] = fontcoverage::covers(ownCharacters(code));
}
