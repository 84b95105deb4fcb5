// zoetrix-tool thumbnail: a PNG of an animation for file managers, of its first frame that is
// not a single colour (many animations fade in from black), N pixels on its longer side; with
// --transparent INDEX that colour index of an 8-bit file is fully transparent.
//
// A file manager runs this on every file a user passes, so its cost is bounded whatever the file
// says: the frames are decoded at the thumbnail's size (the scale tables scale while decoding),
// and the search looks at the first 2 s of playback or 300 frames at most, then takes frame 0.
#include <QImage>
#include <algorithm>
#include <cstdio>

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

// RGB, or RGBA when an index is transparent.
QImage Picture(const FlicPlayer& player, int transparent) {
    FramePicture picture = PictureOf(player, transparent);
    bool alpha = transparent != kNoTransparent;
    QImage image(picture.width, picture.height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    int bytes = alpha ? 4 : 3;
    for (int r = 0; !image.isNull() && r < picture.height; ++r) {
        const std::uint8_t* row = &picture.rgba[static_cast<std::size_t>(r) * picture.width * 4];
        uchar* out = image.scanLine(r);
        for (int c = 0; c < picture.width; ++c) std::memcpy(out + bytes * c, row + 4 * c, static_cast<std::size_t>(bytes));
    }
    return image;
}

bool SingleColour(const QImage& image) {
    int bytes = image.depth() / 8;
    for (int r = 0; r < image.height(); ++r) {
        const uchar* row = image.constScanLine(r);
        for (int c = 1; c < image.width(); ++c)
            if (std::memcmp(row + bytes * c, image.constScanLine(0), static_cast<std::size_t>(bytes)) != 0) return false;
    }
    return true;
}

constexpr int kSearchFrames = 300;
constexpr DWORD kSearchMs = 2000;

// Frame 0 by Attach, then the frames of the first pass until one shows more than one colour,
// within the search's bounds.
QImage ChooseFrame(FlicPlayer& player, int transparent) {
    QImage first = Picture(player, transparent);
    QImage picture = first;
    DWORD shownAt = 0;
    for (int n = 1; SingleColour(picture) && n < player.header.frames && n <= kSearchFrames && FrameLeft(player.hFile); ++n) {
        shownAt += std::min(FrameSpeed(player), kSearchMs + 1);  // frame n comes a period after n - 1
        if (shownAt > kSearchMs) break;
        player.NextFrame();
        picture = Picture(player, transparent);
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
        QImage picture = ChooseFrame(player, static_cast<int>(transparent));
        // The sides from the file's own size, so that the decoded picture's rounding is not kept.
        auto side = [&](long length) { return std::max(1, static_cast<int>((2L * length * size + longer) / (2L * longer))); };
        QImage thumbnail = picture.scaled(side(player.flicWidth), side(player.flicHeight), Qt::IgnoreAspectRatio,
                                          Qt::SmoothTransformation);
        if (thumbnail.isNull() || !thumbnail.save(QString::fromStdString(out), "PNG")) {
            std::remove(out.c_str());
            result = Fail("thumbnail: '" + out + "': cannot write the PNG file");
        } else {
            std::printf("width: %d\nheight: %d\n", thumbnail.width(), thumbnail.height());
        }
    }
    return result;
}
