#include "terminalview/GlyphCache.h"

#include "platform/FontCoverage.h"
#include "terminalview/TerminalFonts.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

const QString kEmojiFamily = QStringLiteral("Noto Color Emoji");

// How far a synthesised oblique leans: the tangent of about 11 degrees, as drawn italics do.
constexpr qreal kObliqueSlant = 0.2;

// Slants what the painter draws next about a baseline: the higher, the further right.
void slantAbout(QPainter& painter, qreal baselineY) {
    painter.translate(0, baselineY);
    painter.shear(-kObliqueSlant, 0);
    painter.translate(0, -baselineY);
}

// Where a box of ink ends up in a face slanted about the baseline: its top goes right, what hangs
// below the baseline left.
QRectF leaned(const QRectF& ink) {
    return QRectF(QPointF(ink.left() - kObliqueSlant * ink.bottom(), ink.top()),
                  QPointF(ink.right() - kObliqueSlant * ink.top(), ink.bottom()));
}

} // namespace

void GlyphCache::setFonts(const TerminalFonts& fonts) {
    cellWidth_ = fonts.cellW;
    cellHeight_ = fonts.cellH;
    ascent_ = fonts.ascent;
    const QFont* sources[kFaces] = {&fonts.font, &fonts.boldFont, &fonts.italicFont, &fonts.boldItalicFont};
    for (int i = 0; i < kFaces; ++i) {
        Face& face = faces_[std::size_t(i)];
        face.font = *sources[i];
        face.ownFont = face.font;
        face.ownFont.setStyleStrategy(QFont::StyleStrategy(face.font.styleStrategy() | QFont::NoFontMerging));
        face.raw = QRawFont();
        face.opened = false;
        face.glyphs.clear();
        face.oblique = i >= 2 && !face.font.italic();
        face.fallbacks.reset();
    }
    Face& emoji = faces_[kEmojiFace];
    emoji.raw = QRawFont();
    emoji.opened = false;
    emoji.glyphs.clear();
    clusters_.clear();
}

// A face's font file is opened when its first character is looked up: a pane that never shows
// bold, italic or emoji does not hold those fonts.
void GlyphCache::open(int index) {
    Face& face = faces_[std::size_t(index)];
    face.opened = true;
    if (index != kEmojiFace) {
        face.raw = QRawFont::fromFont(face.ownFont);
        return;
    }
    // Emoji are as tall as a cell and as wide as two, whichever is smaller, and sit in the middle.
    if (!QFontDatabase::families().contains(kEmojiFamily)) return;
    face.font = QFont(kEmojiFamily);
    face.raw = QRawFont::fromFont(face.font);
    if (!face.raw.isValid()) return;
    face.raw.setPixelSize(cellHeight_);
    const QVector<quint32> sample = face.raw.glyphIndexesForString(QStringLiteral("\U0001F600"));
    qreal advance = cellHeight_;
    if (!sample.isEmpty() && sample[0] != 0) {
        const QVector<QPointF> advances = face.raw.advancesForGlyphIndexes(sample);
        if (!advances.isEmpty() && advances[0].x() > 0) advance = advances[0].x();
    }
    const qreal scale = std::min<qreal>(1.0, 2 * cellWidth_ / advance);
    face.raw.setPixelSize(cellHeight_ * scale);
    advance *= scale;
    const qreal height = face.raw.ascent() + face.raw.descent();
    emojiOffset_ =
        QPointF((2 * cellWidth_ - advance) / 2, (cellHeight_ - height) / 2 + face.raw.ascent() - ascent_);
}

GlyphCache::Glyph GlyphCache::glyph(int face, char32_t ch) {
    Face& f = faces_[std::size_t(face)];
    if (!f.opened) open(face);
    const auto found = f.glyphs.constFind(ch);
    if (found != f.glyphs.cend()) return found.value();
    Glyph glyph;
    if (f.raw.isValid() && f.raw.supportsCharacter(uint(ch))) {
        const char32_t text[1] = {ch};
        const QString s = QString::fromUcs4(text, 1);
        quint32 indexes[2] = {0, 0};
        int count = 2;
        if (f.raw.glyphIndexesForChars(s.constData(), int(s.size()), indexes, &count) && count >= 1)
            glyph.index = indexes[0];
    }
    if (glyph.index != 0) {
        glyph.narrow = placement(face, glyph.index, cellWidth_);
        glyph.wide = placement(face, glyph.index, 2 * cellWidth_);
    }
    // A face grows at most by the characters a screen shows; start again if a program cycles
    // through the whole of Unicode.
    if (f.glyphs.size() > 65536) f.glyphs.clear();
    f.glyphs.insert(ch, glyph);
    return glyph;
}

GlyphCache::Placement GlyphCache::placement(int face, quint32 index, qreal width) const {
    const Face& f = faces_[std::size_t(face)];
    Placement placed;
    QRectF ink = f.raw.boundingRect(index);
    if (ink.isEmpty()) return placed;
    if (face == kEmojiFace) ink.translate(emojiOffset_);
    if (f.oblique) ink = leaned(ink);
    // A hundredth of a pixel is no ink.
    constexpr qreal slack = 0.01;
    if (ink.width() > width) {
        placed.scaleX = width / ink.width();
        placed.dx = -ink.left() * placed.scaleX;
    } else if (ink.left() < -slack) {
        placed.dx = -ink.left();
    } else if (ink.right() > width + slack) {
        placed.dx = width - ink.right();
    }
    // The baseline may be rounded to a whole pixel when the glyph is drawn: a pixel less room.
    const qreal room = markRoom() - 1;
    placed.clip = ink.top() < -ascent_ - room || ink.bottom() > cellHeight_ - ascent_ + room;
    return placed;
}

namespace {

bool supportsAll(const QRawFont& font, std::u32string_view scalars) {
    return font.isValid() && std::all_of(scalars.begin(), scalars.end(), [&](char32_t c) {
               return !fontcoverage::needsGlyph(c) || font.supportsCharacter(uint(c));
           });
}

// The face's font in another family that has every scalar: in the face's weight and slant when
// that style has them, else in the family's regular weight, else upright (a family's light face
// often covers fewer scripts than its regular one). Without font merging, so that it is that font.
std::optional<QFont> inFamily(const QFont& face, const QString& family, std::u32string_view scalars) {
    QFont font = face;
    font.setFamilies({family});
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
    if (supportsAll(QRawFont::fromFont(font), scalars)) return font;
    if (font.weight() != QFont::Normal) {
        font.setWeight(QFont::Normal);
        if (supportsAll(QRawFont::fromFont(font), scalars)) return font;
    }
    if (font.italic()) {
        font.setItalic(false);
        if (supportsAll(QRawFont::fromFont(font), scalars)) return font;
    }
    return std::nullopt;
}

// Qt's placeholder font, which draws boxes where no font has a character: no font file behind it
// (no header table), and the same glyph for every character, also for one that no font gives a
// glyph. It has no family name either, a question it cannot answer.
bool isPlaceholderFont(const QRawFont& font) {
    if (!font.fontTable("head").isEmpty()) return false;
    const char32_t nowhere = 0x10FFFD; // the last private-use character
    const QVector<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&nowhere, 1));
    return !glyphs.isEmpty() && glyphs.front() != 0;
}

// A shaped glyph that is no glyph: a font's "missing" glyph, or one of Qt's placeholder font.
bool drawsAMissingGlyph(const QList<QGlyphRun>& runs) {
    return std::any_of(runs.begin(), runs.end(), [](const QGlyphRun& run) {
        return run.glyphIndexes().contains(0u) || isPlaceholderFont(run.rawFont());
    });
}

// The scalars of a cluster that a font is to draw: those that need a glyph, and those that show
// nothing (a variation selector, a joiner) where the font has them, for the font to act on. Left in
// where the font lacks them, a text is laid out in another font, or in none.
QString shapedText(std::u32string_view scalars, const QRawFont& font) {
    QString text;
    for (const char32_t c : scalars)
        if (fontcoverage::needsGlyph(c) || font.supportsCharacter(uint(c))) text += QString::fromUcs4(&c, 1);
    return text;
}

// The box drawn for a character no font here has, as other terminals draw one: an outline inside
// its cell from about the height of a capital down to the baseline, so that each cell of such text
// shows one box of its own.
void drawPlaceholder(QPainter& painter, const QRectF& cell, qreal baselineY, qreal ascent,
                     const QColor& color) {
    const qreal cellWidth = cell.width() > 0 ? cell.width() : 1;
    const qreal side = std::max<qreal>(1, std::round(std::min(cellWidth, cell.height()) / 8));
    const qreal stroke = std::max<qreal>(1, std::round(cell.height() / 24));
    const qreal left = std::ceil(cell.left()) + side;
    const qreal right = std::floor(cell.right()) - side;
    const qreal top = std::max(std::ceil(cell.top()) + 1, std::round(baselineY - ascent * 0.75));
    const qreal bottom = std::min(std::floor(cell.bottom()) - 1, std::round(baselineY));
    if (right <= left || bottom <= top) return;
    const QRectF box(QPointF(left, top), QPointF(right, bottom));
    if (box.width() <= 2 * stroke || box.height() <= 2 * stroke) {
        painter.fillRect(box, color);
        return;
    }
    painter.fillRect(QRectF(left, top, box.width(), stroke), color);
    painter.fillRect(QRectF(left, bottom - stroke, box.width(), stroke), color);
    painter.fillRect(QRectF(left, top, stroke, box.height()), color);
    painter.fillRect(QRectF(right - stroke, top, stroke, box.height()), color);
}

// The glyph runs of a text laid out on one line, with positions on the baseline.
QList<QGlyphRun> shape(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return {};
    }
    line.setLineWidth(1e6);
    layout.endLayout();
    QList<QGlyphRun> runs = line.glyphRuns();
    for (QGlyphRun& run : runs) {
        QVector<QPointF> positions = run.positions();
        for (QPointF& p : positions) p.ry() -= line.ascent();
        run.setPositions(positions);
    }
    return runs;
}

} // namespace

const GlyphCache::ShapedCluster& GlyphCache::cluster(int face, std::u32string_view scalars, qreal width) {
    ClusterKey key{face, width, std::u32string(scalars)};
    const auto found = clusters_.constFind(key);
    if (found != clusters_.cend()) return found.value();

    // One font for the whole cluster, so that the font itself places and stacks the marks: the
    // face's own when it has every scalar, else the first that fontconfig falls back to which has
    // them all (a monospaced one first, as near the cell's shape as there is). Left to Qt, each
    // scalar the face lacks comes from a font of its own, laid out as a run of its own after the
    // letter: the marks land beside it, over the next cells.
    Face& f = faces_[std::size_t(face)];
    if (!f.opened) open(face);
    const QString text = QString::fromUcs4(scalars.data(), qsizetype(scalars.size()));
    // More than a large screen full of different clusters: a pane showing them all is never
    // reshaped from scratch on every frame. Start again if a program cycles through more.
    if (clusters_.size() >= kMaxClusters) clusters_.clear();
    // A character that no font here has cannot be shaped: laid out all the same, each such scalar
    // would become a box of its own, side by side over the cells that follow.
    ShapedCluster shaped;
    if (!fontcoverage::covers(text)) {
        shaped.placeholder = true;
        return clusters_.insert(std::move(key), std::move(shaped)).value();
    }
    QFont font = f.font;
    QRawFont chosen = f.raw;
    bool oneFont = supportsAll(f.raw, scalars);
    bool otherFamily = false;
    if (oneFont) {
        font = f.ownFont;
    } else {
        if (!f.fallbacks) f.fallbacks = std::make_shared<fontcoverage::FallbackFonts>(f.font.family(), true);
        const QString family = f.fallbacks->familyWithAll(text);
        if (!family.isEmpty()) {
            if (const std::optional<QFont> other = inFamily(f.font, family, scalars)) {
                font = *other;
                chosen = QRawFont::fromFont(font);
                oneFont = otherFamily = true;
            }
        }
    }

    shaped.runs = shape(font, shapedText(scalars, chosen));
    if (drawsAMissingGlyph(shaped.runs)) {
        shaped.runs.clear();
        shaped.placeholder = true;
        return clusters_.insert(std::move(key), std::move(shaped)).value();
    }
    // The letter is the first glyph (or a precomposed glyph of the letter and some marks). A mark
    // the font does not attach to it (monospaced fonts give some marks an advance of their own,
    // and a mark from another font always stands after the letter) is put over the letter's middle.
    // Whatever a font places beyond the cell's top or bottom is moved back inside, where the clip
    // would otherwise cut it off. Then marks above the letter stack upwards in their order, marks
    // below it downwards: a font puts a mark where it goes on the bare letter, so that a second mark
    // would hide the first (a mark after a letter that has one composed in, or two marks the font
    // does not stack). A stack may reach markRoom() beyond the cell. Marks through the letter stay
    // where the font puts them.
    const qreal cellTop = -ascent_;
    const qreal cellBottom = cellHeight_ - ascent_;
    const qreal room = markRoom();
    QRectF letter;
    qreal letterAdvance = 0;
    qreal stackTop = 0;    // the top of the ink over the letter so far
    qreal stackBottom = 0; // the bottom of the ink under it
    bool first = true;
    QRectF inked; // all the glyphs' boxes, where they end up
    for (QGlyphRun& run : shaped.runs) {
        const QRawFont raw = run.rawFont();
        const QVector<quint32> glyphs = run.glyphIndexes();
        QVector<QPointF> positions = run.positions();
        const QVector<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            QRectF box = raw.boundingRect(glyphs[i]).translated(positions[i]);
            if (first) {
                letterAdvance = i < advances.size() ? advances[i].x() : box.right();
                letter = box.isEmpty() ? QRectF(0, cellTop, letterAdvance, cellHeight_) : box;
                stackTop = letter.top();
                stackBottom = letter.bottom();
                inked = box;
                first = false;
                continue;
            }
            QPointF shift;
            const bool detached = box.center().x() > letterAdvance;
            if (detached) shift.rx() = letter.center().x() - box.center().x();
            box.translate(shift);
            if (box.top() < cellTop)
                shift.ry() += cellTop - box.top();
            else if (box.bottom() > cellBottom)
                shift.ry() += std::max(cellBottom - box.bottom(), cellTop - box.top());
            box = raw.boundingRect(glyphs[i]).translated(positions[i] + shift);
            const bool above =
                box.bottom() <= letter.center().y() || (detached && box.center().y() < letter.center().y());
            const bool below = !above && (box.top() >= letter.center().y() || detached);
            // Over ink already there by more than a sliver: beyond it. A font's own stacking, and a
            // mark that merely touches the letter, stay as they are; a mark from elsewhere only
            // touches nothing.
            if (above && !box.isEmpty()) {
                const qreal overlap = box.bottom() - stackTop;
                if (detached ? overlap > -1 : overlap > 0.5 && overlap >= box.height() / 2)
                    shift.ry() -= std::max<qreal>(0, std::min(1 + overlap, box.top() - (cellTop - room)));
            }
            positions[i] += shift;
            box = raw.boundingRect(glyphs[i]).translated(positions[i]);
            if (below && !box.isEmpty()) {
                const qreal overlap = stackBottom - box.top();
                if (detached ? overlap > -1 : overlap > 0.5 && overlap >= box.height() / 2) {
                    const qreal dy =
                        std::max<qreal>(0, std::min(1 + overlap, cellBottom + room - box.bottom()));
                    positions[i].ry() += dy;
                    box.translate(0, dy);
                }
                stackBottom = std::max(stackBottom, box.bottom());
            }
            if (above && !box.isEmpty()) stackTop = std::min(stackTop, box.top());
            inked |= box;
        }
        run.setPositions(positions);
    }
    // What reaches beyond the cell: stacked marks, and a letter a font draws taller than the
    // terminal's row (an accented capital), up to the marks' room and cut there.
    shaped.reachAbove = std::clamp<qreal>(cellTop - inked.top(), 0, room);
    shaped.reachBelow = std::clamp<qreal>(inked.bottom() - cellBottom, 0, room);
    // A letter in another family than the text around it is fitted to its cell: squeezed when it
    // is wider, in the middle when narrower. Otherwise it stands where it stands without marks.
    if (letterAdvance > width) {
        shaped.scaleX = width / letterAdvance;
    } else if (otherFamily && letterAdvance > 0) {
        shaped.offsetX = (width - letterAdvance) / 2;
    }
    // A face slanted here leans the cluster as it draws it (the top of an upright "0" goes into the
    // next cell): moved back inside where it fits, as a lone glyph of that face is.
    QRectF drawn = inked.translated(shaped.offsetX, 0);
    if (f.oblique) {
        drawn = leaned(drawn);
        if (shaped.scaleX == 1 && drawn.width() <= width) {
            const qreal dx =
                drawn.right() > width ? width - drawn.right() : std::max<qreal>(0, -drawn.left());
            shaped.offsetX += dx;
            drawn.translate(dx, 0);
        }
    }
    // A cluster the face draws whole, in one run whose ink stays inside its cell, needs no clip: its
    // glyphs join the row's batch of that face's glyphs, so a screen of accented text costs about
    // what one without marks does.
    // The run is known to be in the face by the identity of its font engine alone: a run's font is
    // never asked for its name.
    if (!otherFamily && oneFont && shaped.scaleX == 1 && shaped.runs.size() == 1 &&
        shaped.runs.front().rawFont() == f.raw && drawn.left() >= 0 && drawn.right() <= width &&
        drawn.top() >= cellTop && drawn.bottom() <= cellBottom) {
        shaped.faceGlyphs = shaped.runs.front().glyphIndexes();
        shaped.facePositions = shaped.runs.front().positions();
        for (QPointF& p : shaped.facePositions) p.rx() += shaped.offsetX;
    }
    return clusters_.insert(std::move(key), std::move(shaped)).value();
}

void GlyphRunBatch::add(QPainter& painter, int face, const QColor& color, char32_t ch, QPointF baseline,
                        bool wide) {
    const QRectF cell(baseline.x(), baseline.y() - cache_.ascent(), cache_.cellWidth() * (wide ? 2 : 1),
                      cache_.cellHeight());
    // Fonts fallen back to for emoji draw them in one colour; the colour font draws them as meant.
    QPointF origin = baseline;
    GlyphCache::Glyph glyph;
    if (wide) {
        glyph = cache_.glyph(GlyphCache::kEmojiFace, ch);
        if (glyph.index != 0) {
            face = GlyphCache::kEmojiFace;
            origin += cache_.emojiOffset();
        }
    }
    if (glyph.index == 0) glyph = cache_.glyph(face, ch);
    if (glyph.index == 0) {
        // A character that shows nothing (a format character, a filler) shows nothing here either.
        if (!fontcoverage::needsGlyph(ch)) return;
        // Not in the terminal font (CJK, other scripts, rare symbols): from a font that has it.
        const char32_t text[1] = {ch};
        addCluster(painter, face, color, std::u32string_view(text, 1), cell, baseline.y());
        return;
    }
    const GlyphCache::Placement& placement = wide ? glyph.wide : glyph.narrow;
    if (placement.plain())
        append(painter, face, color, glyph.index, origin + QPointF(placement.dx, 0), baseline.y());
    else
        drawPlaced(painter, face, color, glyph.index, origin, cell, placement);
}

void GlyphRunBatch::drawPlaced(QPainter& painter, int face, const QColor& color, quint32 index,
                               QPointF position, const QRectF& cell, const GlyphCache::Placement& placement) {
    flush(painter);
    const qreal room = cache_.markRoom();
    painter.save();
    painter.setClipRect(cell.adjusted(0, -room, 0, room), Qt::IntersectClip);
    painter.translate(cell.left() + placement.dx, 0);
    painter.scale(placement.scaleX, 1);
    if (cache_.isOblique(face)) slantAbout(painter, position.y());
    QGlyphRun run;
    run.setRawFont(cache_.rawFont(face));
    run.setGlyphIndexes({index});
    run.setPositions({QPointF(position.x() - cell.left(), position.y())});
    painter.setPen(color);
    painter.drawGlyphRun(QPointF(0, 0), run);
    painter.restore();
}

void GlyphRunBatch::append(QPainter& painter, int face, const QColor& color, quint32 index, QPointF position,
                           qreal baselineY) {
    if (face != face_ || color != color_ || (!glyphs_.isEmpty() && baselineY != baselineY_)) {
        flush(painter);
        face_ = face;
        color_ = color;
    }
    baselineY_ = baselineY;
    glyphs_.append(index);
    positions_.append(position);
}

void GlyphRunBatch::addCluster(QPainter& painter, int face, const QColor& color, std::u32string_view scalars,
                               const QRectF& cell, qreal baseY) {
    const QPointF baseline(cell.left(), baseY);
    const bool emojiPresentation =
        scalars.size() >= 2 && scalars.find(U'\uFE0F') != std::u32string_view::npos;
    if (emojiPresentation && cache_.glyph(GlyphCache::kEmojiFace, scalars.front()).index != 0) {
        const bool wide = cell.width() > cache_.cellWidth() * 1.5;
        if (wide) {
            add(painter, face, color, scalars.front(), baseline, true);
            return;
        }
        flush(painter);
        painter.save();
        const QPointF middle(cell.left(), cell.center().y());
        painter.translate(middle);
        painter.scale(0.5, 0.5);
        painter.translate(-middle);
        add(painter, face, color, scalars.front(), baseline, true);
        flush(painter);
        painter.restore();
        return;
    }
    // The glyph cache maps one character to one glyph; a cluster needs the shaper to place its
    // marks. It is drawn inside its cell: marks a font places further out are cut, never drawn
    // over a neighbour.
    const GlyphCache::ShapedCluster& shaped = cache_.cluster(face, scalars, cell.width());
    if (shaped.placeholder) {
        flush(painter);
        drawPlaceholder(painter, cell, baseY, cache_.ascent(), color);
        return;
    }
    if (!shaped.faceGlyphs.isEmpty()) {
        for (qsizetype i = 0; i < shaped.faceGlyphs.size(); ++i)
            append(painter, face, color, shaped.faceGlyphs[i], baseline + shaped.facePositions[i], baseY);
        return;
    }
    flush(painter);
    painter.save();
    painter.setClipRect(cell.adjusted(0, -shaped.reachAbove, 0, shaped.reachBelow), Qt::IntersectClip);
    if (cache_.isOblique(face)) slantAbout(painter, baseline.y());
    painter.translate(baseline.x() + shaped.offsetX, baseline.y());
    if (shaped.scaleX != 1) painter.scale(shaped.scaleX, 1);
    painter.setPen(color);
    for (const QGlyphRun& run : shaped.runs) painter.drawGlyphRun(QPointF(0, 0), run);
    painter.restore();
}

void GlyphRunBatch::flush(QPainter& painter) {
    if (glyphs_.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(cache_.rawFont(face_));
    run.setGlyphIndexes(glyphs_);
    run.setPositions(positions_);
    painter.setPen(color_);
    if (cache_.isOblique(face_)) {
        painter.save();
        slantAbout(painter, baselineY_);
        painter.drawGlyphRun(QPointF(0, 0), run);
        painter.restore();
    } else {
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    glyphs_.clear();
    positions_.clear();
}
