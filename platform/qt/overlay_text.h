// The on-screen display's line of text in its shaded box. The line changes with every frame, so
// it is put together from glyphs looked up once per character instead of being laid out anew.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>

namespace qtbackend {

inline constexpr int kOverlayTextPad = 4;  // around the text, inside its box

class OverlayText {
public:
    explicit OverlayText(const QFont& font);
    OverlayText(const OverlayText&) = delete;
    OverlayText& operator=(const OverlayText&) = delete;
    ~OverlayText();
    // `text` (UTF-8) laid out in its box, which is drawn only when Image() is asked for: the
    // server may draw the glyphs instead.
    void Set(std::string_view text);
    QSize Size() const { return size_; }  // of the box; empty for an empty text
    // The box with the text; a null image for an empty text. The image is the same object from
    // call to call, redrawn in place where the text changed while the box keeps its size.
    const QImage& Image();
    const QImage& Render(std::string_view text) {
        Set(text);
        return Image();
    }
    // Columns of the box (x and width, left to right) holding all that the last Set changed:
    // all of a box of a new size.
    const std::vector<QRect>& Changed() const { return changed_; }

    // A glyph drawn alone by Qt, white on nothing, at a fraction of a pixel: each byte its cover.
    struct Cell {
        QPoint corner;  // of the cell, from the pixel the glyph's origin falls in
        int width = 0, height = 0;
        std::vector<quint8> cover;  // row by row
        int id = 0;  // 0, 1, 2... in the order the cells were made
    };
    // The glyphs of the text as placed in the box, each cell with its origin's pixel; none when
    // Qt laid the text out itself (a glyph the font lacks).
    std::size_t Glyphs() const { return placed_.size(); }
    const Cell& GlyphCell(std::size_t i) const { return *placed_[i]; }
    QPoint GlyphOrigin(std::size_t i) const { return QPoint(at_[i], baseline_); }

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        bool known = false;  // looked up
        bool drawn = false;  // the font has it
    };
    const Glyph* Find(char32_t c);
    bool Place(std::string_view text);  // glyphs_/positions_ for `text`; false: some glyph missing
    void RenderLaidOut(std::string_view text);  // Qt's own layout, for what Place cannot do
    void NewImage(QSize size);
    const Cell& CellFor(quint32 index, qreal x, qreal y);
    // White at each pixel's cover as Qt blends it, within columns `clip` (x and width).
    void DrawCell(const Cell& cell, int x, int y, QRect clip);
    QRect Columns(std::size_t i) const;  // the columns glyph i's cell spans
    void Draw(QRect columns);  // the shade and the glyphs in those columns

    QFont font_;
    QRawFont raw_;
    int height_ = 0;  // of the box
    qreal ascent_ = 0;
    int baseline_ = 0;  // the glyphs' origins' row in the box
    QSize size_;
    std::array<Glyph, 128> ascii_{};
    std::vector<std::pair<char32_t, Glyph>> others_;
    std::vector<quint32> indexes_;
    std::vector<QPointF> positions_;
    qreal width_ = 0;  // of the text as placed
    std::deque<Cell> cells_;  // kept in place: placed_ points into it
    std::unordered_map<quint64, const Cell*> cellOf_;  // by glyph and fraction
    quint32* pixels_ = nullptr;  // image_'s, while drawing
    int stride_ = 0;
    std::vector<const Cell*> placed_, before_;  // each glyph's cell, now and at the last Render
    std::vector<int> at_;  // each glyph's whole pixel
    std::vector<int> atBefore_;
    std::vector<quint32> indexesBefore_;  // the glyphs and positions at the last Set
    std::vector<QPointF> positionsBefore_;
    QImage image_;
    QImage scratch_;  // new cells are drawn here
    std::unique_ptr<QPainter> painter_;  // open on scratch_
    std::vector<QRect> changed_;
    std::vector<QRect> undrawn_;  // columns of image_ behind the text since the last Image()
};

}  // namespace qtbackend
