// Surfaces' pixels in memory the X server maps as well (MIT-SHM, by file descriptor): the client
// area is put to its window straight from the surface, with no copy in between.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QPoint>
#include <QRect>
#include <QSize>

namespace qtbackend {

// Installs the provider when the X server can map our memory; false (and nothing installed)
// on other platforms, remote servers and servers without it.
bool InstallSharedPixels();
bool SharedPixelsInstalled();
// The server's segment holding `block`, or 0 when it is the heap's.
std::uint32_t SharedSegmentOf(const void* block);
// `from` of a surface of `size` held in `segment`, put at `to` on `drawable` (depth 24) through
// `connection` (an xcb_connection_t), with no completion event.
void PutFromSegment(void* connection, std::uint32_t drawable, std::uint32_t gc, QSize size, std::uint32_t segment,
                    const QRect& from, QPoint to);

}  // namespace qtbackend
