// Whole frames: a 16-byte frame header and its chunks, the smallest encoding chosen per frame.
#pragma once

#include <vector>

#include "tools/flicgen/chunk_encoders.h"

namespace flicgen {

struct FrameImage {
    Pixels picture;
    const Palette& palette;
};

Bytes MakeFrame(const std::vector<Bytes>& chunks);

// The first frame: the full palette and the full picture.
Bytes EncodeFirstFrame(FlicVariant variant, const FrameImage& image, int width, int height);

// A frame after `previous`: the palette entries that changed, then the smaller of the variant's
// delta and a full picture; a BLACK chunk instead when `black` (image.picture then all index 0).
// No change at all gives a frame with no chunks.
Bytes EncodeNextFrame(FlicVariant variant, const FrameImage& previous, const FrameImage& image, bool black,
                      int width, int height);

// BYTE_RUN, or for FLI also FLI_COPY when that is smaller.
Bytes EncodeFullPicture(FlicVariant variant, Pixels picture, int width, int height);

}  // namespace flicgen
