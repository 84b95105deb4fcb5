#include <new>

#include "platform/gdi/device_surface.h"

namespace gdi {
namespace {

const PixelMemory* g_memory = nullptr;

}  // namespace

void SetPixelMemory(const PixelMemory* memory) { g_memory = memory; }

void* TakePixelMemory(std::size_t bytes) {
    if (g_memory != nullptr) {
        if (void* block = g_memory->take(bytes)) return block;
    }
    return ::operator new(bytes);
}

void GivePixelMemory(void* block, std::size_t bytes) {
    if (block == nullptr) return;
    // A provider installed after the block was taken does not know it: the heap's then.
    if (g_memory != nullptr && g_memory->give(block, bytes)) return;
    ::operator delete(block);
}

}  // namespace gdi
