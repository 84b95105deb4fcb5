// COLOR_256 and COLOR_64: the animation's colours, as a logical palette on palette devices
// (colorUse DIB_PAL_COLORS) and as the frame buffer's RGBQUAD colour table otherwise.
// Neither draws: the pixel chunks that follow do.
#include "render/frame_buffer.h"

namespace {

constexpr int kEntries = 256;
constexpr int kEntryBytes = 4;  // PALETTEENTRY and RGBQUAD alike

using ScaleComponent = BYTE (*)(BYTE);

BYTE Unscaled(BYTE component) { return component; }

// 255/63 as a double, truncated; a component above 63 keeps the low 8 bits (64 gives 3).
BYTE ScaleFrom64(BYTE component) {
    constexpr double kScale = 4.0476190476190474;
    return static_cast<BYTE>(static_cast<int>(component * kScale) & 0xFF);
}

void LoadPresentColours(const FrameBuffer& fb, BYTE* work) {
    if (fb.colorUse == DIB_PAL_COLORS) {
        // The working array has room for 256 entries whatever paletteCount says.
        int count = fb.paletteCount < kEntries ? fb.paletteCount : kEntries;
        if (count > 0 && fb.hPalette != 0) {
            GetPaletteEntries(fb.hPalette, 0, static_cast<UINT>(count), reinterpret_cast<PALETTEENTRY*>(work));
        }
    } else {
        std::memcpy(work, fb.lpColors, kColorTableSize);
    }
}

// Lays the chunk's colours over the working array. Returns the running colour index at the
// end, at most 256. A body that ends inside a packet keeps the whole colours before that point
// and drops the rest of the chunk.
int ApplyPackets(ByteReader& reader, int packets, BYTE* work, bool rgbQuad, ScaleComponent scale) {
    int index = 0;
    for (int p = 0; p < packets && index < kEntries; ++p) {
        int skip = reader.u8();
        int count = reader.u8();
        if (reader.overrun()) break;
        index += skip;
        if (count == 0) count = 256;
        for (int k = 0; k < count; ++k, ++index) {
            BYTE red = scale(reader.u8());
            BYTE green = scale(reader.u8());
            BYTE blue = scale(reader.u8());
            if (reader.overrun()) return index < kEntries ? index : kEntries;
            if (index >= kEntries) continue;  // read and dropped
            BYTE* entry = work + kEntryBytes * index;
            entry[0] = rgbQuad ? blue : red;
            entry[1] = green;
            entry[2] = rgbQuad ? red : blue;
        }
    }
    return index < kEntries ? index : kEntries;
}

// At most one palette of the player exists: the old one leaves the device context and is
// deleted before the new one is made.
void ReplacePalette(FrameBuffer& fb, const BYTE* work, int n) {
    if (fb.hPalette != 0) {
        if (fb.hdc != 0) SelectPalette(fb.hdc, fb.hOldPalette, FALSE);
        DeleteObject(fb.hPalette);
        fb.hPalette = 0;
    }
    if (n > fb.paletteCount) fb.paletteCount = static_cast<std::int16_t>(n);
    fb.hPalette = fb.MakePalette(reinterpret_cast<const PALETTEENTRY*>(work), fb.paletteCount);
    if (fb.hdc != 0 && fb.hPalette != 0) {
        fb.hOldPalette = SelectPalette(fb.hdc, fb.hPalette, FALSE);
        RealizePalette(fb.hdc);
    }
}

void DecodePaletteChunk(ByteView body, FrameBuffer& fb, ScaleComponent scale) {
    bool paletteMode = fb.colorUse == DIB_PAL_COLORS;
    ByteReader reader(body);
    int packets = reader.u16le();
    if (reader.overrun()) return;  // not even a packet count: nothing to apply

    HLOCAL mem = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, kEntries * kEntryBytes);
    if (mem == 0) return;
    auto* work = static_cast<BYTE*>(LocalLock(mem));
    if (work != nullptr) {
        LoadPresentColours(fb, work);
        int n = ApplyPackets(reader, packets, work, !paletteMode, scale);
        if (paletteMode) {
            ReplacePalette(fb, work, n);
        } else {
            NoteColourChanges(fb, work, 0, n);
            std::memcpy(fb.lpColors, work, static_cast<std::size_t>(n) * kEntryBytes);
        }
        LocalUnlock(mem);
    }
    LocalFree(mem);
}

}  // namespace

void DoColor256(ByteView body, FrameBuffer& fb) { DecodePaletteChunk(body, fb, Unscaled); }

void DoColor64(ByteView body, FrameBuffer& fb) { DecodePaletteChunk(body, fb, ScaleFrom64); }
