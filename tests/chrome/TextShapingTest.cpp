// Chrome text is laid out without a shaper where that changes nothing but the memory and time the
// shaper costs, and with it wherever the script, a mark or an emoji sequence needs one.
#include "chrome/TextShaping.h"

#include "chrome/ChromeStyle.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

QList<quint32> glyphsOf(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) glyphs += run.glyphIndexes();
    return glyphs;
}

QFont unshaped(QFont font) {
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

} // namespace

TEST(TextShaping, OnlyScriptsMarksAndSequencesThatNeedAShaperAskForOne) {
    struct Case {
        const char16_t* text;
        bool needs;
    };
    const Case cases[] = {
        {u"GIT", false},         {u"Ctrl+Shift+", false},
        {u"1 zsh", false},       {u"~/src/café-ÿ", false},
        {u"⌃` ⌥ ⇧ → …", false},  {u"Ελληνικά", false},
        {u"Кириллица", false},   {u"日本語 かな カナ", false},
        {u"한국어", false},      {u"", false},
        {u"سلام", true},                             // joining
        {u"שָׁלוֹם", true},                             // points placed on their letters
        {u"हिन्दी", true},                            // conjuncts and reordered vowels
        {u"ไทย", true},          {u"e\u0301", true}, // a combining accent
        {u"\U0001F44D", true},                       // outside the Basic Multilingual Plane
        {u"a\u200Db", true},                         // a joiner
        {u"\u270C\uFE0F", true},                     // a variation selector
        {u"\u1100\u1161", true},                     // conjoining jamo
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(chrome::needsShaping(text), c.needs) << text.toStdString();
    }
}

TEST(TextShaping, AMonospacedLabelDrawsTheSameGlyphsUnshapedAndOtherTextKeepsItsShaper) {
    const QFont mono = chrome::monoFont(10, QFont::Medium);
    for (const QString& label :
         {QStringLiteral("1 zsh"), QStringLiteral("Ctrl+Alt+"), QStringLiteral("~/src")}) {
        const QFont chosen = chrome::fontForText(mono, label);
        EXPECT_TRUE(chosen.styleStrategy() & QFont::PreferNoShaping) << label.toStdString();
        EXPECT_EQ(glyphsOf(chosen, label), glyphsOf(mono, label)) << label.toStdString();
        EXPECT_DOUBLE_EQ(QFontMetricsF(chosen).horizontalAdvance(label),
                         QFontMetricsF(mono).horizontalAdvance(label));
    }

    // Arabic laid out without a shaper would show its letters unjoined: the glyphs differ, and the
    // chrome keeps the shaper for it.
    const QString arabic = QStringLiteral("سلام");
    ASSERT_NE(glyphsOf(unshaped(mono), arabic), glyphsOf(mono, arabic)) << "the fixture shows the fault";
    EXPECT_EQ(glyphsOf(chrome::fontForText(mono, arabic), arabic), glyphsOf(mono, arabic));

    // A proportional face keeps its kerning.
    const QFont proportional = chrome::systemFont(12);
    EXPECT_FALSE(chrome::fontForText(proportional, QStringLiteral("AVATAR")).styleStrategy() &
                 QFont::PreferNoShaping);
}
