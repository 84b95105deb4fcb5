/*
 * Turns an array of palette entries into a GDI logical palette by way of a temporary LOGPALETTE
 * block, freed before return; the caller owns the handle, and 0 means failure.
 */
#include <cstring>

#include "render/frame_buffer.h"

HPALETTE FrameBuffer::MakePalette(const PALETTEENTRY* entries, std::int16_t count) {
    if (count < 0) return 0;
    // LOGPALETTE already contains one entry, so a count of 0 still gets a whole structure.
    DWORD bytes = sizeof(LOGPALETTE) + static_cast<DWORD>(count) * sizeof(PALETTEENTRY);
    HLOCAL mem = LocalAlloc(LMEM_MOVEABLE, bytes);
    if (mem == 0) return 0;
    auto* log = static_cast<LOGPALETTE*>(LocalLock(mem));
    HPALETTE palette = 0;
    if (log != nullptr) {
        log->palVersion = 0x300;
        log->palNumEntries = static_cast<WORD>(count);
        if (count > 0) std::memcpy(log->palPalEntry, entries, static_cast<std::size_t>(count) * sizeof(PALETTEENTRY));
        palette = CreatePalette(log);
        LocalUnlock(mem);
    }
    LocalFree(mem);
    return palette;
}
