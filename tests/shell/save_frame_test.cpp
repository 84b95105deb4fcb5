// File > Save Frame As PNG, its window-size form, and Edit > Copy Frame: the frame on screen,
// read back by libpng and from what the clipboard offers, against pictures worked out by hand.
#include <png.h>

#include "flic/flic_format.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/flic_builder.h"

namespace {

using shelltest::ShellTest;
namespace fs = std::filesystem;
using Rgb = std::vector<std::uint8_t>;

constexpr int kWidth = 4, kHeight = 3;

// The main window's surface: the client area as drawn.
const gdi::DeviceSurface* MainSurface() {
    // The cast holds because ShellTest installs its RecordingBackend, which builds on
    // HeadlessBackend, for as long as a test runs.
    return static_cast<headless::HeadlessBackend&>(platform::CurrentBackend()).SurfaceOf(g_hwndMain);
}

// Colour i is (40 i, 255 - 40 i, 7); each frame's rows differ, so a picture upside down shows.
test::Bytes Picture(int frame) {
    // Frame 1 has the rows 1 2 3 4, 5 0 1 2 and 3 4 5 0. Frame f starts at colour f, so a picture
    // taken from the wrong frame shows too.
    test::Bytes p;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) p.push_back(static_cast<std::uint8_t>((frame + y * kWidth + x) % 6));
    return p;
}

// The channels differ within a colour, so swapped red and blue are noticed: colour 1 is (40, 215,
// 7). Indexes up to 5 stay within a byte, the last being (200, 55, 7).
Rgb Colour(std::uint8_t i) { return {static_cast<std::uint8_t>(40 * i), static_cast<std::uint8_t>(255 - 40 * i), 7}; }

// Turns the indexes into packed RGB, top row first and with no padding between rows: 4 x 3 pixels
// give 36 bytes, the layout that DecodePng and the clipboard image are compared in.
Rgb Expected(int frame) {
    Rgb out;
    for (std::uint8_t i : Picture(frame)) {
        Rgb c = Colour(i);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

class SaveFrameTest : public ShellTest {
protected:
    void WriteFile() {
        test::Bytes colours;
        // The palette body is one packet that skips 0 entries and sets 6, followed by their RGB
        // bytes.
        test::Put16(colours, 1);
        colours.insert(colours.end(), {0, 6});
        for (std::uint8_t i = 0; i < 6; ++i) {
            Rgb c = Colour(i);
            colours.insert(colours.end(), c.begin(), c.end());
        }
        test::FlicBuilder b(kFlcMagic, kWidth, kHeight, 100);
        // Only the first frame carries the palette; the later ones are drawn with the colours it
        // left.
        b.Add({{{COLOR_256, colours}, {FLI_COPY, Picture(0)}}});
        // k % 3 gives the pictures 1, 2, 0, so the ring frame leads back to the first picture.
        for (int k = 1; k <= 3; ++k) b.Add({{{FLI_COPY, Picture(k % 3)}}});  // frame 3: the ring frame
        std::string path = b.Write("built.flc");
        // The copy puts the file where the shell will look for it, under the name from which the
        // default PNG name is made.
        fs::copy_file(path, WorkDir() / "anim.flc", fs::copy_options::overwrite_existing);
    }
};

struct ReadPng {
    bool ok = false;
    int width = 0, height = 0;
    Rgb rgb;
};

// Reads a PNG through libpng's simplified interface. A failure at either step leaves ok false; if
// the file cannot be opened or its header read, the size stays 0 x 0 as well.
ReadPng DecodePng(const fs::path& path) {
    ReadPng out;
    png_image image{};
    // libpng refuses the structure unless the version is set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    // Asks libpng to convert to 8-bit RGB whatever the file holds. It must be set before
    // PNG_IMAGE_SIZE, which works out the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, top row first, the same layout as
    // Expected.
    out.ok = png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
    return out;
}

// Paused on frame 1: Ctrl+S saves it at 4 x 3 under its default name; Ctrl+C offers the same
// picture; Ctrl+Shift+S saves it as the window draws it, each animation pixel a block.
TEST_F(SaveFrameTest, TheFrameShownAtItsOwnSizeAsDrawnAndOnTheClipboard) {
    WriteFile();
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n");  // a client 320 wide
    fs::path own = WorkDir() / "own.png", drawn = WorkDir() / "drawn.png";
    // The answers are used up in order: the first serves the save at 1200, the second the one at
    // 1300.
    backend().fileAnswers.push_back({own.string(), 0});
    backend().fileAnswers.push_back({drawn.string(), 0});
    // First frame and then next frame lands on frame 1 however far playback had got by 1100.
    MenuAt(1100, static_cast<WORD>(IDM_FIRSTFRAME));
    MenuAt(1150, static_cast<WORD>(IDM_NEXTFRAME));
    MenuAt(1200, static_cast<WORD>(IDM_SAVEFRAME));
    MenuAt(1250, static_cast<WORD>(IDM_COPYFRAME));
    MenuAt(1300, static_cast<WORD>(IDM_SAVEFRAMEDRAWN));
    CloseAt(1500);
    RunWinMain("anim.flc");
    EXPECT_TRUE(backend().messageBoxes.empty());

    ASSERT_EQ(backend().fileDialogs.size(), 2u);
    const auto& request = backend().fileDialogs[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.initialName, "anim-2.png");  // frame 1, counted from 1
    EXPECT_EQ(request.initialDir, WorkDir().string());
    EXPECT_EQ(request.defaultExtension, "png");
    EXPECT_NE(request.flags & OFN_OVERWRITEPROMPT, 0u);

    ReadPng png = DecodePng(own);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, kWidth);
    EXPECT_EQ(png.height, kHeight);
    EXPECT_EQ(png.rgb, Expected(1));

    const platform::ClipboardContents& offered = backend().clipboard;
    ASSERT_TRUE(offered.hasImage);
    EXPECT_EQ(offered.image.width, kWidth);
    EXPECT_EQ(offered.image.height, kHeight);
    EXPECT_EQ(offered.image.rgb, Expected(1));

    // The window is made as tall as the picture at its width: 320 x 240, 80 a pixel.
    ReadPng big = DecodePng(drawn);
    ASSERT_TRUE(big.ok);
    ASSERT_EQ(big.width, 320);
    ASSERT_EQ(big.height, 240);
    Rgb small = Expected(1);
    // The width alone sets the scale, 80 here, and it serves both directions because the pixels
    // are drawn square.
    double scale = 320.0 / kWidth;
    // Finds the animation pixel that covers window pixel p: the last one whose block starts at or
    // before p. At scale 80, p = 79 gives 0, p = 80 gives 1 and p = 319 gives 3.
    auto source = [scale](int p, int count) {
        int i = count - 1;
        while (i > 0 && static_cast<int>(scale * i) > p) --i;
        return i;
    };
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x) {
            // Window pixel (100, 200) lies in column 1 and row 2, so its colour starts at byte (2
            // * 4 + 1) * 3 = 27.
            int at = (source(y, kHeight) * kWidth + source(x, kWidth)) * 3;
            // ASSERT ends the test at the first wrong pixel instead of reporting up to 76,800 of
            // them.
            ASSERT_EQ(std::memcmp(&big.rgb[(y * big.width + x) * 3], &small[at], 3), 0) << x << "," << y;
        }
}

// Stopped, the window keeps the last frame; the window-size save is that picture as on screen.
TEST_F(SaveFrameTest, AfterPlaybackTheRetainedFrameIsWhatTheWindowShows) {
    WriteFile();
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n");
    fs::path drawn = WorkDir() / "drawn.png";
    backend().fileAnswers.push_back({drawn.string(), 0});
    MenuAt(1100, static_cast<WORD>(IDM_FIRSTFRAME));
    MenuAt(1150, static_cast<WORD>(IDM_NEXTFRAME));
    MenuAt(1200, static_cast<WORD>(IDM_STOP));
    std::vector<std::uint32_t> screen;
    // Starts at -1 so that a callback that never ran is not taken for a stopped player.
    int playing = -1;
    // Taken after the stop and before the save. The pixels are copied because the window and its
    // surface are gone once RunWinMain returns.
    backend().At(1400, [&screen, &playing] {
        playing = g_playing;
        const gdi::DeviceSurface* surface = MainSurface();
        // With no surface, screen stays empty and the size check below fails.
        if (surface != nullptr) screen.assign(surface->pixels.begin(), surface->pixels.end());
    });
    MenuAt(1450, static_cast<WORD>(IDM_SAVEFRAMEDRAWN));
    CloseAt(1600);
    RunWinMain("anim.flc");
    ASSERT_EQ(playing, 0);
    ReadPng png = DecodePng(drawn);
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(screen.size(), static_cast<std::size_t>(320 * png.height));
    for (int p = 0; p < png.width * png.height; ++p) {
        // Packs the three bytes the way the surface holds a pixel, 0xRRGGBB: (40, 215, 7) becomes
        // 0x28D707.
        std::uint32_t rgb = static_cast<std::uint32_t>(png.rgb[3 * p]) << 16 | png.rgb[3 * p + 1] << 8 | png.rgb[3 * p + 2];
        ASSERT_EQ(rgb, screen[static_cast<std::size_t>(p)]) << "pixel " << p;
    }
}

// A 24-bit file: the frame buffer holds 32-bit pixels. Pixel (x, y) of frame f is
// (10 + 50 f, 20 x, 30 y).
Rgb HiColourExpected(int frame) {
    Rgb out;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            out.insert(out.end(), {static_cast<std::uint8_t>(10 + 50 * frame), static_cast<std::uint8_t>(20 * x),
                                   static_cast<std::uint8_t>(30 * y)});
    return out;
}

TEST_F(SaveFrameTest, HiColourFramesAreSavedAndCopiedExactly) {
    test::FlicBuilder b(0xAF44, kWidth, kHeight, 100);
    b.Depth(24);
    for (int f : {0, 1, 2, 0}) {  // the last: the ring frame
        Rgb rgb = HiColourExpected(f);
        test::Bytes bgr;
        // The file stores each pixel as blue, green, red, so every triple is turned round. No
        // palette chunk is needed.
        for (std::size_t p = 0; p < rgb.size(); p += 3) bgr.insert(bgr.end(), {rgb[p + 2], rgb[p + 1], rgb[p]});
        b.Add({{{FLI_COPY, bgr}}});
    }
    // Makes sure the builder wrote into the working folder, where the bare name given to
    // RunWinMain is looked up.
    ASSERT_EQ(fs::path(b.Write("hi.flc")), WorkDir() / "hi.flc");
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n");
    fs::path drawn = WorkDir() / "drawn.png";
    backend().fileAnswers.push_back({drawn.string(), 0});
    // Which frame is up at the pause is left to timing, so the checks work it out from the picture
    // instead of assuming one.
    MenuAt(1150, static_cast<WORD>(IDM_PAUSE));
    MenuAt(1200, static_cast<WORD>(IDM_STOP));
    std::vector<std::uint32_t> screen;
    backend().At(1400, [&screen] { screen.assign(MainSurface()->pixels.begin(), MainSurface()->pixels.end()); });
    MenuAt(1450, static_cast<WORD>(IDM_SAVEFRAMEDRAWN));
    MenuAt(1500, static_cast<WORD>(IDM_COPYFRAME));
    CloseAt(1600);
    RunWinMain("hi.flc");
    EXPECT_TRUE(backend().messageBoxes.empty());

    ReadPng png = DecodePng(drawn);
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(screen.size(), static_cast<std::size_t>(png.width * png.height));
    for (int p = 0; p < png.width * png.height; ++p) {
        std::uint32_t rgb = static_cast<std::uint32_t>(png.rgb[3 * p]) << 16 | png.rgb[3 * p + 1] << 8 | png.rgb[3 * p + 2];
        ASSERT_EQ(rgb, screen[static_cast<std::size_t>(p)]) << "pixel " << p;
    }
    const platform::ClipboardImage& copied = backend().clipboard.image;
    ASSERT_EQ(copied.rgb.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
    // Red alone tells the frame: 110 gives (110 - 10) / 50 = 2. The full comparison that follows
    // catches a red that fits no frame.
    int frame = (copied.rgb[0] - 10) / 50;
    EXPECT_EQ(copied.rgb, HiColourExpected(frame));
    // The top left pixel on screen must carry the same red, which ties the clipboard picture to
    // the frame the window shows.
    EXPECT_EQ(screen[0] >> 16, 10u + 50u * static_cast<unsigned>(frame)) << "the frame on screen";
}

TEST_F(SaveFrameTest, FailuresGetABoxAndNothingBeforeAFileIsLoaded) {
    WriteFile();
    // The folder does not exist, so the write fails; the shell must not create it either.
    backend().fileAnswers.push_back({(WorkDir() / "missing" / "a.png").string(), 0});
    MenuAt(1100, static_cast<WORD>(IDM_PAUSE));
    MenuAt(1150, static_cast<WORD>(IDM_SAVEFRAME));
    CloseAt(1400);
    RunWinMain("anim.flc");
    ASSERT_EQ(backend().messageBoxes.size(), 1u);
    EXPECT_EQ(backend().messageBoxes[0].text, "Cannot write the PNG file");
    EXPECT_EQ(backend().messageBoxes[0].caption, "** Error **");
    EXPECT_FALSE(fs::exists(WorkDir() / "missing"));

    ForgetRun();
    // ForgetRun clears the recorded effects but not the dialog and the box of the first run.
    // Without Reset they would still be there for the checks that expect none.
    backend().Reset();
    MenuAt(100, static_cast<WORD>(IDM_SAVEFRAME));
    MenuAt(150, static_cast<WORD>(IDM_COPYFRAME));
    CloseAt(300);
    RunWinMain("");
    EXPECT_TRUE(backend().fileDialogs.empty());
    EXPECT_TRUE(backend().messageBoxes.empty());
    EXPECT_EQ(backend().clipboardChanges, 0);
}

}  // namespace
