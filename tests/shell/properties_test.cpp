// File > Properties: its text against hand-worked figures of a built file and of a real one, its
// palette grid (read back from the dialog's pixels) against the colours the files hold, following
// steps, and what becomes of it when the file goes, is hi-colour or has a very long name.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "flic/flic_format.h"
#include "platform/user/input.h"
#include "shell/window_procs.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/flic_builder.h"
#include "tests/support/sample_files.h"

namespace {

using shelltest::ShellTest;
namespace fs = std::filesystem;
using Colours = std::vector<std::uint32_t>;  // 0xRRGGBB, 256 of them

constexpr int kSide = 16;

// Entry i of the first palette, and entries 10 ... 12 as the second frame changes them.
std::uint32_t FirstColour(int i) {
    return static_cast<std::uint32_t>(i << 16 | (255 - i) << 8 | ((i * 37) & 255));
}
constexpr std::uint32_t kChanged[3] = {0xC86432, 0x010203, 0xFAFA00};

// 16 x 16, three frames at 100 ms: a whole palette and picture, then three colours changed,
// then the same picture again; the ring frame changes nothing.
test::Bytes PaletteFile() {
    test::FlicBuilder b(0xAF12, kSide, kSide, 100);
    test::Bytes all;
    test::Put16(all, 1);
    all.insert(all.end(), {0, 0});  // skip 0, 256 colours
    for (int i = 0; i < 256; ++i) {
        std::uint32_t c = FirstColour(i);
        all.insert(all.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
    }
    test::Bytes pixels(kSide * kSide);
    for (int p = 0; p < kSide * kSide; ++p) pixels[p] = static_cast<std::uint8_t>(p);
    b.Add({{{COLOR_256, all}, {FLI_COPY, pixels}}});
    test::Bytes some;
    test::Put16(some, 1);
    some.insert(some.end(), {10, 3});
    for (std::uint32_t c : kChanged)
        some.insert(some.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
    b.Add({{{COLOR_256, some}}});
    b.Add({{{FLI_COPY, pixels}}});
    b.Add({});
    b.Frames(3);
    return b.Build();
}

std::string Write(const fs::path& path, const test::Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// The headless display's 6 x 13 dialog units put the palette's area (172, 18, 134 x 140 units)
// at (258, 29) ... (459, 257): 12-pixel cells, the grid centred across it, from x 262.
POINT CellCentre(int index) {
    return POINT{static_cast<std::int16_t>(262 + 12 * (index % 16) + 6), static_cast<std::int16_t>(29 + 12 * (index / 16) + 6)};
}

class PropertiesTest : public ShellTest {
protected:
    void KeyAt(DWORD tick, int key, platform::input::KeyModifiers mods = {}) {
        backend().At(tick, [key, mods] {
            platform::input::KeyDown(g_hwndMain, key, mods);
            platform::input::KeyUp(g_hwndMain, key, mods);
        });
    }
    void AltEnterAt(DWORD tick) { KeyAt(tick, VK_RETURN, {false, false, true}); }
    // What the grid shows at `tick`: the colour at each cell's centre.
    void GridAt(DWORD tick) {
        backend().At(tick, [this] {
            Colours colours;
            const gdi::DeviceSurface* surface = backend().SurfaceOf(PropertiesWindow());
            if (surface != nullptr) {
                for (int i = 0; i < 256; ++i) {
                    POINT p = CellCentre(i);
                    colours.push_back(surface->pixels[static_cast<std::size_t>(p.y) * surface->width + p.x] & 0xFFFFFF);
                }
            }
            grids.push_back(colours);
        });
    }
    // The last text each control of the window was given, at `tick`.
    void TextsAt(DWORD tick) {
        backend().At(tick, [this] {
            std::map<int, std::string> now;
            for (const auto& t : backend().controlTexts)
                if (t.dialog == PropertiesWindow()) now[t.id] = t.text;
            texts.push_back(now);
        });
    }
    void HoverAt(DWORD tick, int index) {
        backend().At(tick, [index] {
            POINT p = CellCentre(index);
            platform::input::PointerMoved(PropertiesWindow(), p.x, p.y, false);
        });
    }
    void PressAt(DWORD tick, WORD id) {
        backend().At(tick, [id] { platform::input::ControlCommand(PropertiesWindow(), id); });
    }
    std::vector<Colours> grids;
    std::vector<std::map<int, std::string>> texts;
};

constexpr int kText = 101, kLabel = 102, kHover = 104, kNote = 105;
constexpr WORD kCopy = 106;

Colours FirstPalette() {
    Colours c;
    for (int i = 0; i < 256; ++i) c.push_back(FirstColour(i));
    return c;
}

TEST_F(PropertiesTest, TheGridHoldsTheShownFramesColoursAndFollowsSteps) {
    Write(WorkDir() / "pal.flc", PaletteFile());
    AltEnterAt(1020);
    GridAt(1030);  // playing, at frame 0
    GridAt(1150);  // frame 1 came without any input
    MenuAt(1160, static_cast<WORD>(IDM_PAUSE));
    KeyAt(1170, VK_HOME);
    GridAt(1200);
    TextsAt(1200);
    KeyAt(1300, VK_RIGHT);
    GridAt(1400);
    HoverAt(1450, 11);
    TextsAt(1500);
    KeyAt(1600, VK_RIGHT);
    GridAt(1700);
    KeyAt(1800, VK_HOME);  // back over the change: the first colours again
    GridAt(1900);
    TextsAt(1900);
    CloseAt(2000);
    RunWinMain("pal.flc");

    Colours second = FirstPalette();
    for (int i = 0; i < 3; ++i) second[10 + i] = kChanged[i];
    ASSERT_EQ(grids.size(), 6u);
    EXPECT_EQ(grids[0], FirstPalette());
    EXPECT_EQ(grids[1], second);
    EXPECT_EQ(grids[2], FirstPalette());
    EXPECT_EQ(grids[3], second);
    EXPECT_EQ(grids[4], second);
    EXPECT_EQ(grids[5], FirstPalette());
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0][kLabel], "Palette of frame 1/3");
    EXPECT_EQ(texts[1][kLabel], "Palette of frame 2/3");
    EXPECT_EQ(texts[1][kHover], "11: 1 2 3");
    EXPECT_EQ(texts[2][kHover], "11: 11 244 151");  // entry 11 of the first palette: 11, 244, 407 & 255
    EXPECT_EQ(texts[0][kNote], "");
    // The walk that read the file's figures gave the frame reader's watcher back: the steps'
    // frames are still seen.
    auto late = [](const shelltest::Effect& e) { return e.kind == shelltest::Effect::Frame && e.tick >= 1300 && e.frame == 2; };
    EXPECT_TRUE(std::any_of(backend().effects.begin(), backend().effects.end(), late));
}

TEST_F(PropertiesTest, TheTextGivesTheHeadersFiguresAndCopyPutsItOnTheClipboard) {
    test::Bytes bytes = PaletteFile();
    test::Set32(bytes, 22, 0x5D99B3C5);  // created: an MS-DOS stamp, 2026-12-25 22:30:10
    test::Set32(bytes, 26, 0x12345678);
    test::Set32(bytes, 30, 1700000000);  // updated: no MS-DOS date (hour 30), so seconds since 1970
    test::Set32(bytes, 34, 0x9ABCDEF0);
    test::Set16(bytes, 38, 5);
    test::Set16(bytes, 40, 6);
    Write(WorkDir() / "made.flc", bytes);
    AltEnterAt(1100);
    TextsAt(1200);
    PressAt(1300, kCopy);
    CloseAt(1400);
    RunWinMain("made.flc");

    // Started with the name alone: no folder line.
    std::string expected = "File: made.flc\n"
                           "Variant: FLC\n"
                           "Size: 16 x 16\n"
                           "Depth: 8 bits a pixel, 256 colours\n"
                           "Frames: 3 frames\n"
                           "Speed: 100 ms (10.00 frames/s)\n"
                           "Duration: 0:00.30 (300 ms)\n"
                           "File size: " + std::to_string(bytes.size()) + " bytes\n"
                           "Created: 2026-12-25T22:30:10\n"
                           "Updated: 2023-11-14T22:13:20Z\n"
                           "Creator: 0x12345678\n"
                           "Updater: 0x9abcdef0\n"
                           "Aspect: 5:6\n"
                           "Chunks: COLOR_256 2, FLI_COPY 2\n";
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0][kText], expected);
    EXPECT_TRUE(backend().clipboard.hasText);
    EXPECT_EQ(backend().clipboard.text, texts[0][kText]);
}

TEST_F(PropertiesTest, ARealFilesFiguresAndItsPaletteChangeAtFrame274) {
    SKIP_WITHOUT_SAMPLES();
    std::string path = test::SamplePath("real/a.fli");
    std::vector<test::ExpectedFrame> expected = test::ExpectedFrames("real/a.fli");
    ASSERT_GT(expected.size(), 276u);
    MenuAt(1050, static_cast<WORD>(IDM_PAUSE));
    backend().At(1060, [] { PostMessage(g_hwndMain, WMU_GOTOFRAME, 273, 0); });
    AltEnterAt(1100);
    GridAt(1200);
    TextsAt(1200);
    for (DWORD t : {1300, 1500}) {
        KeyAt(t, VK_RIGHT);
        GridAt(t + 100);
    }
    CloseAt(1700);
    RunWinMain(path.c_str());

    ASSERT_EQ(grids.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        std::vector<std::uint8_t> rgb;
        for (std::uint32_t c : grids[k])
            rgb.insert(rgb.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
        ASSERT_EQ(rgb.size(), 768u);
        EXPECT_EQ(test::Md5Hex(rgb.data(), rgb.size()), expected[273 + k].paletteMd5) << "frame " << 273 + k;
    }
    const std::string& text = texts[0][kText];
    for (std::string line : {"Variant: FLI\n", "Size: 320 x 200\n", "Frames: 384 frames\n",
                             "Speed: 71 ms (14.08 frames/s)\n", "Duration: 0:27.26 (27264 ms)\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_NE(text.find("File size: " + std::to_string(fs::file_size(path)) + " bytes\n"), std::string::npos);
    EXPECT_EQ(texts[0][kLabel], "Palette of frame 274/384");
}

TEST_F(PropertiesTest, AHiColourFileHasNoPaletteToShow) {
    test::FlicBuilder b(0xAF44, 4, 2, 100);
    b.Depth(24);
    b.Add({{{FLI_COPY, test::Bytes(4 * 2 * 3, 0x80)}}});
    b.Add({});
    Write(WorkDir() / "hi.flc", b.Build());
    AltEnterAt(1100);
    GridAt(1200);
    TextsAt(1200);
    CloseAt(1300);
    RunWinMain("hi.flc");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0][kText].find("Depth: 24 bits a pixel, no palette\n"), std::string::npos) << texts[0][kText];
    EXPECT_EQ(texts[0][kLabel], "Palette");
    EXPECT_NE(texts[0][kNote].find("No palette"), std::string::npos);
    // No cell drawn: the bare area everywhere.
    ASSERT_EQ(grids[0].size(), 256u);
    for (std::uint32_t c : grids[0]) ASSERT_EQ(c, grids[0][0]);
}

// A file dropped while it is up takes its place; a file that turns out no FLIC leaves nothing.
TEST_F(PropertiesTest, ItFollowsTheFileShownAndForgetsOneThatWentBad) {
    fs::path first = WorkDir() / "pal.flc";
    Write(first, PaletteFile());
    std::string other = WriteAnimation("other.flc", 5, 100, 8, 4);
    AltEnterAt(1100);
    TextsAt(1200);
    KeyAt(1250, VK_ESCAPE);  // a drop is taken once playback has stopped
    backend().At(1400, [other] {
        platform::input::FilesDropped(g_hwndMain, {other}, POINT{10, 10});
    });
    TextsAt(1700);
    KeyAt(1800, VK_ESCAPE);  // stopped: the frame kept on screen, and its palette, stay
    GridAt(2000);
    TextsAt(2000);
    backend().At(2100, [other] { std::ofstream(other, std::ios::trunc) << "not a FLIC any more"; });
    KeyAt(2200, VK_RETURN);  // refused with a box; nothing is loaded
    GridAt(2300);
    TextsAt(2300);
    CloseAt(2400);
    RunWinMain("pal.flc");

    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0][kText].substr(0, 15), "File: pal.flc\nV");
    EXPECT_NE(texts[1][kText].find("File: other.flc\n"), std::string::npos) << texts[1][kText];
    EXPECT_NE(texts[1][kText].find("Size: 8 x 4\n"), std::string::npos);
    EXPECT_NE(texts[1][kText].find("Frames: 5 frames\n"), std::string::npos);
    EXPECT_EQ(texts[2][kLabel].substr(0, 17), "Palette of frame ");
    EXPECT_EQ(grids[0][1], shelltest::kRed);  // WriteAnimation's colours: 0, red, blue, green
    EXPECT_EQ(grids[0][3], shelltest::kGreen);
    EXPECT_EQ(texts[3][kText], "No file is open.\n");
    EXPECT_EQ(texts[3][kLabel], "Palette");
    for (std::uint32_t c : grids[1]) ASSERT_EQ(c, grids[1][0]);
}

TEST_F(PropertiesTest, OneAtATimeAndInFullScreenToo) {
    Write(WorkDir() / "pal.flc", PaletteFile());
    std::vector<HWND> windows;
    auto note = [&](DWORD tick) { backend().At(tick, [&] { windows.push_back(PropertiesWindow()); }); };
    AltEnterAt(1100);
    note(1150);
    AltEnterAt(1200);  // closes it
    note(1250);
    KeyAt(1300, VK_F1 + 10);  // full screen
    AltEnterAt(1400);
    note(1450);
    std::vector<RECT> places;
    backend().At(1460, [&] {
        places.push_back(platform::FindWindow(g_hwndMain)->rect);
        places.push_back(platform::FindWindow(PropertiesWindow())->rect);
    });
    PressAt(1500, IDCANCEL);
    note(1550);
    CloseAt(1600);
    RunWinMain("pal.flc");
    ASSERT_EQ(windows.size(), 4u);
    EXPECT_NE(windows[0], 0);
    EXPECT_EQ(windows[1], 0);
    EXPECT_NE(windows[2], 0);
    EXPECT_EQ(windows[3], 0);
    EXPECT_EQ(backend().dialogs.size(), 2u);
    // Over the full-screen window, within the screen.
    EXPECT_EQ(places[0].right - places[0].left, 1024);
    EXPECT_GE(places[1].left, 0);
    EXPECT_LE(places[1].right, 1024);
}

TEST(PropertiesNames, AVeryLongNameLosesItsMiddleOnScreenOnly) {
    struct Case {
        std::string name;
        std::size_t most;
        std::string shown;
    } cases[] = {
        {"short.flc", 40, "short.flc"},
        {"abcdefghij.flc", 14, "abcdefghij.flc"},
        {"abcdefghijk.flc", 9, "abcd\u2026.flc"},
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9.fli", 7, "\u00e9\u00e9\u00e9\u2026fli"},  // characters, not bytes
        {std::string(300, 'x') + ".flc", 10, "xxxx\u2026x.flc"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortenedName(c.name, c.most), c.shown) << c.name;
}

TEST_F(PropertiesTest, AVeryLongNameIsShortenedOnScreenAndCopiedWhole) {
    std::string name = std::string(120, 'n') + ".flc";
    Write(WorkDir() / name, PaletteFile());
    AltEnterAt(1100);
    TextsAt(1200);
    PressAt(1300, kCopy);
    CloseAt(1400);
    RunWinMain(name.c_str());
    ASSERT_EQ(texts.size(), 1u);
    const std::string& shown = texts[0][kText];
    std::string first = shown.substr(0, shown.find('\n'));
    EXPECT_EQ(first, "File: " + std::string(19, 'n') + "\u2026" + std::string(16, 'n') + ".flc");
    EXPECT_EQ(backend().clipboard.text.substr(0, 6 + name.size() + 1), "File: " + name + "\n");
}

}  // namespace
