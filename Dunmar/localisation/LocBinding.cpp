#include "localisation/LocBinding.h"

#include "localisation/LanguageFonts.h"
#include "localisation/Loc.h"
#include "platform/Defaults.h"

#include <QLocale>
#include <QPointer>

void bindLocToDefaults(Defaults& defaults, const QString& key) {
    QPointer<Defaults> store(&defaults);
    Loc::setEnvironment({
        [store, key] { return store ? store->string(key).toStdString() : std::string(); },
        [store, key](const std::string& code) {
            if (store) store->setValue(key, QString::fromStdString(code));
        },
        [] {
            std::vector<std::string> out;
            for (const QString& l : QLocale::system().uiLanguages()) out.push_back(l.toStdString());
            return out;
        },
        // A system language no font here can show is not taken: its every label would be boxes.
        fontsShowLanguage,
    });
}
