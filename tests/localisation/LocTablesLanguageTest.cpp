// Each table speaks its own language: no text of it holds a word the language-of-the-interface tests
// know as another language's, nor letters of a script the language does not write in. The same
// word lists then find untranslated texts in the views.
#include "localisation/Loc.h"
#include "localisation/LocTable.h"
#include "support/ShownTexts.h"

#include <gtest/gtest.h>

using namespace dunmar::loc;

TEST(LocTablesLanguage, EveryTableHoldsOnlyItsOwnLanguage) {
    for (const LocTable* table : allTables()) {
        const std::string language(table->code);
        QList<testsupport::ShownText> texts;
        for (const LocEntry& e : table->entries())
            texts << testsupport::ShownText{QString::fromUtf8(e.text.data(), qsizetype(e.text.size())),
                                            QString::fromUtf8(e.key.data(), qsizetype(e.key.size()))};
        const QStringList foreign = testsupport::foreignWords(texts, language);
        EXPECT_TRUE(foreign.isEmpty())
            << language << ":\n  " << foreign.join(QStringLiteral("\n  ")).toStdString();
    }
}

TEST(LocTablesLanguage, TheKnownWordsOfEachLanguageAreItsOwn) {
    // A word on two lists would be foreign in both languages' interfaces.
    for (const std::string& a : Loc::supported()) {
        for (const std::string& b : Loc::supported()) {
            if (a >= b) continue;
            for (const QString& word : testsupport::knownWords(a))
                EXPECT_FALSE(testsupport::knownWords(b).contains(word, Qt::CaseInsensitive))
                    << word.toStdString();
        }
    }
    for (const std::string& code : Loc::supported())
        EXPECT_FALSE(testsupport::knownWords(code).isEmpty()) << code;
}
