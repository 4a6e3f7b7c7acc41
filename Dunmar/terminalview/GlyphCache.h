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

    // The glyph of a character in a face, or 0 when the face has none (the character is then drawn
    // as text so that Qt can find another font for it). The face's raw font, and for the emoji face
    // its offset, are there once a character of it has been looked up.
    quint32 glyph(int face, char32_t ch);
    const QRawFont& rawFont(int face) const { return faces_[std::size_t(face)].raw; }
    const QFont& font(int face) const { return faces_[std::size_t(face)].font; }
    // The face is an italic the family does not have: its upright glyphs are drawn slanted.
    bool isOblique(int face) const { return faces_[std::size_t(face)].oblique; }
    // Where a colour emoji goes in a cell two columns wide, from the cell's left edge on the
    // text's baseline.
    QPointF emojiOffset() const { return emojiOffset_; }
    qreal cellWidth() const { return cellWidth_; }

    // A letter with its combining marks, shaped as one run in one font so that the font places the
    // marks on the letter: the face's font when it has every scalar, else the first font fontconfig
    // falls back to that has them all. Positions are from offsetX on the baseline; a letter wider
    // than `width` (the cell's one or two columns) is drawn squeezed by `scaleX`, a narrower one in
    // the middle. Marks stack beyond the letter in their order, up to half a row beyond the cell.
    // When the face itself draws the cluster inside its cell, its glyphs in that face are there as
    // well (faceGlyphs, at facePositions from the baseline), to be drawn with the face's other glyphs.
    struct ShapedCluster {
        QList<QGlyphRun> runs;
        qreal offsetX = 0;
        qreal scaleX = 1;
        // How far a stack of marks reaches beyond the cell's top and bottom.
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
        QHash<char32_t, quint32> glyphs;
        bool oblique = false;
        bool opened = false;
        // Asked for the font of a cluster the face cannot draw whole, made on the first.
        std::shared_ptr<const fontcoverage::FallbackFonts> fallbacks;
    };
    void open(int face);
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

    // Adds a character at a baseline position; characters the face lacks are drawn at once as text.
    // A character in a cell two columns wide that the colour emoji font has is drawn from it.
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

    GlyphCache& cache_;
    int face_ = -1;
    QColor color_;
    qreal baselineY_ = 0;
    QVector<quint32> glyphs_;
    QVector<QPointF> positions_;
};
