#pragma once

// What a view shows a person, collected from the view itself: every text its widgets paint (caught
// by drawing them onto a recording device), and the texts that show without being painted now
// (tool tips, placeholders, accessible names, menu entries, window titles). Language tests look in
// these texts for words of another language.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class QMenu;
class QWidget;

namespace testsupport {

struct ShownText {
    QString text;
    QString where; // the widget's class and object name, to say where a word was found
};

// Every text `root` and its shown descendants paint and carry. Widgets for which `skip` is true are
// left out with all their children (a terminal's screen shows what its programs print).
QList<ShownText> shownTexts(QWidget* root, const std::function<bool(QWidget*)>& skip = {});
// The entries of a menu and of its submenus.
QList<ShownText> menuTexts(QMenu* menu);

// The known words of a language that no other language's interface here uses: "Datei", "Save",
// "réglages", "設置" — words in Latin script are matched whole and in any letter case, words of the
// other scripts as parts of the text.
const QStringList& knownWords(const std::string& language);

// The words of another language found in `texts` for an interface in `language`, each as
// "<word> in \"<text>\" (<where>)", ready to print. Letters of a script the language does not
// write in (Cyrillic in German, kana in Chinese) count as foreign too. The languages' own names
// (the picker's "Deutsch", "日本語") are no text of the interface's language and pass.
QStringList foreignWords(const QList<ShownText>& texts, const std::string& language);

} // namespace testsupport
