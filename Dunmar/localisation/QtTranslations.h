#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

class QTranslator;

// Qt's own texts in the interface's language: the file dialogs' labels ("Look in:", "File name:"),
// their buttons and menus, and every other text Qt draws for us. Qt's translation of its base
// module for the chosen language is installed while this object lives, and replaced at every
// change of language. A language Qt has no translation for here keeps Qt's English.
class QtTranslations : public QObject {
public:
    explicit QtTranslations(QObject* parent = nullptr);
    ~QtTranslations() override;

    // The file of Qt's translation for one of the interface's languages; empty for English, a code
    // the interface does not have, and a language whose file is not installed.
    static QString fileFor(const std::string& code);
    // The file in force; empty when Qt speaks its English.
    QString loadedFile() const { return loaded_; }

private:
    void follow();

    std::unique_ptr<QTranslator> translator_;
    QString loaded_;
};
