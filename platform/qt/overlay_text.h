// The on-screen display's line of text in its shaded box. The line changes with every frame, so
// it is put together from glyphs looked up once per character instead of being laid out anew.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

namespace qtbackend {

inline constexpr int kOverlayTextPad = 4;  // around the text, inside its box

class OverlayText {
public:
    explicit OverlayText(const QFont& font);
    // `text` (UTF-8) in its box; a null image for an empty text. The image is the same object
    // from call to call, rewritten in place while the box keeps its size.
    const QImage& Render(std::string_view text);
    // The columns of the box (x and width) that the last Render changed: all of a box of a new size.
    QRect Changed() const { return changed_; }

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

    QFont font_;
    QRawFont raw_;
    int height_ = 0;  // of the box
    qreal ascent_ = 0;
    std::array<Glyph, 128> ascii_{};
    std::vector<std::pair<char32_t, Glyph>> others_;
    std::vector<quint32> indexes_;
    std::vector<QPointF> positions_;
    qreal width_ = 0;  // of the text as placed
    QGlyphRun run_;
    QImage image_, last_;  // the box, and the box before it
    QPainter painter_;  // kept on image_: beginning one costs as much as the drawing
    QRect changed_;
};

}  // namespace qtbackend
