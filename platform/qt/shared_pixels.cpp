/*
 * Keeps large pixel blocks in memory shared with the X server, so that drawing them sends a
 * request and not the pixels. InstallSharedPixels tests the server and then gives gdi the Take and
 * Give pair; SharedSegmentOf turns a block's address into the segment id that PutFromSegment draws
 * from. The state is one connection and one map of live blocks. Built without
 * ZOETRIX_HAVE_XCB_SHM, installing fails and no block has a segment.
 */
#include "platform/qt/shared_pixels.h"

#ifdef ZOETRIX_HAVE_XCB_SHM

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include <QGuiApplication>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "platform/gdi/device_surface.h"
#include "platform/qt/x_connection.h"

namespace qtbackend {
namespace {

// Smaller blocks are not worth a segment of their own (a dialog's drawn area, an icon).
constexpr std::size_t kSmallest = 64 * 1024;

struct Segment {
    std::size_t bytes;
    std::uint32_t id;
};

// Null until installed and again once the application object is gone; Take then refuses.
xcb_connection_t* g_connection = nullptr;
std::map<const void*, Segment>& Segments() {
    static std::map<const void*, Segment> segments;
    return segments;
}

// Maps an unnamed memory file here and attaches the same file to the server. Null means no shared
// block was made, and nothing is left behind.
void* Take(std::size_t bytes) {
    if (g_connection == nullptr || bytes < kSmallest || xcb_connection_has_error(g_connection)) return nullptr;
    int fd = memfd_create("zoetrix-surface", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    void* block = ftruncate(fd, static_cast<off_t>(bytes)) == 0
                      ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                      : MAP_FAILED;
    // The descriptor is still ours at this point; after the attach request below it is xcb's, so
    // the later failure path only unmaps.
    if (block == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    // The server only reads it. xcb sends the descriptor and closes it.
    std::uint32_t id = xcb_generate_id(g_connection);
    // The checked request waits for the server's answer, so a refusal is known before the block is
    // handed out.
    xcb_generic_error_t* error = xcb_request_check(g_connection, xcb_shm_attach_fd_checked(g_connection, id, fd, 1));
    if (error != nullptr) {
        std::free(error);
        munmap(block, bytes);
        return nullptr;
    }
    Segments()[block] = Segment{bytes, id};
    return block;
}

// Returns false, touching nothing, for a block that did not come from Take.
bool Give(void* block, std::size_t) {
    auto it = Segments().find(block);
    if (it == Segments().end()) return false;
    // Surfaces may outlive the connection (windows freed at exit): the server dropped them then.
    if (g_connection != nullptr && !xcb_connection_has_error(g_connection)) xcb_shm_detach(g_connection, it->second.id);
    munmap(block, it->second.bytes);
    Segments().erase(it);
    return true;
}

const gdi::PixelMemory kShared{Take, Give};

}  // namespace

bool InstallSharedPixels() {
    if (g_connection != nullptr) return true;
    auto* c = static_cast<xcb_connection_t*>(XConnection());
    if (c == nullptr) return false;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (shm == nullptr || !shm->present) return false;
    xcb_shm_query_version_reply_t* version = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
    // Attaching by descriptor needs version 1.2: 1.1 fails, 1.2 and 2.0 pass.
    bool byDescriptor = version != nullptr && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
    std::free(version);
    if (!byDescriptor) return false;
    // Set before the probe, because Take refuses while this is null; undone if the probe fails.
    g_connection = c;
    // A server that cannot map our memory (another machine's) refuses the first segment.
    void* probe = Take(kSmallest);
    if (probe == nullptr) {
        g_connection = nullptr;
        return false;
    }
    Give(probe, kSmallest);
    gdi::SetPixelMemory(&kShared);
    // Blocks given back after this are only unmapped, with no request to the server.
    QObject::connect(qGuiApp, &QObject::destroyed, [] { g_connection = nullptr; });
    return true;
}

bool SharedPixelsInstalled() { return g_connection != nullptr; }

// Finds a block only by its starting address; 0 means it has no segment.
std::uint32_t SharedSegmentOf(const void* block) {
    auto it = Segments().find(block);
    return it == Segments().end() ? 0 : it->second.id;
}

// `size` is that of the whole image at the segment's start, from which the server works out the
// rows; `from` picks the rectangle in it. The server reads the pixels when it handles the request,
// not during this call.
void PutFromSegment(void* connection, std::uint32_t drawable, std::uint32_t gc, QSize size, std::uint32_t segment,
                    const QRect& from, QPoint to) {
    xcb_shm_put_image(static_cast<xcb_connection_t*>(connection), drawable, gc, static_cast<std::uint16_t>(size.width()),
                      static_cast<std::uint16_t>(size.height()), static_cast<std::uint16_t>(from.x()),
                      static_cast<std::uint16_t>(from.y()), static_cast<std::uint16_t>(from.width()),
                      static_cast<std::uint16_t>(from.height()), static_cast<std::int16_t>(to.x()),
                      static_cast<std::int16_t>(to.y()), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
}

}  // namespace qtbackend

#else

namespace qtbackend {
bool InstallSharedPixels() { return false; }
bool SharedPixelsInstalled() { return false; }
std::uint32_t SharedSegmentOf(const void*) { return 0; }
}  // namespace qtbackend

#endif
