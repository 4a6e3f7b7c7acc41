#pragma once

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QVector>
#include <array>
#include <memory>
#include <string>
#include <string_view>

class QPainter;
namespace fontcoverage {
class FallbackFonts;
}
struct TerminalFonts;

// The four faces of a pane as raw fonts, with each character's glyph looked up once. Drawing then
// places glyphs on the cell grid itself instead of letting text layout move them.
class GlyphCache {
public:
    static constexpr int kFaces = 4;          // regular, bold, italic, bold italic
    static constexpr int kEmojiFace = kFaces; // the colour emoji font, for wide cells

    void setFonts(const TerminalFonts& fonts);

    // Where a glyph goes in a cell one or two columns wide so that its ink stays inside the cell's
    // columns: moved by dx from the cell's left edge, and narrowed by scaleX about that edge when it
    // is wider than the cell (an italic leaning past its cell, a ligature-like letter such as Æ).
    // One that reaches further above or below its cell than the room of marks (markRoom) is cut
    // there (clip).
    struct Placement {
        qreal dx = 0;
        qreal scaleX = 1;
        bool clip = false;
        bool plain() const { return scaleX == 1 && !clip; }
    };
    // The glyph of a character in a face (index 0 when the face has none: the character is then
    // drawn as a cluster of one, from a font that has it) and its placement in a one-column and a
    // two-column cell. The face's raw font, and for the emoji face its offset, are there once a
    // character of it has been looked up.
    struct Glyph {
        quint32 index = 0;
        Placement narrow;
        Placement wide;
    };
    Glyph glyph(int face, char32_t ch);
    const QRawFont& rawFont(int face) const { return faces_[std::size_t(face)].raw; }
    const QFont& font(int face) const { return faces_[std::size_t(face)].font; }
    // The face is an italic the family does not have: its upright glyphs are drawn slanted.
    bool isOblique(int face) const { return faces_[std::size_t(face)].oblique; }
    // Where a colour emoji goes in a cell two columns wide, from the cell's left edge on the
    // text's baseline.
    QPointF emojiOffset() const { return emojiOffset_; }
    qreal cellWidth() const { return cellWidth_; }
    qreal cellHeight() const { return cellHeight_; }
    // From a cell's top to the baseline of its text.
    qreal ascent() const { return ascent_; }
    // How far beyond a cell's top and bottom the marks of a letter may reach: half a row, over the
    // part of the next row where descenders go. A cell has no room for two marks over a capital,
    // and fonts draw some accented capitals a little above their own ascent.
    qreal markRoom() const { return cellHeight_ / 2; }

    // A letter with its combining marks, shaped as one run in one font so that the font places the
    // marks on the letter: the face's font when it has every scalar, else the first font fontconfig
    // falls back to that has them all. Positions are from offsetX on the baseline; a letter wider
    // than `width` (the cell's one or two columns) is drawn squeezed by `scaleX`, a narrower one in
    // the middle. Marks stack beyond the letter in their order, up to markRoom() beyond the cell.
    // When the face itself draws the cluster inside its cell, its glyphs in that face are there as
    // well (faceGlyphs, at facePositions from the baseline), to be drawn with the face's other glyphs.
    // A character no installed font has makes the cluster a placeholder: one box in its cell, and no
    // runs.
    struct ShapedCluster {
        QList<QGlyphRun> runs;
        bool placeholder = false;
        qreal offsetX = 0;
        qreal scaleX = 1;
        // How far its ink reaches beyond the cell's top and bottom.
        qreal reachAbove = 0;
        qreal reachBelow = 0;
        QVector<quint32> faceGlyphs;
        QVector<QPointF> facePositions;
    };
    const ShapedCluster& cluster(int face, std::u32string_view scalars, qreal width);

private:
    struct Face {
        QFont font;
        // The face's font alone, without Qt's fallback to other fonts: what its clusters are shaped
        // in, and what `raw` is made from, so that a cluster shaped in the face is known to be in the
        // face by the identity of its font engine.
        QFont ownFont;
        QRawFont raw;
        QHash<char32_t, Glyph> glyphs;
        bool oblique = false;
        bool opened = false;
        // Asked for the font of a cluster the face cannot draw whole, made on the first.
        std::shared_ptr<const fontcoverage::FallbackFonts> fallbacks;
    };
    void open(int face);
    // Where a glyph of a face goes in a cell `width` wide, from the extent of its ink.
    Placement placement(int face, quint32 index, qreal width) const;
    std::array<Face, kFaces + 1> faces_;
    // A cluster drawn in a face across a width (one or two columns).
    struct ClusterKey {
        int face = 0;
        qreal width = 0;
        std::u32string scalars;
        friend bool operator==(const ClusterKey&, const ClusterKey&) = default;
        friend size_t qHash(const ClusterKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.face, key.width,
                              qHashBits(key.scalars.data(), key.scalars.size() * sizeof(char32_t), seed));
        }
    };
    static constexpr qsizetype kMaxClusters = 16384;
    QHash<ClusterKey, ShapedCluster> clusters_;
    QPointF emojiOffset_;
    qreal cellWidth_ = 0;
    qreal cellHeight_ = 0;
    qreal ascent_ = 0;
};

// Glyphs of one face and colour gathered along a row, drawn in one call.
class GlyphRunBatch {
public:
    explicit GlyphRunBatch(GlyphCache& cache) : cache_(cache) {}

    // Adds a character at a baseline position, in its cell from there. A character the face lacks
    // is drawn at once from a font that has it, or as a placeholder box when no font has it. A
    // character in a cell two columns wide that the colour emoji font has is drawn from it.
    void add(QPainter& painter, int face, const QColor& color, char32_t ch, QPointF baseline,
             bool wide = false);
    // Adds a character with its combining marks, shaped together so that the marks sit on it. A
    // character asked for in emoji presentation (followed by U+FE0F) that the colour emoji font has
    // is drawn from that font, in colour: across a cell two columns wide, or at half size inside
    // a one-column cell, so that it never covers its neighbours.
    void addCluster(QPainter& painter, int face, const QColor& color, std::u32string_view scalars,
                    const QRectF& cell, qreal baseline);
    void flush(QPainter& painter);

private:
    // One glyph of a face at a position, for the text on the baseline at baselineY.
    void append(QPainter& painter, int face, const QColor& color, quint32 index, QPointF position,
                qreal baselineY);
    // One glyph of a face drawn alone, moved and narrowed into its cell and cut at the cell's sides
    // and the marks' room above and below it.
    void drawPlaced(QPainter& painter, int face, const QColor& color, quint32 index, QPointF position,
                    const QRectF& cell, const GlyphCache::Placement& placement);

    GlyphCache& cache_;
    int face_ = -1;
    QColor color_;
    qreal baselineY_ = 0;
    QVector<quint32> glyphs_;
    QVector<QPointF> positions_;
};
