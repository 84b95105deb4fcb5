// One chunk decoder on an arbitrary body and a player geometry taken from the input's first
// bytes: animation size, window width and device kind (and, for the hi-colour decoders, the
// pixels' depth).
#include "platform/gdi/device_surface.h"
#include "player/flic_player.h"

namespace {

#if defined(ZOETRIX_FUZZ_DECODER_hi_run) || defined(ZOETRIX_FUZZ_DECODER_hi_byte_run) || \
    defined(ZOETRIX_FUZZ_DECODER_hi_copy) || defined(ZOETRIX_FUZZ_DECODER_hi_delta)
constexpr bool kHiColour = true;
#else
constexpr bool kHiColour = false;
#endif

// One macro picks the decoder at build time, so each build exercises a single one. The call
// bypasses DecodeChunk and its Attached test, so the frame buffer must already be set up by
// Prepare.
void Decode(FlicPlayer& player, ByteView body) {
#if defined(ZOETRIX_FUZZ_DECODER_color256)
    DoColor256(body, player);
#elif defined(ZOETRIX_FUZZ_DECODER_color64)
    DoColor64(body, player);
#elif defined(ZOETRIX_FUZZ_DECODER_black)
    DoBlack(body, player);
#elif defined(ZOETRIX_FUZZ_DECODER_byte_run)
    DoByteRun(body, player);
#elif defined(ZOETRIX_FUZZ_DECODER_copy)
    DoCopy(body, player);
#elif defined(ZOETRIX_FUZZ_DECODER_delta_fli)
    DoDeltaFli(body, player);
#elif defined(ZOETRIX_FUZZ_DECODER_delta_flc)
    DoDeltaFlc(body, player);
#elif defined(ZOETRIX_FUZZ_DECODER_hi_run)
    DoHiColourRun(body, player);
#elif defined(ZOETRIX_FUZZ_DECODER_hi_byte_run)
    DoHiColourByteRun(body, player);
#elif defined(ZOETRIX_FUZZ_DECODER_hi_copy)
    DoHiColourCopy(body, player);
#elif defined(ZOETRIX_FUZZ_DECODER_hi_delta)
    DoHiColourDelta(body, player);
#else
#error "choose a decoder"
#endif
}

// Attaches without a file: the same steps as Attach up to the first frame.
HGLOBAL Prepare(FlicPlayer& player, HDC dc, int flicWidth, int flicHeight, int width, PixelFormat pixels) {
    player.pixels = pixels;
    player.flicWidth = static_cast<std::int16_t>(flicWidth);
    player.flicHeight = static_cast<std::int16_t>(flicHeight);
    player.hdc = dc;
    player.colorUse = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) ? DIB_PAL_COLORS : DIB_RGB_COLORS;
    // The width alone sets both scales: a 100 x 40 animation at width 250 gets scale 2.5 and a
    // buffer 100 rows high. Width 0 gives a buffer of 0 x 0.
    player.xScale = player.yScale = static_cast<double>(width) / flicWidth;
    player.bufWidth = static_cast<std::int16_t>(width);
    player.bufHeight = static_cast<std::int16_t>(flicHeight * player.yScale);
    player.rowPad = player.HiColour() ? 0 : RowPad(player.bufWidth);
    player.hDib = player.AllocDib(player.bufWidth, player.bufHeight);
    auto* block = static_cast<BYTE*>(GlobalLock(player.hDib));
    // The handle stays in player.hDib on this return and on the one after the scale tables, so the
    // caller can still free it.
    if (block == nullptr) return 0;
    player.PointInto(block);
    RECT rect{0, 0, static_cast<std::int16_t>(width), 0};
    player.destRect = rect;
    if (player.BuildScaleTables() == 0) return 0;
    return player.hDib;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Six bytes describe the geometry and the rest is the chunk body, which is empty when the
    // input is exactly six bytes long.
    if (size < 6) return 0;
    // The added 1 keeps the animation width from being 0, as the scale divides by it.
    int flicWidth = 1 + (data[0] | ((data[1] & 0x01) << 8));  // 1 ... 512
    int flicHeight = 1 + (data[2] | ((data[3] & 0x01) << 8));
    // data[5] carries three choices: bits 0 to 2 extend the width, bits 5 and 6 pick the depth,
    // bit 7 the device. With 0xA3 the width is 768 + data[4], the depth index is 1 and the device
    // has a palette.
    int width = (data[4] | ((data[5] & 0x07) << 8));  // 0 ... 2047
    bool paletteDevice = (data[5] & 0x80) != 0;
    // Four entries, so that each value of the two-bit index is in range; Rgb565 fills the spare
    // one.
    static constexpr PixelFormat kDepths[] = {PixelFormat::Rgb555, PixelFormat::Rgb565, PixelFormat::Bgr24,
                                              PixelFormat::Rgb565};
    PixelFormat pixels = kHiColour ? kDepths[(data[5] >> 5) & 3] : PixelFormat::Indexed;
    // Without this cap, 512 rows at scale 2047 would ask for 1048064 rows, far more than the
    // 16-bit bufHeight holds.
    if (flicHeight * (static_cast<double>(width) / flicWidth) > 4096) return 0;

    gdi::DeviceSurface surface;
    // The surface is at least one pixel wide even when the player is given width 0.
    surface.Resize(width > 0 ? width : 1, 64);
    surface.paletteDevice = paletteDevice;
    HDC dc = gdi::CreateSurfaceDC(&surface);
    {
        // The inner scope ends the player's life before the device context it holds is deleted.
        FlicPlayer player;
        HGLOBAL block = Prepare(player, dc, flicWidth, flicHeight, width, pixels);
        if (block != 0) {
            Decode(player, ByteView{data + 6, size - 6});
            Decode(player, ByteView{data + 6, size - 6});  // over the picture the first left
        }
        // Tests the player's handle and not block, because Prepare can return 0 after it has
        // allocated.
        if (player.hDib != 0) {
            GlobalUnlock(player.hDib);
            GlobalFree(player.hDib);
        }
    }
    gdi::DeleteSurfaceDC(dc);
    return 0;
}
