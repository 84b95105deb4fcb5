// The display's box put straight on the X window when only its text changed. A repaint through
// the window's backing store waits for the server each time it touches the box again (so as not
// to write where the server may still be reading), and the box changes with every frame.
#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QMetaObject>
#include <QRect>

class QWidget;
namespace gdi {
struct DeviceSurface;
}

namespace qtbackend {

// `n` pixels of premultiplied `over` drawn over opaque `under`, as Qt's source-over draws them.
void DrawOver(const std::uint32_t* over, std::uint32_t* under, int n);

class OverlayPut {
public:
    OverlayPut() = default;
    OverlayPut(const OverlayPut&) = delete;
    OverlayPut& operator=(const OverlayPut&) = delete;
    ~OverlayPut();
    // Columns `columns` (x and width within the box) of `box` of `client` show `surface` under
    // `text`, as a repaint would draw them: true when they are on screen, false when the window
    // system cannot take them this way (repaint them then).
    bool Put(QWidget& client, const QRect& box, QRect columns, const gdi::DeviceSurface& surface,
             const QImage& text);

private:
    bool Ready(QWidget& client);  // the connection, drawable and GC, once per window
    void Forget();  // looked at again at the next put
    void Flush();  // what was put, to the server
    void* connection_ = nullptr;  // xcb_connection_t
    std::uint32_t drawable_ = 0, gc_ = 0;
    bool usable_ = false;  // the drawable takes 32-bit pixels of depth 24, one to one
    QMetaObject::Connection screenWatch_, flushWatch_;
    bool unsent_ = false;
    std::vector<std::uint32_t> part_;  // what is put
};

}  // namespace qtbackend
