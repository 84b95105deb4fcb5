// Which of the FLIC layouts a file has, from its first 128 bytes.
#include <cstring>

#include "flic/flic_format.h"

namespace {

WORD U16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// speed x 1000 / 70 in signed 32-bit arithmetic: the product wraps as two's complement, the
// division truncates toward zero.
DWORD FliSpeedToMs(DWORD speed) {
    auto product = static_cast<std::int32_t>(static_cast<DWORD>(speed) * 1000u);
    return static_cast<DWORD>(product / 70);
}

// The 12-byte header (size, magic, frames, width, height) puts frame 0's type where the
// 128-byte header keeps its speed.
bool ShortHeader(const BYTE (&b)[kFlicHeaderSize], std::size_t got) {
    if (got < kShortHeaderSize + 6) return false;
    WORD magic = U16(b + 4);
    return (magic == kFliMagic || magic == kFlcMagic) && U16(b + 16) == kFrameType;
}

bool HiColour(WORD depth, PixelFormat& pixels) {
    switch (depth) {
        case 0:
        case 8: pixels = PixelFormat::Indexed; return true;
        case 15: pixels = PixelFormat::Rgb555; return true;
        case 16: pixels = PixelFormat::Rgb565; return true;
        case 24: pixels = PixelFormat::Bgr24; return true;
        default: return false;
    }
}

}  // namespace

int PixelDepth(PixelFormat pixels) {
    switch (pixels) {
        case PixelFormat::Rgb555: return 15;
        case PixelFormat::Rgb565: return 16;
        case PixelFormat::Bgr24: return 24;
        case PixelFormat::Indexed: break;
    }
    return 8;
}

bool RecogniseHeader(const BYTE (&b)[kFlicHeaderSize], std::size_t got, RecognisedHeader& out) {
    out = RecognisedHeader{};
    FlicHeader& h = out.header;
    if (ShortHeader(b, got)) {
        BYTE full[kFlicHeaderSize]{};
        std::memcpy(full, b, kShortHeaderSize);
        h = ParseFlicHeader(full);
        h.speed = kDefaultPeriodMs;
        h.oframe1 = kShortHeaderSize;
        out.variant = FileVariant::Fli12;
        return true;
    }
    if (got < static_cast<std::size_t>(kFlicHeaderSize)) return false;
    h = ParseFlicHeader(b);
    bool noSpeed = h.speed == 0;
    switch (h.magic) {
        case kFliMagic:
            out.variant = FileVariant::Fli;
            h.oframe1 = kFlicHeaderSize;
            h.speed = FliSpeedToMs(h.speed);
            break;
        case kFlcMagic:
            out.variant = FileVariant::Flc;
            if (h.depth == 16) out.pixels = PixelFormat::Rgb555;
            break;
        case kDtaMagic:
            out.variant = FileVariant::Dta;
            if (!HiColour(h.depth, out.pixels)) return false;
            break;
        default:
            return false;
    }
    // No period at all would play as fast as the processor can decode.
    if (noSpeed) h.speed = kDefaultPeriodMs;
    return true;
}
