/*
 * Keeps Qt's own translation of its base module installed for the interface's language. The
 * constructor follows the language once, then again at each change the notifier reports. follow
 * maps the language to a file through fileFor, and keeps translator_ and loaded_ in step: both are
 * set when a file is installed, and both are cleared otherwise. The destructor removes whatever
 * translator is still installed.
 */
#include "localisation/QtTranslations.h"

#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>

QtTranslations::QtTranslations(QObject* parent) : QObject(parent) {
    follow();
    // The notifier may announce one change twice: loading the same file again changes nothing.
    connect(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged, this,
            &QtTranslations::follow);
}

QtTranslations::~QtTranslations() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

QString QtTranslations::fileFor(const std::string& code) {
    const std::vector<std::string>& supported = Loc::supported();
    // English is Qt's own, so it needs no file. A code outside Loc's list is refused the same way.
    if (code == "en" || std::find(supported.begin(), supported.end(), code) == supported.end()) return {};
    // Qt names its Chinese by the script's region: the interface's is Simplified Chinese.
    const QString name = code == "zh" ? QStringLiteral("zh_CN") : QString::fromStdString(code);
    const QString file = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                             .filePath(QStringLiteral("qtbase_%1.qm").arg(name));
    // A file that is not installed gives an empty name, so that language keeps Qt's English.
    return QFileInfo(file).isFile() ? file : QString();
}

void QtTranslations::follow() {
    const QString file = fileFor(Loc::lang());
    // Nothing to do when this file is already in force, or when no file is wanted and none is
    // installed.
    if (file == loaded_ && (translator_ || file.isEmpty())) return;
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    // Cleared before loading, so a failed load leaves loaded_ empty, matching the absent
    // translator.
    loaded_.clear();
    if (file.isEmpty()) return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file)) {
        qWarning("Qt's own texts stay in English: %s could not be read", qPrintable(file));
        return;
    }
    // Installed first, then owned by translator_, which keeps it alive for as long as Qt holds it.
    QCoreApplication::installTranslator(translator.get());
    translator_ = std::move(translator);
    loaded_ = file;
}
