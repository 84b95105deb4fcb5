// COLOR_256 and COLOR_64 chunks: packets of (skip, count, count RGB triples).
#include "tools/flicgen/chunk_encoders.h"

namespace flicgen {
namespace {

constexpr int kEntries = 256;

bool EntryDiffers(const Palette& before, const Palette& after, int entry) {
    for (int c = 0; c < 3; ++c)
        if (before[entry * 3 + c] != after[entry * 3 + c]) return true;
    return false;
}

// first and count are in entries of three bytes each. The skip fits its byte because entry numbers
// stop at 255.
void PutPacket(Bytes& body, int skip, int first, int count, const Palette& palette) {
    Put8(body, static_cast<std::uint8_t>(skip));
    Put8(body, static_cast<std::uint8_t>(count));  // 256 is written as 0
    PutBytes(body, std::span(palette).subspan(first * 3, count * 3));
}

}  // namespace

Bytes EncodePaletteFull(ChunkType type, const Palette& palette) {
    Bytes body;
    Put16(body, 1);
    PutPacket(body, 0, 0, kEntries, palette);
    return MakeChunk(type, body);
}

Bytes EncodePaletteDelta(ChunkType type, const Palette& before, const Palette& after) {
    Bytes packets;
    int packetCount = 0;
    int nextEntry = 0;  // the entry after the last one written
    // Gathers runs of changed entries, each skip counted from the end of the run before. If
    // entries 3, 4 and 10 differ, the packets are skip 3 count 2, then skip 5 count 1.
    for (int entry = 0; entry < kEntries;) {
        if (!EntryDiffers(before, after, entry)) {
            ++entry;
            continue;
        }
        int end = entry + 1;
        while (end < kEntries && EntryDiffers(before, after, end)) ++end;
        PutPacket(packets, entry - nextEntry, entry, end - entry, after);
        ++packetCount;
        nextEntry = end;
        entry = end;
    }
    // Equal palettes give no bytes at all, not a chunk with zero packets.
    if (packetCount == 0) return {};
    Bytes body;
    // At least one unchanged entry parts two packets, so there are at most 128 of them.
    Put16(body, static_cast<std::uint16_t>(packetCount));
    PutBytes(body, packets);
    return MakeChunk(type, body);
}

}  // namespace flicgen
