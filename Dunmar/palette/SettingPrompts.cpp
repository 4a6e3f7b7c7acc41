/*
 * Builds the one-line questions of the palette's setting commands and turns typed answers back
 * into values. Each question reads title, "? (", the current value, ") [", then what may be
 * answered. Each parser takes the English word or letter and the current language's, and gives no
 * value for anything else. A slider answer is checked against its range here, and
 * sliderStoredValue then turns it into what is stored.
 */
#include "palette/SettingPrompts.h"

#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "settings/SettingsKeys.h"

namespace prompts {

QString toggleText(const QString& title, bool current) {
    const QString on = qs(Loc::promptOn()), off = qs(Loc::promptOff());
    return title + QStringLiteral("? (") + (current ? on : off) + QStringLiteral(") [") + on +
           QLatin1Char('/') + off + QLatin1Char(']');
}

QString sliderText(const QString& title, const QString& current, int min, int max) {
    return title + QStringLiteral("? (") + current + QStringLiteral(") [") + QString::number(min) +
           QLatin1Char('-') + QString::number(max) + QLatin1Char(']');
}

QString choiceText(const QString& title, const QString& current, const QStringList& options) {
    return title + QStringLiteral("? (") + current + QStringLiteral(") [") +
           options.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Both sides are lower-cased, so "ON", "On" and "on" all count; the English words are always
// accepted alongside the translated ones.
std::optional<bool> parseToggle(const QString& answer) {
    const QString a = answer.toLower();
    if (a == QLatin1String("on") || a == qs(Loc::promptOn()).toLower()) return true;
    if (a == QLatin1String("off") || a == qs(Loc::promptOff()).toLower()) return false;
    return std::nullopt;
}

QString resetText() {
    return qs(Loc::promptSure(Loc::promptYesLetter(), Loc::promptNoLetter()));
}

// Unlike parseToggle, the compare keeps letter case: "Y" is a yes only if it is the current
// language's letter.
bool isYesLetter(const QString& letter) {
    return letter == QLatin1String("y") || letter == qs(Loc::promptYesLetter());
}

bool isNoLetter(const QString& letter) {
    return letter == QLatin1String("n") || letter == qs(Loc::promptNoLetter());
}

// For example, "85%" becomes "85" and "12pt" becomes "12", each then checked against [min, max];
// "8 5" or "1e2" fails the digit check.
std::optional<int> parseSlider(const QString& answer, int min, int max) {
    QString a = answer;
    a.remove(QLatin1Char('%'));
    a.remove(QStringLiteral("pt"));
    // Only ASCII digits after an optional sign: toInt alone would also take spaces and other digits.
    int start = (a.startsWith(QLatin1Char('+')) || a.startsWith(QLatin1Char('-'))) ? 1 : 0;
    // An empty answer, or a lone sign, has no digits and is rejected.
    bool digits = a.size() > start;
    for (int i = start; i < a.size() && digits; ++i)
        digits = a[i] >= QLatin1Char('0') && a[i] <= QLatin1Char('9');
    int number = -1;
    if (digits) {
        bool ok = false;
        const int parsed = a.toInt(&ok, 10);
        // An answer too large for an int makes toInt fail, so number keeps -1, which the range
        // check then rejects.
        if (ok) number = parsed;
    }
    if (number < min || number > max) return std::nullopt;
    return number;
}

std::optional<int> parseChoice(const QString& answer, const QStringList& options) {
    const QString a = answer.toLower();
    for (int i = 0; i < options.size(); ++i)
        if (options[i].toLower() == a) return i;
    return std::nullopt;
}

// For example, 85 for an opacity key stores 0.85, while 14 for the font size stores 14.0.
double sliderStoredValue(const QString& key, int number) {
    return key == settings::kTerminalFontSize.name ? double(number) : number / 100.0;
}

} // namespace prompts
