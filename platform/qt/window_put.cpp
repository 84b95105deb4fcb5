/*
 * Puts parts of a client area onto its X window through xcb, taking pixels from the window's
 * surface, an image, or the surface with text blended over it. Ready comes first: it ties the
 * object to the current drawable and makes the graphics context, and the putting methods do
 * nothing while there is none. Requests are only queued, marked by unsent_, until Flush sends
 * them. Where the server reads the surface from shared memory, reading_ is set as well, and Settle
 * has to run before that memory is drawn into again. Built without xcb, the methods do nothing and
 * report that direct drawing is unusable.
 */
#include "platform/qt/window_put.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QAbstractEventDispatcher>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/gdi/device_surface.h"
#include "platform/qt/overlay_text.h"
#include "platform/qt/shared_pixels.h"
#include "platform/qt/x_connection.h"

#ifdef ZOETRIX_HAVE_XCB
#include <xcb/xcb.h>
#ifdef ZOETRIX_HAVE_XCB_RENDER
#include "platform/qt/server_text.h"
#endif
#endif

// Where no server composes the text: a stand-in, so that the pointer to none can be destroyed.
#ifndef ZOETRIX_HAVE_XCB_RENDER
namespace qtbackend {
class ServerText {};
}  // namespace qtbackend
#endif

namespace qtbackend {

// Defined here, where ServerText is a complete type, as the smart pointer to it needs for its
// deletion.
WindowPut::WindowPut() = default;

// `over` must be premultiplied: the final addition has no clamp, so a colour channel above its
// alpha could carry into its neighbour. Example: 0x80400000 over 0x00FFFFFF gives a = 127; each
// 255 below becomes 127, and the result is 0x80BF7F7F.
void DrawOver(const std::uint32_t* over, std::uint32_t* under, int n) {
    for (int i = 0; i < n; ++i) {
        std::uint32_t s = over[i], a = 255 - (s >> 24);
        if (a == 0) {
            under[i] = s;
        } else if (a != 255) {
            // Two channels at a time, x * a / 255 rounded as Qt rounds it.
            std::uint32_t d = under[i];
            // Each product is at most 255 * 255 = 0xFE01, so two channels fit side by side in
            // 16-bit lanes without touching each other, even after the rounding terms are added.
            std::uint32_t rb = (d & 0xff00ff) * a, ag = ((d >> 8) & 0xff00ff) * a;
            rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
            ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
            under[i] = s + (ag | rb);
        }
    }
}

// Fills `out` with what lies under `area`; `stride` counts pixels, not bytes. Parts beyond the
// surface become white: with a surface 100 wide and an area covering x 90 to 109, each row the
// surface reaches gets 10 copied pixels and 10 white ones.
void SurfaceUnder(const gdi::DeviceSurface& surface, const QRect& area, std::uint32_t* out, int stride) {
    QRect inside = area & QRect(0, 0, surface.width, surface.height);
    for (int y = 0; y < area.height(); ++y) {
        std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * stride;
        int sy = area.top() + y;
        if (inside != area) std::fill(row, row + area.width(), 0xffffffffu);
        // When the area misses the surface, the intersection is a null rectangle with top 0 and
        // bottom -1, so no row passes and nothing is copied.
        if (sy >= inside.top() && sy <= inside.bottom())
            std::memcpy(row + (inside.left() - area.left()), &surface.pixels[static_cast<std::size_t>(sy) * surface.width + inside.left()],
                        static_cast<std::size_t>(inside.width()) * 4);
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
    // A null reply, as for a drawable that no longer exists, counts as not depth 24.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, drawable), nullptr);
    bool depth24 = geometry != nullptr && geometry->depth == 24;
    std::free(geometry);
    return format && depth24 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
}

}  // namespace

// Both watches call back into this object, so they are cut before anything is torn down.
WindowPut::~WindowPut() {
    QObject::disconnect(screenWatch_);
    QObject::disconnect(flushWatch_);
    serverText_.reset();
    Flush();
    if (gc_ != 0) xcb_free_gc(Connection(connection_), gc_);
}

// Makes the next Ready set everything up again. The graphics context stays until then, and the
// putting methods test only that, so Ready has to run before they are used again.
void WindowPut::Forget() { drawable_ = 0; }

void WindowPut::Flush() {
    if (unsent_) xcb_flush(Connection(connection_));
    unsent_ = false;
}

// Tells a lasting refusal from a passing one: Ready is also false while the window is not exposed,
// but that leaves unusable_ as it was.
bool WindowPut::Unusable(QWidget& client) {
    Ready(client);
    return unusable_;
}

bool WindowPut::Ready(QWidget& client) {
    QWidget* host = Host(client);
    QWindow* window = host->windowHandle();
    if (window == nullptr || !window->isExposed()) return false;
    auto drawable = static_cast<std::uint32_t>(host->winId());
    // The answer for a known drawable is kept, a refusal included, so the round trip to the server
    // is made once per drawable.
    if (drawable == drawable_ && drawable != 0) return usable_;
    auto* c = static_cast<xcb_connection_t*>(XConnection());
    if (c == nullptr) {
        unusable_ = true;
        return false;
    }
    // Requests still queued and the old context belong to the old connection, so both are dealt
    // with before connection_ is replaced.
    Flush();
    if (gc_ != 0) xcb_free_gc(Connection(connection_), gc_);
    // The server text is bound to the connection it was made with; a new connection also earns it
    // a new attempt.
    if (c != connection_) {
        serverText_.reset();
        serverTextTried_ = false;
    }
    drawable_ = drawable;
    gc_ = 0;
    usable_ = false;
    connection_ = c;
    // Scaled, the backing store's pixels are not the surface's; a new screen may scale.
    QObject::disconnect(screenWatch_);
    screenWatch_ = QObject::connect(window, &QWindow::screenChanged, [this] { Forget(); });
    usable_ = client.devicePixelRatioF() == 1.0 && TakesSurfacePixels(c, drawable);
    unusable_ = !usable_;
    // xcb counts the request length in units of 4 bytes. With 65535 units, 262140 - 24 = 262116
    // bytes are left for pixels.
    largest_ = static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4 - sizeof(xcb_put_image_request_t);
    if (usable_) {
        gc_ = xcb_generate_id(c);
        // No exposure events for what is put; fills in the window colour.
        const std::uint32_t values[] = {0xFFFFFFu, 0};
        // The values are read in the order of the mask bits, so the foreground has to come before
        // the exposures setting.
        xcb_create_gc(c, gc_, drawable, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    }
    return usable_;
}

void WindowPut::PutSurface(QWidget& client, const QRect& area, const gdi::DeviceSurface& surface) {
    QRect inside = area & QRect(0, 0, surface.width, surface.height);
    if (inside.isEmpty() || gc_ == 0) return;
#ifdef ZOETRIX_HAVE_XCB_SHM
    if (std::uint32_t segment = SharedSegmentOf(surface.pixels.data()); segment != 0) {
        PutFromSegment(connection_, drawable_, gc_, QSize(surface.width, surface.height), segment, inside,
                       client.mapTo(Host(client), inside.topLeft()));
        // The server reads the segment only when it handles the request, so the surface must stay
        // unchanged until Settle. The PutPixels path needs no such wait, as xcb has taken the
        // bytes by the time the call returns.
        reading_ = true;
        unsent_ = true;
        return;
    }
#endif
    PutPixels(client, &surface.pixels[static_cast<std::size_t>(inside.y()) * surface.width + inside.x()], surface.width, inside);
}

void WindowPut::PutImage(QWidget& client, const QImage& image, QPoint at) {
    if (image.isNull() || gc_ == 0 || image.depth() != 32) return;
    PutPixels(client, reinterpret_cast<const std::uint32_t*>(image.constBits()), static_cast<int>(image.bytesPerLine() / 4),
              QRect(at, image.size()));
}

// Through the connection, in bands that one request can carry.
void WindowPut::PutPixels(QWidget& client, const std::uint32_t* pixels, int stride, const QRect& area) {
    xcb_connection_t* c = Connection(connection_);
    std::size_t rowBytes = static_cast<std::size_t>(area.width()) * 4;
    // With 262116 bytes to spare, an area 1000 pixels wide takes 4000 bytes a row and so 65 rows a
    // band: 200 rows go as 65, 65, 65 and 5. If not even one row fits, nothing is put.
    int band = static_cast<int>(std::clamp<std::size_t>(largest_ / std::max<std::size_t>(rowBytes, 1), 0, 0x7fff));
    if (band < 1) return;
    QPoint at = client.mapTo(Host(client), area.topLeft());
    for (int y = 0; y < area.height(); y += band) {
        int rows = std::min(band, area.height() - y);
        const std::uint32_t* from = pixels + static_cast<std::size_t>(y) * stride;
        // X expects rows without gaps, so a wider source is packed into part_ first. PutColumns
        // passes part_ itself as the source, which works because its stride equals the width and
        // this branch is skipped.
        if (stride != area.width()) {
            part_.resize(static_cast<std::size_t>(area.width()) * rows);
            for (int r = 0; r < rows; ++r)
                std::memcpy(&part_[static_cast<std::size_t>(r) * area.width()], from + static_cast<std::size_t>(r) * stride, rowBytes);
            from = part_.data();
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable_, gc_, static_cast<std::uint16_t>(area.width()),
                      static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y() + y), 0,
                      24, static_cast<std::uint32_t>(rowBytes * rows), reinterpret_cast<const std::uint8_t*>(from));
    }
    unsent_ = true;
}

void WindowPut::Fill(QWidget& client, const QRect& area) {
    if (area.isEmpty() || gc_ == 0) return;
    QPoint at = client.mapTo(Host(client), area.topLeft());
    xcb_rectangle_t r{static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()),
                      static_cast<std::uint16_t>(area.width()), static_cast<std::uint16_t>(area.height())};
    xcb_poly_fill_rectangle(Connection(connection_), drawable_, gc_, 1, &r);
    unsent_ = true;
}

void WindowPut::Settle() {
    if (!reading_) return;
    reading_ = false;
    // The server answers in order: once it has, every put before has been read.
    xcb_connection_t* c = Connection(connection_);
    // Waiting for any reply is enough; its content is not used.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Sent with the picture's repaint when there is one, else before the loop sleeps.
void WindowPut::FlushBeforeSleep() {
    if (!flushWatch_) {
        // Connected once and kept; on later sleeps Flush only tests a flag when nothing is queued.
        flushWatch_ = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                       [this] { Flush(); });
    }
    unsent_ = true;
}

// `columns` are relative to the box, and only their x and width count. False means nothing was
// sent and the caller has to draw the box another way.
bool WindowPut::Put(QWidget& client, const QRect& box, const std::vector<QRect>& columns,
                     const gdi::DeviceSurface& surface, const QImage& text) {
    if (text.size() != box.size() || !client.rect().contains(box) || !Ready(client)) return false;
    // The whole box must fit one request, so each strip goes out undivided. With 262116 bytes, 600
    // by 100 (240000) passes and 700 by 100 (280000) does not.
    if (static_cast<std::size_t>(box.width()) * box.height() * 4 > largest_) return false;
    for (const QRect& c : columns) PutColumns(client, box, QRect(c.x(), 0, c.width(), box.height()) & QRect(QPoint(), box.size()), surface, text);
    FlushBeforeSleep();
    return true;
}

// Has the server compose the text over the shared surface. It does not call Ready itself, so an
// earlier Ready must have made the context; `part` is in client coordinates and must lie within
// the box.
bool WindowPut::PutText(QWidget& client, const QRect& box, const QRect& part, const gdi::DeviceSurface& surface,
                        const OverlayText& text) {
#if defined(ZOETRIX_HAVE_XCB_SHM) && defined(ZOETRIX_HAVE_XCB_RENDER)
    if (gc_ == 0 || text.Glyphs() == 0 || text.Size() != box.size() || !box.contains(part)) return false;
    std::uint32_t segment = SharedSegmentOf(surface.pixels.data());
    if (segment == 0) return false;
    if (!serverTextTried_) {
        // Noted before the attempt, so a server that cannot do it is asked once per connection and
        // not at every text.
        serverTextTried_ = true;
        serverText_ = std::make_unique<ServerText>(connection_);
        if (!serverText_->Usable()) serverText_.reset();
    }
    if (!serverText_) return false;
    ServerText::Box where{box, QSize(surface.width, surface.height), segment, drawable_, gc_, client.mapTo(Host(client), box.topLeft())};
    serverText_->Put(where, part.translated(-box.topLeft()), text);
    reading_ = true;
    FlushBeforeSleep();
    return true;
#else
    (void)client, (void)box, (void)part, (void)surface, (void)text;
    return false;
#endif
}

void WindowPut::PutColumns(QWidget& client, const QRect& box, QRect columns, const gdi::DeviceSurface& surface,
                           const QImage& text) {
    if (columns.isEmpty()) return;
    // What the repaint draws: the surface where it reaches, the window colour beyond, the text over it.
    QRect area = columns.translated(box.topLeft());
    int w = area.width();
    part_.resize(static_cast<std::size_t>(w) * area.height());
    SurfaceUnder(surface, area, part_.data(), w);
    // The text image is read from the strip's own x, since part_ holds only the strip and not the
    // whole box.
    for (int y = 0; y < area.height(); ++y)
        DrawOver(reinterpret_cast<const std::uint32_t*>(text.constScanLine(y)) + columns.x(), &part_[static_cast<std::size_t>(y) * w], w);
    PutPixels(client, part_.data(), w, area);
}

#else

// Ready is false and Unusable true here, so callers can tell that waiting for exposure will not
// help.
WindowPut::~WindowPut() = default;
void WindowPut::Forget() {}
void WindowPut::Flush() {}
bool WindowPut::Ready(QWidget&) { return false; }
bool WindowPut::Unusable(QWidget&) { return true; }
bool WindowPut::Put(QWidget&, const QRect&, const std::vector<QRect>&, const gdi::DeviceSurface&, const QImage&) {
    return false;
}
bool WindowPut::PutText(QWidget&, const QRect&, const QRect&, const gdi::DeviceSurface&, const OverlayText&) { return false; }
void WindowPut::PutSurface(QWidget&, const QRect&, const gdi::DeviceSurface&) {}
void WindowPut::PutImage(QWidget&, const QImage&, QPoint) {}
void WindowPut::Fill(QWidget&, const QRect&) {}
void WindowPut::Settle() {}

#endif

}  // namespace qtbackend
