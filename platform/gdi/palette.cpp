/*
 * Keeps logical palettes as entry tables under their handles and maps them to a device.
 * SelectPalette only notes the handle in the device context; the colours reach the surface's
 * hardware palette when RealizePalette copies them. Selecting stores no copy of the entries, so
 * the handle is looked up again at each use.
 */
#include <unordered_map>

#include "platform/gdi/gdi_internal.h"
#include "platform/handles.h"

namespace {

std::unordered_map<HPALETTE, std::vector<PALETTEENTRY>>& Palettes() {
    static auto* palettes = new std::unordered_map<HPALETTE, std::vector<PALETTEENTRY>>;
    return *palettes;
}

}  // namespace

namespace gdi_internal {

const std::vector<PALETTEENTRY>* PaletteEntries(HPALETTE palette) {
    if (platform::KindOf(palette) != platform::HandleKind::Palette) return nullptr;
    auto it = Palettes().find(palette);
    return it == Palettes().end() ? nullptr : &it->second;
}

}  // namespace gdi_internal

HPALETTE CreatePalette(const LOGPALETTE* logPalette) {
    if (logPalette == nullptr || logPalette->palNumEntries == 0 || logPalette->palNumEntries > 256)
        return 0;
    HPALETTE palette = platform::NewHandle(platform::HandleKind::Palette);
    if (palette == 0) return 0;
    const PALETTEENTRY* first = logPalette->palPalEntry;
    Palettes()[palette].assign(first, first + logPalette->palNumEntries);
    return palette;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    const auto* table = gdi_internal::PaletteEntries(palette);
    // The check on start also keeps the subtraction below from wrapping: with 16 entries, start 10
    // and count 20 copy 6, and start 16 copies none.
    if (table == nullptr || entries == nullptr || start >= table->size()) return 0;
    UINT available = static_cast<UINT>(table->size() - start);
    UINT n = count < available ? count : available;
    for (UINT i = 0; i < n; ++i) entries[i] = (*table)[start + i];
    return n;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    auto* context = gdi_internal::FindDC(dc);
    // A palette of 0 is accepted and leaves the context with none selected. A foreign handle
    // changes nothing.
    if (context == nullptr || (palette != 0 && gdi_internal::PaletteEntries(palette) == nullptr))
        return 0;
    HPALETTE previous = context->palette;
    context->palette = palette;
    return previous;
}

UINT RealizePalette(HDC dc) {
    auto* context = gdi_internal::FindDC(dc);
    if (context == nullptr || !context->surface->paletteDevice) return 0;
    const auto* table = gdi_internal::PaletteEntries(context->palette);
    if (table == nullptr) return 0;
    UINT changed = 0;
    auto& system = context->surface->systemPalette;
    // Entry i goes to system entry i, so a palette of 16 entries leaves system entries 16 to 255
    // as they were.
    for (std::size_t i = 0; i < table->size(); ++i) {
        PALETTEENTRY e = (*table)[i];
        e.peFlags = 0;
        PALETTEENTRY& s = system[i];
        // Only the colours are compared, so realizing the same palette twice in a row returns 0
        // the second time.
        if (s.peRed != e.peRed || s.peGreen != e.peGreen || s.peBlue != e.peBlue) {
            s = e;
            ++changed;
        }
    }
    return changed;
}

// Palettes are the only objects deleted here: a handle of another kind, or 0, gives FALSE and
// stays as it is.
BOOL DeleteObject(HGDIOBJ object) {
    if (gdi_internal::PaletteEntries(object) == nullptr) return FALSE;
    Palettes().erase(object);
    platform::ReleaseHandle(object);
    return TRUE;
}
