#include "platform/FontCoverage.h"

#include <QChar>
#include <QList>
#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <iterator>

namespace fontcoverage {
namespace {

// The characters of every font fontconfig lists, the program's own included, gathered on the first
// question. A font installed while the program runs counts from its next start.
const FcCharSet* allCharacters() {
    static const FcCharSet* const all = [] {
        FcCharSet* set = FcCharSetCreate();
        if (!set || !FcInit()) return set;
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_CHARSET, nullptr);
        if (FcFontSet* fonts = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr) {
            for (int i = 0; i < fonts->nfont; ++i) {
                FcCharSet* characters = nullptr;
                if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &characters) == FcResultMatch)
                    FcCharSetMerge(set, characters, nullptr);
            }
            FcFontSetDestroy(fonts);
        }
        if (objects) FcObjectSetDestroy(objects);
        if (pattern) FcPatternDestroy(pattern);
        return set;
    }();
    return all;
}

// The characters Unicode names default ignorable that are not format characters: marks and letters
// that select, join or fill and show nothing of their own.
struct Range {
    char32_t first;
    char32_t last;
};
constexpr Range kIgnorableOutsideFormat[] = {
    {0x034F, 0x034F}, {0x115F, 0x1160}, {0x17B4, 0x17B5}, {0x180B, 0x180F},   {0x3164, 0x3164},
    {0xFE00, 0xFE0F}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0xE0000, 0xE0FFF},
};

} // namespace

bool needsGlyph(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
        return false;
    default:
        return std::none_of(std::begin(kIgnorableOutsideFormat), std::end(kIgnorableOutsideFormat),
                            [c](const Range& r) { return c >= r.first && c <= r.last; });
    }
}

bool covers(QStringView text) {
    const FcCharSet* all = allCharacters();
    for (const char32_t c : text.toUcs4())
        if (needsGlyph(c) && !(all && FcCharSetHasChar(all, FcChar32(c)))) return false;
    return true;
}

struct FallbackFonts::Sorted {
    FcFontSet* fonts = nullptr;
};

FallbackFonts::FallbackFonts(const QString& family, bool preferMonospace) : sorted_(new Sorted) {
    if (!FcInit()) return;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    if (preferMonospace) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    sorted_->fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
}

FallbackFonts::~FallbackFonts() {
    if (sorted_->fonts) FcFontSetDestroy(sorted_->fonts);
    delete sorted_;
}

QString FallbackFonts::familyWithAll(QStringView text) const {
    const QList<uint> characters = text.toUcs4();
    const FcFontSet* fonts = sorted_->fonts;
    if (characters.isEmpty() || !fonts) return {};
    for (int i = 0; i < fonts->nfont; ++i) {
        FcCharSet* has = nullptr;
        FcChar8* name = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
            FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch)
            continue;
        if (std::all_of(characters.begin(), characters.end(),
                        [&](uint c) { return !needsGlyph(c) || FcCharSetHasChar(has, FcChar32(c)); }))
            return QString::fromUtf8(reinterpret_cast<const char*>(name));
    }
    return {};
}

} // namespace fontcoverage
