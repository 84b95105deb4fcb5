/*
 * Builds the file, frame and chunk header structs from raw bytes, field by field and low byte
 * first, so neither the host's byte order nor struct padding matters. It checks no values: whether
 * a type, size or count makes sense is left to the callers.
 */
#include <cstring>

#include "flic/flic_format.h"

namespace {

WORD U16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
// The upper half is widened to DWORD before the shift, so bytes 00 00 00 80 give 0x80000000
// without signed overflow.
DWORD U32(const BYTE* p) { return static_cast<DWORD>(U16(p)) | (static_cast<DWORD>(U16(p + 2)) << 16); }

}  // namespace

FlicHeader ParseFlicHeader(const BYTE (&b)[kFlicHeaderSize]) {
    FlicHeader h{};
    h.size = U32(b + 0);
    h.magic = U16(b + 4);
    h.frames = static_cast<std::int16_t>(U16(b + 6));
    h.width = U16(b + 8);
    h.height = U16(b + 10);
    h.depth = U16(b + 12);
    h.flags = U16(b + 14);
    h.speed = U32(b + 16);
    std::memcpy(h.other1, b + 20, sizeof h.other1);
    h.oframe1 = U32(b + 80);
    std::memcpy(h.other2, b + 84, sizeof h.other2);
    return h;
}

FrameHeader ParseFrameHeader(const BYTE (&b)[kFrameHeaderSize]) {
    FrameHeader h{};
    h.size = U32(b + 0);
    h.type = U16(b + 4);
    h.chunks = static_cast<std::int16_t>(U16(b + 6));
    h.delay = U16(b + 8);
    std::memcpy(h.reserved, b + 10, sizeof h.reserved);
    return h;
}

// Takes a bare pointer, so the caller must have checked that a whole chunk header is left, as
// DecodeChunks does.
ChunkHeader ParseChunkHeader(const BYTE* b) { return ChunkHeader{U32(b), U16(b + 4)}; }
