// zoetrix-tool export: the frame buffer after every frame, as the player decodes it at a given
// client width. PNG files in RGB with a list of their start times, one raw file of colour
// indices and colours per frame, or one animated GIF or lossless WebP of a pass.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "export/export.h"
#include "gif/gif_export.h"
#include "gif/player_frames.h"
#include "platform/gdi/device_surface.h"
#include "player/flic_player.h"
#include "tools/zoetrix-tool/commands.h"
#include "tools/zoetrix-tool/progress_line.h"
#include "tools/zoetrix-tool/tool_support.h"

namespace {

constexpr const char* kUsage =
    "usage: zoetrix-tool export FILE --out DIR [--width W] [--format png|raw|rgb|gif|webp|wav] [--palette-device]"
    " [--frames K] [--transparent INDEX] [--aspect] (gif, webp, wav: --out OUT.gif, OUT.webp, OUT.wav)";

struct ExportOptions {
    std::string file;
    std::string outDir;
    long width = -1;  // client width; -1: the animation's
    std::string format = "png";
    bool paletteDevice = false;
    long frames = -1;  // frames 0 ... K - 1; -1: all, to the ring frame
    long transparent = kNoTransparent;  // a colour index shown fully transparent
    bool aspect = false;  // pixels at the file's aspect, the height following from the width
};

// The formats that ExportPass writes, where --out names a file. wav also gives a single file but
// is tested for separately, because --transparent is allowed for these two and refused for wav.
bool OneFile(const std::string& format) { return format == "gif" || format == "webp"; }

// An empty `error` is what signals success at the end, so the caller must pass it in empty.
bool ParseExportOptions(const Args& args, ExportOptions& options, std::string& error) {
    std::string& format = options.format;
    if (!ParseOptions(args,
                      {Text("--out", &options.outDir), Number("--width", &options.width, 1, 0x7FFF),
                       Number("--frames", &options.frames, 1, 0x7FFF), Text("--format", &format),
                       Flag("--palette-device", &options.paletteDevice),
                       Number("--transparent", &options.transparent, 0, 255), Flag("--aspect", &options.aspect)},
                      options.file, error))
        return false;
    // One chain, so the first rule broken gives the message. The format is checked first because
    // the later tests and their texts depend on it.
    if (format != "png" && format != "raw" && format != "rgb" && format != "gif" && format != "webp" && format != "wav")
        error = "--format wants png, raw, rgb, gif, webp or wav";
    else if (options.outDir.empty())
        error = OneFile(format) || format == "wav" ? "--out OUT." + format + " is needed" : "--out DIR is needed";
    else if (options.transparent != kNoTransparent && format != "png" && !OneFile(format))
        error = "--transparent is for png, gif and webp";
    else if (options.aspect && (OneFile(format) || format == "wav"))
        error = "--aspect is for png, raw and rgb";
    return error.empty();
}

// One record per frame with nothing between records: a reader needs the width and height that
// ExportFrames prints to find where each frame starts.
bool AppendRgb(const FlicPlayer& player, std::FILE* out) {
    std::vector<BYTE> rgb = RgbPixels(player);
    return std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
}

// A record is bufHeight rows of bufWidth index bytes, then the colours in effect for that frame,
// since the palette can change between frames. At 320x200 that is 64000 bytes before the colours.
// One byte per pixel holds only for indexed files; RunExport turns the others away before this is
// reached.
bool AppendRaw(const FlicPlayer& player, std::FILE* out) {
    for (int r = 0; r < player.bufHeight; ++r) {
        if (std::fwrite(DisplayRow(player, r), 1, static_cast<std::size_t>(player.bufWidth), out) !=
            static_cast<std::size_t>(player.bufWidth))
            return false;
    }
    Colours rgb = ColoursInEffect(player);
    return std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
}

// An empty frame buffer (a width far below the animation's) has no picture to write.
bool WritePng(const FlicPlayer& player, int transparent, const std::string& path) {
    // Counts as success, so ExportFrames goes on to the next frame instead of stopping the export.
    if (player.bufWidth <= 0 || player.bufHeight <= 0) return true;
    return WritePngFile(PictureOf(player, transparent), path);
}

// Leading zeros keep the names in frame order when sorted as text: frame 7 gives frame-00007.png.
// The buffer has room for any int.
std::string PngName(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frame);
    return name;
}

// DIR/frames.txt: each PNG file's name and the time it starts in playback, in ms, a line each.
bool WriteFrameTimes(const std::vector<std::uint64_t>& starts, const std::string& dir) {
    std::string text;
    // The position in `starts` doubles as the file number. That holds because ExportFrames adds
    // one start per frame and numbers its files from 0 in step with it.
    for (std::size_t n = 0; n < starts.size(); ++n) text += PngName(static_cast<int>(n)) + " " + std::to_string(starts[n]) + "\n";
    ReplacedFile file;
    // Begin, Write and Commit must run in this order, and the chain stops at the first that fails,
    // so a text that was not fully written is never committed.
    return file.Begin((std::filesystem::path(dir) / "frames.txt").string()) && file.Write(text.data(), text.size()) &&
           file.Commit();
}

// Frame 0 by Attach, then NextFrame to the ring frame; the frame buffer written after each, to
// `stream` (raw or rgb) or as PNG files.
int ExportFrames(FlicPlayer& player, const ExportOptions& options, std::FILE* stream) {
    // `last` is the index of the last frame, itself included. For a header of 10 frames, --frames
    // 3 gives last = 2 and three pictures, while no --frames gives last = 10 and eleven, the ring
    // frame being the extra one. A larger K is capped at the ring frame.
    long last = options.frames > 0 ? std::min<long>(options.frames - 1, player.header.frames) : player.header.frames;
    int written = 0;
    FrameClock clock;
    std::vector<std::uint64_t> starts;
    ProgressLine progress("export");
    for (long n = 0; n <= last; ++n) {
        if (n > 0) {
            // When no further frame is left in the file the loop ends without an error, and the
            // printed count is of the frames written so far.
            if (!FrameLeft(player.hFile)) break;
            player.NextFrame();
        }
        // Asked before the clock is told of this frame, so that the entry is the time the frame
        // begins and not the time it ends.
        starts.push_back(clock.Start());
        clock.Shown(player);
        // A null stream means png, as RunExport opens one for raw and rgb only.
        bool ok = stream == nullptr ? WritePng(player, static_cast<int>(options.transparent),
                                               (std::filesystem::path(options.outDir) / PngName(written)).string())
                  : options.format == "raw" ? AppendRaw(player, stream)
                                            : AppendRgb(player, stream);
        // The stream can be left open on this return: RunExport closes it whatever the result.
        if (!ok) return Fail("cannot write frame " + std::to_string(n) + " to '" + options.outDir + "'");
        ++written;
        progress.Show(static_cast<int>(n + 1), static_cast<int>(last + 1));
    }
    // Written last, so the list appears only after every picture in it has been dealt with.
    if (stream == nullptr && !WriteFrameTimes(starts, options.outDir))
        return Fail("cannot write '" + options.outDir + "/frames.txt'");
    std::printf("frames: %d\nwidth: %d\nheight: %d\n", written, player.bufWidth, player.bufHeight);
    return 0;
}

}  // namespace

std::string NotPaletteIndices(const std::string& file) {
    return "export: '" + file + "': --transparent names a colour index, and this file's pixels are not indices";
}

// One pass as an animated GIF or WebP, through the exports the player's window uses.
template <typename Export, typename Options>
int ExportPass(const ExportOptions& options) {
    // The tool's own reasons for a file it cannot show, from a look at the file first.
    FlicPlayer probe;
    // The exporter is given the file's name and not this player, so the probe serves only the
    // checks and the messages here.
    if (std::string why; !OpenFlic(probe, "export", options.file, why)) return Fail(why);
    if (options.transparent != kNoTransparent && !PalettePixels(probe)) return Fail(NotPaletteIndices(options.file));
    Options pass;
    // The -1 defaults of width and frames are passed on as they are.
    pass.width = static_cast<int>(options.width);
    pass.paletteDevice = options.paletteDevice;
    pass.maxFrames = static_cast<int>(options.frames);
    pass.transparent = static_cast<int>(options.transparent);
    Export exporter;
    bool ok = exporter.Begin(options.file.c_str(), options.outDir.c_str(), pass) != 0;
    if (ok) {
        ProgressLine progress("export");
        while (exporter.Step() != 0) progress.Show(exporter.FramesDone(), exporter.FrameCount());
        // The Step that returned 0 was not shown. Giving the done count as the total too ends the
        // line with equal numbers, even when fewer frames came than FrameCount announced.
        progress.Show(exporter.FramesDone(), exporter.FramesDone());
        // Step returning 0 says only that there are no more steps; whether the export succeeded is
        // decided by Finish.
        ok = exporter.Finish() != 0;
    }
    // Lack of memory gets the tool's own message, which names the width: the one asked for, or the
    // animation's when none was given. WebpExport reports through the same error type, so one test
    // serves both.
    if (!ok && exporter.Error() == GifExportError::NoMemory)
        return Fail(CannotShow(probe, "export", options.file, pass.width >= 0 ? pass.width : probe.flicWidth));
    if (!ok)
        return Fail("export: '" + options.outDir + "': " + GifExportErrorText(exporter.Error()));
    std::printf("frames: %d\nwidth: %d\nheight: %d\n", exporter.FramesDone(), exporter.Width(), exporter.Height());
    return 0;
}

int RunExport(const Args& args) {
    ExportOptions options;
    std::string error;
    if (!ParseExportOptions(args, options, error)) return Fail(error + "; " + kUsage);
    // These three formats must leave before the code below, which would create a directory under
    // the name meant for the output file.
    if (options.format == "gif") return ExportPass<GifExport, GifExportOptions>(options);
    if (options.format == "webp") return ExportPass<WebpExport, WebpExportOptions>(options);
    if (options.format == "wav") return ExportWav(options.file, options.outDir);
    std::error_code ec;
    std::filesystem::create_directories(options.outDir, ec);
    // The error code above is not looked at, because what counts is whether the directory is there
    // now, be it new or old.
    if (!std::filesystem::is_directory(options.outDir)) return Fail("cannot create '" + options.outDir + "'");

    OffscreenPlayer offscreen(g_player);
    FlicPlayer& player = offscreen.player;
    if (std::string why; !OpenFlic(player, "export", options.file, why)) return Fail(why);
    if (options.transparent != kNoTransparent && !PalettePixels(player)) return Fail(NotPaletteIndices(options.file));
    // AppendRaw writes one byte per pixel followed by the palette, which cannot describe pixels
    // that are colours themselves.
    if (options.format == "raw" && player.HiColour())
        return Fail("export: '" + options.file + "': its pixels are " + std::to_string(PixelDepth(player.pixels)) +
                    "-bit colours, not colour indices: use --format rgb");
    int width = options.width >= 0 ? static_cast<int>(options.width) : player.flicWidth;
    // Has to come before ToolClient and Attach, which use the player as it stands, since the
    // picture's height depends on the aspect.
    if (options.aspect) player.aspect = FileAspect(player.header);
    HGLOBAL block = offscreen.Attach(ToolClient(width, player, options.paletteDevice));
    int result = 0;
    if (block == 0) {
        result = Fail(CannotShow(player, "export", options.file, width));
    } else {
        std::FILE* stream = nullptr;
        std::string name = "frames." + options.format;
        if (options.format != "png") stream = std::fopen((std::filesystem::path(options.outDir) / name).c_str(), "wb");
        if (options.format != "png" && stream == nullptr) {
            result = Fail("cannot write '" + options.outDir + "/" + name + "'");
        } else {
            result = ExportFrames(player, options, stream);
            // fclose writes out what is still buffered, so a full disk may show only here. It
            // stands before the test of `result` so that the stream is closed after a failed
            // export too, and a failure already reported is not reported twice.
            if (stream != nullptr && std::fclose(stream) != 0 && result == 0) result = Fail("cannot write " + name);
        }
    }
    return result;
}
