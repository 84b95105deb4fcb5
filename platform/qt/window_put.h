// Pixels put straight on the client area's X window, outside Qt's painting.
//
// Where the client area has an X window of its own, it is drawn this way entirely: the surface
// from the memory the server maps (shared_pixels.h), so that no copy of the picture is made
// between the program's drawing and the screen, and the display over it composed here. Else
// only a change of the display's text goes straight to the window: a repaint through the window's
// backing store waits for the server each time it touches the box again (so as not to write where
// the server may still be reading), and the box changes with every frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>
#include <QMetaObject>
#include <QRect>

class QWidget;
namespace gdi {
struct DeviceSurface;
}

namespace qtbackend {

class OverlayText;
class ServerText;

// `n` pixels of premultiplied `over` drawn over opaque `under`, as Qt's source-over draws them.
void DrawOver(const std::uint32_t* over, std::uint32_t* under, int n);
// `area` of the surface into `out` (rows `stride` pixels apart), the window colour where it
// reaches past the surface.
void SurfaceUnder(const gdi::DeviceSurface& surface, const QRect& area, std::uint32_t* out, int stride);

class WindowPut {
public:
    WindowPut();
    WindowPut(const WindowPut&) = delete;
    WindowPut& operator=(const WindowPut&) = delete;
    ~WindowPut();
    // Whether the window system takes the surface's pixels one to one (X, 32-bit pixels of depth
    // 24, not scaled); false too while the window is not shown.
    bool Ready(QWidget& client);
    // Whether it never will for this window as it is now (another platform, depth or scale).
    bool Unusable(QWidget& client);

    // Columns `columns` (each x and width within the box) of `box` of `client` show `surface`
    // under `text`, as a repaint would draw them: true when they are on screen, false when the
    // window system cannot take them this way (repaint the box then).
    bool Put(QWidget& client, const QRect& box, const std::vector<QRect>& columns, const gdi::DeviceSurface& surface,
             const QImage& text);

    // For a client area with a window of its own, once Ready: `part` (within `box`) of the text's
    // box composed by the server over `surface`, as a repaint draws it; false when the server
    // cannot (no RENDER, the surface not in memory it maps, a text Qt laid out itself).
    bool PutText(QWidget& client, const QRect& box, const QRect& part, const gdi::DeviceSurface& surface,
                 const OverlayText& text);
    // For a client area with a window of its own, once Ready: `area` of the surface (within it),
    // an opaque image, the window colour.
    void PutSurface(QWidget& client, const QRect& area, const gdi::DeviceSurface& surface);
    void PutImage(QWidget& client, const QImage& image, QPoint at);
    void Fill(QWidget& client, const QRect& area);
    void Flush();  // what was put, to the server
    // The server has read what was put from the surface's memory: it may be written again.
    void Settle();

private:
    void PutColumns(QWidget& client, const QRect& box, QRect columns, const gdi::DeviceSurface& surface,
                    const QImage& text);
    void PutPixels(QWidget& client, const std::uint32_t* pixels, int stride, const QRect& area);
    void Forget();  // looked at again at the next put
    void FlushBeforeSleep();
    void* connection_ = nullptr;  // xcb_connection_t
    std::uint32_t drawable_ = 0, gc_ = 0;
    std::size_t largest_ = 0;  // bytes of pixels one request can carry
    bool usable_ = false;  // the drawable takes 32-bit pixels of depth 24, one to one
    bool unusable_ = false;  // looked at, and it does not
    QMetaObject::Connection screenWatch_, flushWatch_;
    bool unsent_ = false;
    bool reading_ = false;  // the server may still read the surface's memory
    std::vector<std::uint32_t> part_;  // what is put
    std::unique_ptr<ServerText> serverText_;
    bool serverTextTried_ = false;
};

}  // namespace qtbackend
