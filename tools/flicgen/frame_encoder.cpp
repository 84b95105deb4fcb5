/*
 * Builds whole 8-bit frames by choosing chunks and wrapping them in a frame header. The first
 * frame always carries a full palette and picture; later ones carry only what differs from the
 * previous image. Picture encodings are made in full and compared by size.
 */
#include "tools/flicgen/frame_encoder.h"

#include <algorithm>

namespace flicgen {
namespace {

// Not FliFamily(): Fli12 belongs to that family but stores its colours as COLOR_256.
ChunkType PaletteChunkType(FlicVariant variant) {
    return variant == FlicVariant::Fli ? ChunkType::Color64 : ChunkType::Color256;
}

Bytes EncodeChangedPicture(FlicVariant variant, Pixels before, Pixels after, int width, int height) {
    Bytes full = EncodeFullPicture(variant, after, width, height);
    const std::optional<Bytes> delta = FliFamily(variant) ? EncodeDeltaFli(before, after, width, height)
                                                                   : EncodeDeltaFlc(before, after, width, height);
    // The delta wins a tie. It may be missing, when a line needs too many packets, and the full
    // picture then stands in.
    if (delta && delta->size() <= full.size()) return *delta;
    return full;
}

}  // namespace

// The size includes the 16-byte header, so a frame without chunks says 16.
Bytes MakeFrame(const std::vector<Bytes>& chunks) {
    std::size_t size = kFrameHeaderSize;
    for (const Bytes& chunk : chunks) size += chunk.size();
    Bytes frame;
    frame.reserve(size);
    Put32(frame, static_cast<std::uint32_t>(size));
    Put16(frame, kFrameType);
    Put16(frame, static_cast<std::uint16_t>(chunks.size()));
    frame.resize(kFrameHeaderSize, 0);
    for (const Bytes& chunk : chunks) PutBytes(frame, chunk);
    return frame;
}

Bytes EncodeFullPicture(FlicVariant variant, Pixels picture, int width, int height) {
    Bytes byteRun = EncodeByteRun(picture, width, height);
    if (FliFamily(variant)) {
        Bytes copy = EncodeFliCopy(picture, width, height);
        if (copy.size() < byteRun.size()) return copy;
    }
    return byteRun;
}

Bytes EncodeFirstFrame(FlicVariant variant, const FrameImage& image, int width, int height) {
    return MakeFrame({EncodePaletteFull(PaletteChunkType(variant), image.palette),
                      EncodeFullPicture(variant, image.picture, width, height)});
}

Bytes EncodeNextFrame(FlicVariant variant, const FrameImage& previous, const FrameImage& image, bool black,
                      int width, int height) {
    std::vector<Bytes> chunks;
    Bytes palette = EncodePaletteDelta(PaletteChunkType(variant), previous.palette, image.palette);
    if (!palette.empty()) chunks.push_back(std::move(palette));
    // Written even if the previous picture was already all index 0.
    if (black)
        chunks.push_back(EncodeBlack());
    else if (!std::ranges::equal(previous.picture, image.picture))
        chunks.push_back(EncodeChangedPicture(variant, previous.picture, image.picture, width, height));
    return MakeFrame(chunks);
}

}  // namespace flicgen
