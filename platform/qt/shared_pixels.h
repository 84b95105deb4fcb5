// Surfaces' pixels in memory the X server maps as well (MIT-SHM, by file descriptor): the client
// area is put to its window straight from the surface, with no copy in between.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qtbackend {

// Installs the provider when the X server can map our memory; false (and nothing installed)
// on other platforms, remote servers and servers without it.
bool InstallSharedPixels();
bool SharedPixelsInstalled();
// The server's segment holding `block`, or 0 when it is the heap's.
std::uint32_t SharedSegmentOf(const void* block);

}  // namespace qtbackend
