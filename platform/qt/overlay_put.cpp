/*
 * Composes a strip of the client area in memory, surface first and text over it, and sends it to
 * the X server as one image request. Put checks the geometry, has Ready look up or reuse the
 * connection, drawable and GC, then fills part_ and queues the request. The request leaves when
 * the event loop is about to block, or sooner if something else flushes the connection. Without
 * XCB, Put returns false and the caller has to repaint.
 */
#include "platform/qt/overlay_put.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QWidget>
#include <QScreen>
#include <QWindow>

#include "platform/gdi/device_surface.h"

#ifdef ZOETRIX_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace qtbackend {

void DrawOver(const std::uint32_t* over, std::uint32_t* under, int n) {
    for (int i = 0; i < n; ++i) {
        // The weight left for the pixel below: 0 when the text pixel is opaque, 255 when it is
        // transparent and the pixel below stays.
        std::uint32_t s = over[i], a = 255 - (s >> 24);
        if (a == 0) {
            under[i] = s;
        } else if (a != 255) {
            // Two channels at a time, x * a / 255 rounded as Qt rounds it.
            std::uint32_t d = under[i];
            // Spacing the channels 16 bits apart leaves room for 255 * 255. With a = 85, a channel
            // of 255 gives 21675, and (21675 + 84 + 128) >> 8 = 85.
            std::uint32_t rb = (d & 0xff00ff) * a, ag = ((d >> 8) & 0xff00ff) * a;
            rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
            ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
            // No channel carries into the next: a premultiplied one is at most 255 - a, and the
            // scaled one at most a.
            under[i] = s + (ag | rb);
        }
    }
}

#ifdef ZOETRIX_HAVE_XCB

namespace {

xcb_connection_t* Connection(void* c) { return static_cast<xcb_connection_t*>(c); }

// The widget whose X window the client area is drawn in.
QWidget* Host(QWidget& client) { return client.internalWinId() != 0 ? &client : client.window(); }

// Pixels as the surface holds them: 32 bits, least significant byte first, depth 24.
bool TakesSurfacePixels(xcb_connection_t* c, std::uint32_t drawable) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    bool format = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        format |= it.data->depth == 24 && it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    // Waits for the server's answer, which is why Ready keeps the result for the window. The reply
    // is ours to free; a null one, on failure, counts as unsuitable.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, drawable), nullptr);
    bool depth24 = geometry != nullptr && geometry->depth == 24;
    std::free(geometry);
    return format && depth24 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
}

}  // namespace

OverlayPut::~OverlayPut() {
    // Both handlers capture this, so they go before the members they use.
    QObject::disconnect(screenWatch_);
    QObject::disconnect(flushWatch_);
    Flush();
    if (gc_ != 0) xcb_free_gc(Connection(connection_), gc_);
}

void OverlayPut::Forget() { drawable_ = 0; }

void OverlayPut::Flush() {
    if (unsent_) xcb_flush(Connection(connection_));
    unsent_ = false;
}

bool OverlayPut::Ready(QWidget& client) {
    QWidget* host = Host(client);
    QWindow* window = host->windowHandle();
    if (window == nullptr || !window->isExposed()) return false;
    auto drawable = static_cast<std::uint32_t>(host->winId());
    // A refusal is kept too: an unsuitable window is not asked about again until its id changes or
    // Forget clears it.
    if (drawable == drawable_ && drawable != 0) return usable_;
    // Done while connection_ still names the connection that the waiting requests and the old GC
    // belong to.
    Flush();
    if (gc_ != 0) xcb_free_gc(Connection(connection_), gc_);
    drawable_ = drawable;
    gc_ = 0;
    usable_ = false;
    // Only on the X platform itself: others may answer as X11 with no connection behind it.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    xcb_connection_t* c = x11->connection();
    connection_ = c;
    // Scaled, the backing store's pixels are not the surface's; a new screen may scale.
    QObject::disconnect(screenWatch_);
    screenWatch_ = QObject::connect(window, &QWindow::screenChanged, [this] { Forget(); });
    usable_ = client.devicePixelRatioF() == 1.0 && TakesSurfacePixels(c, drawable);
    if (usable_) {
        gc_ = xcb_generate_id(c);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(c, gc_, drawable, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }
    return usable_;
}

bool OverlayPut::Put(QWidget& client, const QRect& box, QRect columns, const gdi::DeviceSurface& surface,
                     const QImage& text) {
    // Full height whatever the caller gave. Nothing left after clipping counts as shown, so no
    // repaint is asked for.
    columns = QRect(columns.x(), 0, columns.width(), box.height()) & QRect(QPoint(), box.size());
    if (columns.isEmpty()) return true;
    // Equal sizes keep the row reads below inside text. Ready comes last because it may wait for
    // the server.
    if (text.size() != box.size() || !client.rect().contains(box) || !Ready(client)) return false;
    xcb_connection_t* c = Connection(connection_);
    std::size_t bytes = static_cast<std::size_t>(columns.width()) * columns.height() * 4;
    // The limit is counted in units of 4 bytes and covers the request's header too; a strip 300 by
    // 24 has 28800 bytes of pixels.
    if (bytes + sizeof(xcb_put_image_request_t) > static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4)
        return false;
    // What the repaint draws: the surface where it reaches, the window colour beyond, the text over it.
    QRect area = columns.translated(box.topLeft());
    int w = area.width();
    part_.resize(static_cast<std::size_t>(w) * area.height());
    for (int y = 0; y < area.height(); ++y) {
        std::uint32_t* row = &part_[static_cast<std::size_t>(y) * w];
        int sy = area.top() + y;
        // With the strip at 90, 20 wide, and a surface 100 wide, from is 90 and to is 100: the row
        // is filled white, then its first 10 pixels are copied over. A row outside the surface
        // gets from equal to to and stays white.
        int from = std::clamp(area.left(), 0, surface.width), to = std::clamp(area.left() + w, 0, surface.width);
        if (sy < 0 || sy >= surface.height) from = to = area.left();
        if (from > area.left() || to < area.left() + w) std::fill(row, row + w, 0xffffffffu);
        if (to > from)
            std::memcpy(row + (from - area.left()), &surface.pixels[static_cast<std::size_t>(sy) * surface.width + from],
                        static_cast<std::size_t>(to - from) * 4);
        // Reads text as 32-bit premultiplied pixels, so the image must be in that format.
        DrawOver(reinterpret_cast<const std::uint32_t*>(text.constScanLine(y)) + columns.x(), row, w);
    }
    // The drawable is the host's, so a client without its own X window needs its offset within the
    // top-level one.
    QPoint at = client.mapTo(Host(client), area.topLeft());
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable_, gc_, static_cast<std::uint16_t>(area.width()),
                  static_cast<std::uint16_t>(area.height()), static_cast<std::int16_t>(at.x()),
                  static_cast<std::int16_t>(at.y()), 0, 24, static_cast<std::uint32_t>(bytes),
                  reinterpret_cast<const std::uint8_t*>(part_.data()));
    // Sent with the picture's repaint when there is one, else before the loop sleeps.
    if (!flushWatch_) {
        // Connected once and kept until destruction; Flush does nothing when no put is waiting.
        flushWatch_ = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                       [this] { Flush(); });
    }
    unsent_ = true;
    return true;
}

#else

OverlayPut::~OverlayPut() = default;
void OverlayPut::Forget() {}
void OverlayPut::Flush() {}
bool OverlayPut::Ready(QWidget&) { return false; }
bool OverlayPut::Put(QWidget&, const QRect&, QRect, const gdi::DeviceSurface&, const QImage&) { return false; }

#endif

}  // namespace qtbackend
