// zoetrix-tool thumbnail: a PNG of an animation for file managers, of its first frame that is
// not a single colour (many animations fade in from black), N pixels on its longer side; with
// --transparent INDEX that colour index of an 8-bit file is fully transparent.
//
// A file manager runs this on every file a user passes, so its cost is bounded whatever the file
// says: the frames are decoded at the thumbnail's size (the scale tables scale while decoding),
// and the search looks at the first 2 s of playback or 300 frames at most, then takes frame 0.
#include <webp/encode.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "export/export.h"
#include "gif/player_frames.h"
#include "tools/zoetrix-tool/commands.h"
#include "tools/zoetrix-tool/tool_support.h"

namespace {

constexpr const char* kUsage = "usage: zoetrix-tool thumbnail FILE OUT.png [--size N] [--transparent INDEX]";

// The second name on the command line is the output; the options parser takes one FILE.
bool TakeOutput(Args& args, std::string& out) {
    int names = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--size" || args[i] == "--transparent") {
            ++i;
        } else if (!args[i].starts_with("--") && ++names == 2) {
            out = args[i];
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

bool SingleColour(const FramePicture& picture) {
    const std::uint8_t* first = picture.rgba.data();
    for (std::size_t i = 4; i < picture.rgba.size(); i += 4)
        if (std::memcmp(first + i, first, 4) != 0) return false;
    return true;
}

// `picture` at width x height through libwebp's rescaler: each pixel the average of the ones it
// covers when shrinking, interpolated when enlarging, with alpha premultiplied meanwhile.
bool Resize(FramePicture& picture, int width, int height) {
    if (width == picture.width && height == picture.height) return true;
    WebPPicture work;
    if (!WebPPictureInit(&work)) return false;
    work.use_argb = 1;
    work.width = picture.width;
    work.height = picture.height;
    bool ok = WebPPictureImportRGBA(&work, picture.rgba.data(), picture.width * 4) &&
              WebPPictureRescale(&work, width, height);
    if (ok) {
        picture.width = width;
        picture.height = height;
        picture.rgba.resize(static_cast<std::size_t>(width) * height * 4);
        std::uint8_t* out = picture.rgba.data();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x, out += 4) {
                std::uint32_t argb = work.argb[static_cast<std::size_t>(y) * work.argb_stride + x];
                out[0] = static_cast<std::uint8_t>(argb >> 16);
                out[1] = static_cast<std::uint8_t>(argb >> 8);
                out[2] = static_cast<std::uint8_t>(argb);
                out[3] = static_cast<std::uint8_t>(argb >> 24);
            }
        }
    }
    WebPPictureFree(&work);
    return ok;
}

constexpr int kSearchFrames = 300;
constexpr DWORD kSearchMs = 2000;

// Frame 0 by Attach, then the frames of the first pass until one shows more than one colour,
// within the search's bounds.
FramePicture ChooseFrame(FlicPlayer& player, int transparent) {
    FramePicture first = PictureOf(player, transparent);
    FramePicture picture = first;
    DWORD shownAt = 0;
    for (int n = 1; SingleColour(picture) && n < player.header.frames && n <= kSearchFrames && FrameLeft(player.hFile); ++n) {
        shownAt += std::min(FrameSpeed(player), kSearchMs + 1);  // frame n comes a period after n - 1
        if (shownAt > kSearchMs) break;
        player.NextFrame();
        picture = PictureOf(player, transparent);
    }
    return SingleColour(picture) ? first : picture;
}

}  // namespace

int RunThumbnail(const Args& arguments) {
    Args args = arguments;
    std::string out;
    std::string file;
    std::string error;
    long size = 256;
    long transparent = kNoTransparent;
    if (!TakeOutput(args, out)) return Fail("thumbnail: no OUT.png given; " + std::string(kUsage));
    if (!ParseOptions(args, {Number("--size", &size, 1, 4096), Number("--transparent", &transparent, 0, 255)}, file, error)) return Fail(error + "; " + kUsage);

    OffscreenPlayer offscreen(g_player);
    FlicPlayer& player = offscreen.player;
    if (std::string why; !OpenFlic(player, "thumbnail", file, why)) return Fail(why);
    if (transparent != kNoTransparent && !PalettePixels(player))
        return Fail("thumbnail: '" + file + "': --transparent names a colour index, and this file's pixels are not indices");
    // Decoded at the thumbnail's size, never larger than the file's own.
    long longer = std::max<long>(player.flicWidth, player.flicHeight);
    int width = static_cast<int>(std::clamp<long>((player.flicWidth * size + longer - 1) / std::max(longer, 1L), 1,
                                                  std::max<int>(player.flicWidth, 1)));
    HGLOBAL block = offscreen.Attach(ToolClient(width, player, false));
    int result = 0;
    if (block == 0 || player.bufWidth <= 0 || player.bufHeight <= 0) {
        result = Fail(CannotShow(player, "thumbnail", file, width));
    } else {
        FramePicture thumbnail = ChooseFrame(player, static_cast<int>(transparent));
        // The sides from the file's own size, so that the decoded picture's rounding is not kept.
        auto side = [&](long length) { return std::max(1, static_cast<int>((2L * length * size + longer) / (2L * longer))); };
        if (!Resize(thumbnail, side(player.flicWidth), side(player.flicHeight)) || !WritePngFile(thumbnail, out)) {
            std::remove(out.c_str());
            result = Fail("thumbnail: '" + out + "': cannot write the PNG file");
        } else {
            std::printf("width: %d\nheight: %d\n", thumbnail.width, thumbnail.height);
        }
    }
    return result;
}
