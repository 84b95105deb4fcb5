// The display's text box composed by the X server (RENDER), as the window's own client area
// shows it: the surface under the box, the shade and the glyphs over it are put together in a
// pixmap of the server's and copied to the window. The box changes with every frame; this way
// a change costs the program a few small requests, and no pixel is touched here. Each glyph's
// cell goes to the server once.
#pragma once

#include <cstdint>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>

namespace qtbackend {

class OverlayText;

class ServerText {
public:
    // Usable() false when the server cannot (no RENDER 0.10, no 8-bit alpha or 24-bit pixel format).
    explicit ServerText(void* connection);  // an xcb_connection_t
    ServerText(const ServerText&) = delete;
    ServerText& operator=(const ServerText&) = delete;
    ~ServerText();
    bool Usable() const { return usable_; }

    // Where a box is drawn from and to.
    struct Box {
        QRect inSurface;  // the whole box, where it lies over the surface
        QSize surfaceSize;
        std::uint32_t segment = 0;  // the shared memory holding the surface
        std::uint32_t drawable = 0, gc = 0;  // the window, and a depth-24 context that fills white
        QPoint onWindow;  // the box's corner on the drawable
    };
    // `part` (box coordinates) of the box drawn from `text` on `box.drawable`: the surface where it
    // reaches, the window colour beyond, the shade and the text over them.
    void Put(const Box& box, const QRect& part, const OverlayText& text);

private:
    void Upload(const OverlayText& text, std::size_t glyph);
    void* connection_;
    bool usable_ = false;
    std::uint32_t a8_ = 0, rgb24_ = 0;  // picture formats
    std::uint32_t white_ = 0, shade_ = 0;  // solid pictures
    std::uint32_t glyphs_ = 0;  // the glyph set, of `owner_`'s cells
    const OverlayText* owner_ = nullptr;
    std::vector<bool> sent_;  // by cell id
    std::uint32_t pixmap_ = 0, picture_ = 0;  // the box is put together there
    QSize pixmapSize_;
    std::vector<std::uint8_t> commands_, cover_;
};

}  // namespace qtbackend
