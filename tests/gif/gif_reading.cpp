/*
 * Reduces a GIF file and a flic in playback to one common form, whole pictures of packed colours.
 * ReadGifFile has giflib decode everything, then paints the images in file order onto one running
 * screen and keeps a copy of it after each; ReadExtensions fills in an image's transparency before
 * its pixels are painted. PlayFrames steps an offscreen player forward and looks each displayed
 * row up in the colours in effect at that frame.
 */
#include "tests/gif/gif_reading.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "gif/player_frames.h"
#include "offscreen/offscreen_player.h"

namespace gtest_gif {

namespace {

// Collects what the extension blocks before one image say. The loop flag belongs to the file, so
// it goes into `gif` whichever image carries it.
void ReadExtensions(const SavedImage& saved, ReadGif& gif, ReadImage& image) {
    for (int e = 0; e < saved.ExtensionBlockCount; ++e) {
        const ExtensionBlock& block = saved.ExtensionBlocks[e];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < saved.ExtensionBlockCount) {
            // The identifier and its loop count are separate blocks, so the count is read from the
            // next one: bytes 1, 0, 0 are a count of 0.
            const ExtensionBlock& data = saved.ExtensionBlocks[e + 1];
            gif.loopsForEver = data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
        }
    }
    // An image without a graphics control block keeps these values: no delay, no disposal and
    // transparent index -1.
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    for (int e = 0; e < saved.ExtensionBlockCount; ++e) {
        if (saved.ExtensionBlocks[e].Function == GRAPHICS_EXT_FUNC_CODE)
            DGifExtensionToGCB(saved.ExtensionBlocks[e].ByteCount, saved.ExtensionBlocks[e].Bytes, &control);
    }
    image.delayCs = control.DelayTime;
    image.transparent = control.TransparentColor;
    image.disposal = control.DisposalMode;
}

}  // namespace

ReadGif ReadGifFile(const std::string& path) {
    ReadGif gif;
    int error = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &error);
    if (file == nullptr) return gif;
    if (DGifSlurp(file) != GIF_OK) {
        DGifCloseFile(file, &error);
        return gif;
    }
    gif.width = file->SWidth;
    gif.height = file->SHeight;
    gif.globalTable = file->SColorMap != nullptr;
    if (file->SColorMap != nullptr) {
        for (int i = 0; i < file->SColorMap->ColorCount; ++i) {
            const GifColorType& c = file->SColorMap->Colors[i];
            gif.globalColours.insert(gif.globalColours.end(), {c.Red, c.Green, c.Blue});
        }
    }
    // Colours fill only the low 24 bits, so an undrawn pixel differs even from white, 0x00FFFFFF.
    Picture screen(static_cast<std::size_t>(gif.width) * gif.height, 0xFFFFFFFF);  // not drawn yet
    bool ok = true;
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& saved = file->SavedImages[i];
        const GifImageDesc& d = saved.ImageDesc;
        ReadImage image{d.Left, d.Top, d.Width, d.Height, d.ColorMap != nullptr, -1, 0, 0, {}};
        ReadExtensions(saved, gif, image);
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : file->SColorMap;
        // With a screen 320 wide, Left 10 and Width 320 reach 330 and are refused. Once false,
        // `ok` also stops the drawing of later images, though they are still recorded.
        if (map == nullptr || d.Left + d.Width > gif.width || d.Top + d.Height > gif.height) ok = false;
        for (int y = 0; ok && y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                int index = saved.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
                // A skipped pixel keeps what earlier images drew. Raster bytes are 0 to 255, so -1
                // matches none.
                if (index == image.transparent) continue;
                if (index >= map->ColorCount) ok = false;
                // The clamp keeps the rest of the row inside the table: index 20 of 16 colours
                // reads entry 15, and the file is already marked bad.
                const GifColorType& c = map->Colors[std::min(index, map->ColorCount - 1)];
                screen[static_cast<std::size_t>(d.Top + y) * gif.width + d.Left + x] =
                    static_cast<std::uint32_t>(c.Red) << 16 | c.Green << 8 | c.Blue;
            }
        }
        image.shown = screen;
        gif.images.push_back(std::move(image));
    }
    DGifCloseFile(file, &error);
    gif.ok = ok;
    return gif;
}

PlayerFrames PlayFrames(const std::string& flic, int clientWidth, bool paletteDevice) {
    PlayerFrames out;
    OffscreenPlayer offscreen;
    FlicPlayer& player = offscreen.player;
    OffscreenClient client;
    client.width = clientWidth;
    client.paletteDevice = paletteDevice;
    if (!offscreen.Open(flic) || offscreen.Attach(client) == 0) return out;
    out.width = player.bufWidth;
    out.height = player.bufHeight;
    out.periodMs = player.header.speed;
    // Frame 0 is on display once the client is attached, so NextFrame runs only from k = 1. A
    // header count of 0 still gives one picture.
    for (int k = 0; k < std::max<int>(player.header.frames, 1); ++k) {
        if (k > 0) {
            // A flic shorter than its header says ends the list early.
            if (!FrameLeft(player.hFile)) break;
            player.NextFrame();
        }
        // Fetched again for each frame, because a frame may change the palette.
        Colours colours = ColoursInEffect(player);
        Picture picture;
        for (int y = 0; y < player.bufHeight; ++y) {
            const BYTE* row = DisplayRow(player, y);
            for (int x = 0; x < player.bufWidth; ++x) {
                const BYTE* c = &colours[3 * row[x]];
                picture.push_back(static_cast<std::uint32_t>(c[0]) << 16 | c[1] << 8 | c[2]);
            }
        }
        out.frames.push_back(std::move(picture));
        out.colours.emplace_back(colours.begin(), colours.end());
    }
    return out;
}

}  // namespace gtest_gif
