// The exports read back with other decoders (libwebp's animation decoder, giflib, libpng)
// against pictures worked out by hand from a small animation: every frame exact, the frame
// times, the loop, the transparent index, and files written whole or not at all.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <webp/demux.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "export/export.h"
#include "flic/flic_format.h"
#include "tests/support/flic_builder.h"

namespace {

namespace fs = std::filesystem;
using Rgba = std::vector<std::uint8_t>;

// The picture arrays below are row by row, so each must hold exactly 6 * 4 = 24 indices.
constexpr int kWidth = 6, kHeight = 4;

// Colour i is (i, 0, 10), colour 1 (red1, 0, 10).
test::Chunk Palette(std::uint8_t red1) {
    test::Bytes body;
    test::Put16(body, 1);
    body.push_back(0);
    body.push_back(0);  // 256 colours
    // Red equals the index except for colour 1, so a decoded pixel's red value tells which index
    // it came from.
    for (int i = 0; i < 256; ++i) body.insert(body.end(), {static_cast<std::uint8_t>(i == 1 ? red1 : i), 0, 10});
    return {COLOR_256, body};
}

// The three pictures of the animation, as colour indices.
const test::Bytes kFirst = {2, 2, 0, 0, 2, 2,  //
                            2, 1, 0, 0, 1, 2,  //
                            2, 1, 1, 1, 1, 2,  //
                            2, 2, 2, 2, 2, 2};
// Index 9 is column 3 of row 1 (1 * 6 + 3). It goes from 0 to 7, so with index 0 transparent a
// clear pixel becomes opaque.
test::Bytes Second() {
    test::Bytes p = kFirst;
    p[8] = 0;  // inside: a smaller changed rectangle
    p[9] = 7;
    return p;
}
// Index 7 is column 1 of row 1. It held colour 1 in the picture before and is 0 here, so with
// index 0 transparent an opaque pixel has to become clear again.
test::Bytes Third() {
    test::Bytes p(kWidth * kHeight, 9);
    p[7] = 0;
    return p;
}

// Frames 0 and 1 the same picture, 2 another, 3 with a delay of its own; speed 50 ms:
// they start at 0, 50, 100 and 150, and the pass ends at 150 + 120.
std::string Animation() {
    test::FlicBuilder builder(kFlcMagic, kWidth, kHeight, 50);
    // The palette comes with frame 0 alone; the later frames rely on its colours staying in force,
    // including red 200 for index 1.
    builder.Add({{Palette(200), {FLI_COPY, kFirst}}})
        .Add({{}})
        .Add({{{FLI_COPY, Second()}}})
        .Add({{{FLI_COPY, Third()}}, -1, 0xF1FA, -1, 120})
        .Add({{{FLI_COPY, kFirst}}});  // the ring frame
    return builder.Write("anim.flc");
}

// Gives the RGBA bytes an exact reader should return: index 1 becomes 200, 0, 10, 255. The default
// of -1 matches no index, so everything is opaque. A transparent pixel is four zero bytes, so its
// colour is compared as well as its alpha.
Rgba Expected(const test::Bytes& indices, int transparent = -1) {
    Rgba out;
    for (std::uint8_t i : indices) {
        if (i == transparent) out.insert(out.end(), {0, 0, 0, 0});
        else out.insert(out.end(), {static_cast<std::uint8_t>(i == 1 ? 200 : i), 0, 10, 255});
    }
    return out;
}

// The probe file is written only to learn the temporary directory. The named file is neither
// created nor removed, so a test that needs old content there must write it first.
fs::path Scratch(const std::string& name) {
    fs::path dir = fs::path(test::WriteTemp("probe", {})).parent_path() / "export";
    fs::create_directories(dir);
    return dir / name;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct WebpFrame {
    Rgba rgba;
    // Time from the start of the animation to the end of this frame, not the frame's own duration.
    int endMs;
};

struct ReadWebp {
    bool ok = false;
    int width = 0, height = 0;
    // Starts at a value other than 0, because 0 means looping for ever and must come from the
    // file.
    unsigned loops = 99;
    std::vector<WebpFrame> frames;
};

ReadWebp DecodeWebp(const fs::path& path) {
    ReadWebp out;
    std::string bytes = Bytes(path);
    // WebPData only points into bytes, so that string has to outlive the decoder.
    WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return out;
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr) return out;
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    out.width = static_cast<int>(info.canvas_width);
    out.height = static_cast<int>(info.canvas_height);
    out.loops = info.loop_count;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* rgba = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) break;
        // The decoder owns the canvas and reuses it for the next frame, so the pixels are copied
        // out now.
        out.frames.push_back({Rgba(rgba, rgba + out.width * out.height * 4), timestamp});
    }
    WebPAnimDecoderDelete(decoder);
    out.ok = true;
    return out;
}

// Runs a whole export: Begin, Step until it returns 0, then Finish. When Begin returns 0 the
// export stops there. Otherwise the error is read after Finish, so a failure in either later stage
// is reported too.
GifExportError ExportWebp(const std::string& flic, const fs::path& out, WebpExportOptions options = {}) {
    WebpExport exporter;
    if (exporter.Begin(flic.c_str(), out.c_str(), options) == 0) return exporter.Error();
    while (exporter.Step() != 0) {
    }
    exporter.Finish();
    return exporter.Error();
}

TEST(WebpExport, EveryFrameExactAtItsPlaybackTimeAndTheFileLoops) {
    for (int transparent : {-1, 0}) {
        SCOPED_TRACE(transparent);
        fs::path out = Scratch("anim.webp");
        WebpExportOptions options;
        options.transparent = transparent;
        ASSERT_EQ(ExportWebp(Animation(), out, options), GifExportError::None);
        ReadWebp webp = DecodeWebp(out);
        ASSERT_TRUE(webp.ok);
        EXPECT_EQ(webp.width, kWidth);
        EXPECT_EQ(webp.height, kHeight);
        EXPECT_EQ(webp.loops, 0u);  // for ever
        // Frames 0 and 1 are one frame of 100 ms; frame 3 lasts its own 120 ms.
        ASSERT_EQ(webp.frames.size(), 3u);
        // End times add up: 50 + 50 for the merged pair, then 100 + 50, then 150 + 120.
        EXPECT_EQ(webp.frames[0].endMs, 100);
        EXPECT_EQ(webp.frames[1].endMs, 150);
        EXPECT_EQ(webp.frames[2].endMs, 270);
        EXPECT_EQ(webp.frames[0].rgba, Expected(kFirst, transparent));
        EXPECT_EQ(webp.frames[1].rgba, Expected(Second(), transparent));
        EXPECT_EQ(webp.frames[2].rgba, Expected(Third(), transparent));
    }
}

TEST(WebpExport, ScaledPicturesAndFailuresLeaveNothingBehind) {
    fs::path out = Scratch("wide.webp");
    WebpExportOptions options;
    // Only the width is set; the height is expected to follow in proportion, 8 rows for 12
    // columns.
    options.width = 2 * kWidth;
    ASSERT_EQ(ExportWebp(Animation(), out, options), GifExportError::None);
    ReadWebp webp = DecodeWebp(out);
    ASSERT_EQ(webp.width, 2 * kWidth);
    ASSERT_EQ(webp.height, 2 * kHeight);
    ASSERT_FALSE(webp.frames.empty());
    // Each source pixel should cover a 2 x 2 block. Output pixel (7, 5) comes from column 3 of row
    // 2, which is pixel 2 * 6 + 3 = 15, at byte 60.
    Rgba small = Expected(kFirst);
    for (int y = 0; y < webp.height; ++y)
        for (int x = 0; x < webp.width; ++x)
            ASSERT_EQ(std::memcmp(&webp.frames[0].rgba[(y * webp.width + x) * 4], &small[(y / 2 * kWidth + x / 2) * 4], 4), 0)
                << x << "," << y;

    EXPECT_EQ(ExportWebp(test::WriteTemp("text.flc", {'n', 'o'}), Scratch("no.webp")), GifExportError::NotFlic);
    // Scratch creates its own directory but not "missing" below it, so the output has nowhere to
    // go.
    EXPECT_EQ(ExportWebp(Animation(), Scratch("missing") / "a.webp"), GifExportError::CannotCreate);
    // Abandoned half way: no file, and an old one stays as it was.
    fs::path kept = Scratch("kept.webp");
    // The unnamed stream closes at the end of this statement, so the old content is on disk before
    // Begin runs.
    std::ofstream(kept) << "old";
    WebpExport exporter;
    ASSERT_EQ(exporter.Begin(Animation().c_str(), kept.c_str(), {}), 1);
    exporter.Step();
    exporter.Abandon();
    EXPECT_EQ(Bytes(kept), "old");
    EXPECT_FALSE(fs::exists(Scratch("no.webp")));
    // The scan covers the whole shared directory, so a temporary left by the earlier exports here
    // is caught as well.
    for (const auto& entry : fs::directory_iterator(kept.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".zoetrix-new"), std::string::npos) << entry.path();
}

TEST(GifExport, ATransparentIndexShowsThroughInEveryFrameAndTheRestIsExact) {
    fs::path out = Scratch("anim.gif");
    GifExportOptions options;
    options.transparent = 0;
    GifExport exporter;
    ASSERT_EQ(exporter.Begin(Animation().c_str(), out.c_str(), options), 1);
    // No Step comes first, so Finish alone has to write all three pictures.
    ASSERT_EQ(exporter.Finish(), 1);

    int error = 0;
    GifFileType* gif = DGifOpenFileName(out.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    const test::Bytes* pictures[] = {&kFirst, nullptr, nullptr};
    test::Bytes second = Second(), third = Third();
    pictures[1] = &second;
    pictures[2] = &third;
    ASSERT_EQ(gif->ImageCount, 3);
    for (int n = 0; n < gif->ImageCount; ++n) {
        SCOPED_TRACE(n);
        const SavedImage& image = gif->SavedImages[n];
        GraphicsControlBlock control{};
        // This fails for a picture without a graphics control block, which holds the disposal mode
        // and transparent index checked below.
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, n, &control), GIF_OK);
        // Whole, and cleared before the next, so what was opaque before does not show through.
        EXPECT_EQ(image.ImageDesc.Width * image.ImageDesc.Height, kWidth * kHeight);
        EXPECT_EQ(control.DisposalMode, DISPOSE_BACKGROUND);
        ASSERT_GE(control.TransparentColor, 0);
        // A picture's own colour map takes precedence over the file's shared one.
        const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
        Rgba shown;
        for (int p = 0; p < kWidth * kHeight; ++p) {
            int index = image.RasterBits[p];
            const GifColorType& c = map->Colors[index];
            // Colours are compared rather than indices, and the transparent index is the one the
            // file names, so the exporter may number its palette differently from the animation.
            if (index == control.TransparentColor) shown.insert(shown.end(), {0, 0, 0, 0});
            else shown.insert(shown.end(), {c.Red, c.Green, c.Blue, 255});
        }
        EXPECT_EQ(shown, Expected(*pictures[n], 0));
    }
    DGifCloseFile(gif, &error);
}

struct ReadPng {
    bool ok = false;
    bool alpha = false;
    Rgba rgba;
};

ReadPng DecodePng(const fs::path& path) {
    ReadPng out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    // The alpha flag describes the file only until the next line asks for RGBA output, so it is
    // saved first. The buffer size depends on the requested format and has to be computed after
    // that.
    out.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    out.ok = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
    return out;
}

// WritePngFile gets only pixels, so whether the file has alpha must follow from them. Index 0
// occurs four times in the first picture and gives alpha; index 9 does not occur, and the file
// stays opaque.
TEST(PngFile, OpaqueOrWithAlphaAndReplacedWholeOrNotAtAll) {
    struct Case {
        int transparent;
        bool alpha;
    } cases[] = {{-1, false}, {0, true}, {9, false}};  // no pixel of index 9: stays opaque
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transparent);
        FramePicture picture;
        ASSERT_TRUE(DecodeFramePicture(Animation(), 0, -1, picture));
        if (c.transparent >= 0) {
            // The picture holds no indices, so kFirst tells which pixels to clear. All four bytes
            // become 0, as Expected has them.
            for (std::size_t p = 0; p < kFirst.size(); ++p)
                if (kFirst[p] == c.transparent) std::fill_n(&picture.rgba[4 * p], 4, 0);
        }
        fs::path out = Scratch("frame.png");
        std::ofstream(out) << "an older file";
        ASSERT_TRUE(WritePngFile(picture, out.string()));
        ReadPng png = DecodePng(out);
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.alpha, c.alpha);
        EXPECT_EQ(png.rgba, Expected(kFirst, c.transparent));
    }
    // Frame 2 decoded from the start; a stop past the last is the last.
    FramePicture picture;
    ASSERT_TRUE(DecodeFramePicture(Animation(), 2, -1, picture));
    EXPECT_EQ(picture.rgba, Expected(Second()));
    // The last picture is the third one, not the ring frame, which would show the first picture
    // again.
    ASSERT_TRUE(DecodeFramePicture(Animation(), 100, -1, picture));
    EXPECT_EQ(picture.rgba, Expected(Third()));

    EXPECT_FALSE(WritePngFile(picture, (Scratch("missing") / "a.png").string()));
    EXPECT_FALSE(fs::exists(Scratch("missing") / "a.png"));
    // A picture with no pixels must be refused without touching the file already there.
    FramePicture empty;
    fs::path kept = Scratch("kept.png");
    std::ofstream(kept) << "old";
    EXPECT_FALSE(WritePngFile(empty, kept.string()));
    EXPECT_EQ(Bytes(kept), "old");
}

}  // namespace
