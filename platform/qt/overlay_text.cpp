/*
 * Turns a line of UTF-8 into placed glyphs and, on request, into a shaded image of them. Set
 * decodes and places the text, finds a cached cell for each glyph and compares the result with the
 * previous text to learn which columns changed. Those columns gather until Image redraws them, so
 * several calls to Set may pass between two drawings. Text with a character the font cannot supply
 * as a single glyph goes through Qt's layout instead and is drawn at once, with no glyph list.
 */
#include "platform/qt/overlay_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>

namespace qtbackend {
namespace {

// Black, so premultiplied only its alpha of 170 remains.
const QColor kShade(0, 0, 0, 170);

// The next character of UTF-8 `s` from `at`, which it moves on; U+FFFD for a broken sequence.
char32_t NextChar(std::string_view s, std::size_t& at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // The caller must ensure at is inside s. The lead byte is consumed whatever follows, so a loop
    // over broken text still ends.
    unsigned char lead = byte(at++);
    if (lead < 0x80) return lead;
    int more = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
    if (more < 0 || at + more > s.size()) return 0xfffd;
    // Keeps the lead's payload bits. For E2 82 AC more is 2 and the mask 0x0f, giving 2, then
    // 0x82, then U+20AC.
    char32_t c = lead & (0x3f >> more);
    for (int i = 0; i < more; ++i) {
        // The offending byte is not consumed: it is read next as the start of a character.
        if ((byte(at) & 0xc0) != 0x80) return 0xfffd;
        c = c << 6 | (byte(at++) & 0x3f);
    }
    return c;
}

// Positions as Qt's layout keeps them, in 64ths of a pixel, so that the sums come out the same.
qreal Fixed(qreal x) { return std::round(x * 64) / 64; }

}  // namespace

// painter_ is declared after scratch_ and so is destroyed first, before the image it paints on.
OverlayText::~OverlayText() = default;

OverlayText::OverlayText(const QFont& font) : font_(font), raw_(QRawFont::fromFont(font)) {
    QFontMetrics metrics(font_);
    // Measured on one digit, so that each text made of placed glyphs gets a box of the same
    // height.
    height_ = metrics.size(Qt::TextSingleLine, QStringLiteral("0")).height() + 2 * kOverlayTextPad;
    ascent_ = raw_.isValid() ? Fixed(raw_.ascent()) : 0;
}

// Looks a character up in the font once and remembers failures as well. The result may point into
// others_, which the next new character can move, so it must be used before another call.
const OverlayText::Glyph* OverlayText::Find(char32_t c) {
    Glyph* g = nullptr;
    if (c < ascii_.size()) {
        g = &ascii_[c];
    } else {
        auto it = std::find_if(others_.begin(), others_.end(), [c](const auto& o) { return o.first == c; });
        if (it == others_.end()) {
            others_.push_back({c, Glyph{}});
            it = others_.end() - 1;
        }
        g = &it->second;
    }
    if (!g->known) {
        g->known = true;
        QString s = QString::fromUcs4(&c, 1);
        QList<quint32> indexes = raw_.glyphIndexesForString(s);
        // Glyph 0 stands for a character the font lacks, and more than one glyph for a character
        // cannot be placed here.
        if (indexes.size() == 1 && indexes[0] != 0) {
            QList<QPointF> advances = raw_.advancesForGlyphIndexes(indexes);
            g->index = indexes[0];
            g->advance = Fixed(advances.value(0).x());
            g->drawn = true;
        }
    }
    return g->drawn ? g : nullptr;
}

// Sets each glyph after the sum of the advances before it, with no kerning. On false the lists are
// left half filled, and Set must not use them.
bool OverlayText::Place(std::string_view text) {
    indexes_.clear();
    positions_.clear();
    qreal x = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Glyph* g = Find(NextChar(text, at));
        if (g == nullptr) return false;
        indexes_.push_back(g->index);
        positions_.push_back(QPointF(x, 0));
        x += g->advance;
    }
    width_ = x;
    return raw_.isValid();
}

void OverlayText::NewImage(QSize size) {
    size_ = size;
    image_ = QImage();
    // An empty before_ makes the next Set treat the whole box as changed. The cells stay cached,
    // since they do not depend on the box.
    before_.clear();
    placed_.clear();
    at_.clear();
    undrawn_.clear();
}

const OverlayText::Cell& OverlayText::CellFor(quint32 index, qreal x, qreal y) {
    // The mask turns a fraction that rounds up to 64 into 0, keeping it within its 6 bits of the
    // key.
    int x64 = static_cast<int>(std::lround((x - std::floor(x)) * 64)) & 63;
    int y64 = static_cast<int>(std::lround((y - std::floor(y)) * 64)) & 63;
    // Glyph 36 at x 10.25 on a whole row gives x64 = 16 and y64 = 0, so the key is 36 * 4096 + 16
    // * 64 = 148480. Set passes the same baseline each time, so a glyph gets at most 64 cells.
    quint64 key = static_cast<quint64>(index) << 12 | static_cast<quint64>(x64) << 6 | static_cast<quint64>(y64);
    if (auto it = cellOf_.find(key); it != cellOf_.end()) return *it->second;
    // Room for the ink and its soft edge; the glyph is drawn a whole number of pixels in.
    QRectF ink = raw_.boundingRect(index);
    // Ink from 0.5 to 7.2 gives left = -2 and a width of 8 + 3 + 2 = 13. The extra column on the
    // right takes the shift by a fraction of a pixel.
    int left = static_cast<int>(std::floor(ink.left())) - 2, top = static_cast<int>(std::floor(ink.top())) - 2;
    QSize size(static_cast<int>(std::ceil(ink.right())) + 3 - left, static_cast<int>(std::ceil(ink.bottom())) + 3 - top);
    // One painter kept open on a scratch image: a glyph at a new fraction of a pixel is drawn
    // while the text plays, and beginning a painter costs more than the glyph.
    if (scratch_.width() < size.width() || scratch_.height() < size.height()) {
        // The painter must let go of the old image before it is replaced.
        if (painter_) painter_->end();
        scratch_ = QImage(size.expandedTo(scratch_.size()).expandedTo(QSize(32, 32)), QImage::Format_ARGB32_Premultiplied);
        painter_ = std::make_unique<QPainter>(&scratch_);
        painter_->setPen(Qt::white);
    }
    // Source mode makes the transparent fill erase the previous glyph; blended over, it would
    // change nothing.
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    painter_->fillRect(QRect(QPoint(), size), Qt::transparent);
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    QGlyphRun run;
    run.setRawFont(raw_);
    quint32 glyph = index;
    QPointF origin(0, 0);
    // The run refers to these two locals without copying them, so they must live until the glyph
    // is drawn.
    run.setRawData(&glyph, &origin, 1);
    painter_->drawGlyphRun(QPointF(-left + x64 / 64.0, -top + y64 / 64.0), run);
    Cell& cell = cells_.emplace_back(Cell{QPoint(left, top), size.width(), size.height(), {}, static_cast<int>(cells_.size())});
    cell.cover.resize(static_cast<std::size_t>(size.width()) * size.height());
    for (int row = 0; row < size.height(); ++row) {
        // In premultiplied white all channels equal the alpha, so the low byte is the cover.
        auto* line = reinterpret_cast<const quint32*>(scratch_.constScanLine(row));
        for (int col = 0; col < size.width(); ++col)
            cell.cover[static_cast<std::size_t>(row) * size.width() + col] = static_cast<quint8>(line[col] & 0xff);
    }
    cellOf_[key] = &cell;
    return cell;
}

void OverlayText::DrawCell(const Cell& cell, int x, int y, QRect clip) {
    // The clip is the only bound on the writes below, so it must lie within the image; Draw sees
    // to that.
    QRect area = QRect(QPoint(x, y) + cell.corner, QSize(cell.width, cell.height)) & clip;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        quint32* dst = pixels_ + static_cast<std::ptrdiff_t>(row) * stride_;
        const quint8* src = &cell.cover[static_cast<std::size_t>(row - y - cell.corner.y()) * cell.width];
        int from = x + cell.corner.x();
        for (int col = area.left(); col <= area.right(); ++col) {
            quint32 a = src[col - from];
            if (a == 255) {
                dst[col] = 0xffffffffu;
            } else if (a != 0) {
                // white x a + d x (255 - a), over 255 and rounded as Qt rounds it, two channels at a time
                quint32 d = dst[col], b = 255 - a;
                // The weights add up to 255, so each sum fits in 16 bits. Cover 128 over the
                // shade's alpha 170 gives 32640 + 21590 = 54230, which comes out as 213.
                quint32 rb = 0xff00ffu * a + (d & 0xff00ff) * b, ag = 0xff00ffu * a + ((d >> 8) & 0xff00ff) * b;
                rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
                ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
                dst[col] = ag | rb;
            }
        }
    }
}

QRect OverlayText::Columns(std::size_t i) const {
    return QRect(at_[i] + placed_[i]->corner.x(), 0, placed_[i]->width, image_.height());
}

// Starts again from the bare shade, so drawing the same columns twice does no harm. Cells may
// overlap, so each one touching the columns is blended again, clipped so that pixels outside are
// not blended twice.
void OverlayText::Draw(QRect columns) {
    columns &= image_.rect();
    const quint32 shade = qPremultiply(kShade.rgba());
    for (int y = 0; y < image_.height(); ++y) {
        quint32* row = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_;
        std::fill(row + columns.left(), row + columns.left() + columns.width(), shade);
    }
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        if (Columns(i).intersects(columns)) DrawCell(*placed_[i], at_[i], baseline_, columns);
    }
}

void OverlayText::Set(std::string_view text) {
    changed_.clear();
    if (text.empty()) {
        NewImage(QSize());
        return;
    }
    if (!Place(text)) {
        RenderLaidOut(text);
        changed_.push_back(image_.rect());
        return;
    }
    // A text 57.25 wide gets a box of 58 + 8 = 66.
    QSize size(static_cast<int>(std::ceil(width_)) + 2 * kOverlayTextPad, height_);
    if (size_ != size) NewImage(size);
    qreal baseline = kOverlayTextPad + ascent_;
    baseline_ = static_cast<int>(std::floor(baseline));
    placed_.clear();
    at_.clear();
    // Checked first so that the lists of the previous text are not read past their end.
    bool sameSize = before_.size() == indexes_.size();
    for (std::size_t i = 0; i < indexes_.size(); ++i) {
        qreal x = kOverlayTextPad + positions_[i].x();
        // The same glyph at the same place as before keeps its cell: no lookup.
        bool same = sameSize && indexes_[i] == indexesBefore_[i] && positions_[i] == positionsBefore_[i];
        placed_.push_back(same ? before_[i] : &CellFor(indexes_[i], x, baseline));
        at_.push_back(same ? atBefore_[i] : static_cast<int>(std::floor(x)));
    }
    QRect whole(QPoint(), size);
    if (before_.size() != placed_.size()) {
        changed_.push_back(whole);
    } else {
        // Only where a glyph differs from the one before it: what it covered and what it covers.
        for (std::size_t i = 0; i < placed_.size(); ++i) {
            // Comparing pointers is enough: CellFor keeps one cell for each glyph and fraction.
            if (placed_[i] == before_[i] && at_[i] == atBefore_[i]) continue;
            QRect old(atBefore_[i] + before_[i]->corner.x(), 0, before_[i]->width, size.height());
            for (QRect r : {old, Columns(i)}) {
                r &= whole;
                // Touching or overlapping columns are joined: 10 to 17 and 18 to 25 become 10 to
                // 25.
                if (!changed_.empty() && r.left() <= changed_.back().right() + 1)
                    changed_.back() |= r;
                else if (!r.isEmpty())
                    changed_.push_back(r);
            }
        }
    }
    // Asked for the image rarely (where the server does not draw the glyphs), the columns to draw
    // again are soon the whole box.
    undrawn_.insert(undrawn_.end(), changed_.begin(), changed_.end());
    if (undrawn_.size() > 16) undrawn_.assign(1, whole);
    // Saved only now, because the loops above compare against the previous text.
    before_ = placed_;
    atBefore_ = at_;
    indexesBefore_ = indexes_;
    positionsBefore_ = positions_;
}

const QImage& OverlayText::Image() {
    if (undrawn_.empty()) return image_;
    // The new image's pixels are not initialised; a new size has also put the whole box in
    // undrawn_, so all are written below.
    if (image_.size() != size_) image_ = QImage(size_, QImage::Format_ARGB32_Premultiplied);
    // Fetched anew each time, since bits() moves the pixels to a new buffer if someone still holds
    // a copy of the image.
    pixels_ = reinterpret_cast<quint32*>(image_.bits());
    stride_ = static_cast<int>(image_.bytesPerLine() / 4);
    for (const QRect& columns : undrawn_) Draw(columns);
    undrawn_.clear();
    return image_;
}

void OverlayText::RenderLaidOut(std::string_view text) {
    // Empties placed_ and undrawn_, so Glyphs() reports none and Image() returns the picture drawn
    // here untouched.
    NewImage(QSize());
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QFontMetrics metrics(font_);
    QSize size = metrics.size(Qt::TextSingleLine, s) + QSize(2 * kOverlayTextPad, 2 * kOverlayTextPad);
    size_ = size;
    image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image_.fill(kShade);
    QPainter p(&image_);
    p.setFont(font_);
    p.setPen(Qt::white);
    p.drawText(image_.rect().adjusted(kOverlayTextPad, kOverlayTextPad, -kOverlayTextPad, -kOverlayTextPad),
               Qt::AlignLeft | Qt::AlignVCenter, s);
}

}  // namespace qtbackend
