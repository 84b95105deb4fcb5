// The settings file: where it is, what a run reads from it and what closing the window writes.
#include <fstream>

#include "platform/user/input.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::ShellTest;
using shelltest::WindowState;

int Key(const char* section, const char* key) {
    return static_cast<std::int16_t>(GetPrivateProfileInt(section, key, 12345, g_iniPath));
}

struct LoadCase {
    const char* name;
    const char* ini;  // null: no file
    RECT window;  // left, top, width, height
    bool topmost;
};

std::ostream& operator<<(std::ostream& out, const LoadCase& c) { return out << c.name; }

class LoadTest : public ShellTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, OpensTheWindowWhereTheFileSays) {
    const LoadCase& c = GetParam();
    if (c.ini != nullptr) WriteIni(c.ini);
    WindowState seen;
    SnapshotAt(1100, seen);
    CloseAt(1200);
    RunWinMain("");
    EXPECT_EQ(g_iniPath, (WorkDir() / "zoetrix.ini").string());
    EXPECT_EQ(seen.rect.left, c.window.left);
    EXPECT_EQ(seen.rect.top, c.window.top);
    EXPECT_EQ(seen.rect.right - seen.rect.left, c.window.right);
    EXPECT_EQ(seen.rect.bottom - seen.rect.top, c.window.bottom);
    EXPECT_EQ((seen.style & WS_CAPTION) == WS_CAPTION, true);
    EXPECT_EQ(seen.topmost, c.topmost);
    // What is saved is the place the window really had.
    EXPECT_EQ(Key("Position", "X"), seen.rect.left);
    EXPECT_EQ(Key("Position", "Y"), seen.rect.top);
    EXPECT_EQ(Key("Position", "SizeX"), seen.rect.right - seen.rect.left);
    EXPECT_EQ(Key("Position", "SizeY"), seen.rect.bottom - seen.rect.top);
    EXPECT_EQ(Key("Attributes", "Title"), 1);
    EXPECT_EQ(Key("Attributes", "Top"), c.topmost ? 1 : 0);
}

// The headless system places CW_USEDEFAULT windows at (64, 48) and makes them 768 x 576; its
// work area is 1024 x 768, and the least window from the settings 136 x 108 (a client of
// 128 x 64). A window keeps at least its top 128 x 96 pixels on the work area.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadTest,
    ::testing::Values(LoadCase{"no_file", nullptr, {64, 48, 328, 244}, false},
                      LoadCase{"only_x", "[Position]\nX=300\n", {300, 0, 768, 576}, false},
                      LoadCase{"larger_than_the_screen", "[Position]\nX=0\nY=0\nSizeX=32767\nSizeY=32767\n",
                               {0, 0, 1024, 768}, false},
                      LoadCase{"values_past_16_bits", "[Position]\nX=100000\nY=70000\nSizeX=65536\nSizeY=65537\n",
                               {64, 48, 328, 244}, false},
                      LoadCase{"far_right_and_down", "[Position]\nX=30000\nY=30000\nSizeX=400\nSizeY=300\n",
                               {896, 672, 400, 300}, false},
                      LoadCase{"far_left_and_up_no_size", "[Position]\nX=-5000\nY=-5000\nSizeX=-500\nSizeY=0\n",
                               {-8, 0, 768, 576}, false},
                      LoadCase{"half_off_the_left", "[Position]\nX=-300\nY=100\nSizeX=400\nSizeY=300\n",
                               {-272, 100, 400, 300}, false},
                      LoadCase{"tiny", "[Position]\nX=10\nY=10\nSizeX=5\nSizeY=1\n", {10, 10, 136, 108}, false},
                      LoadCase{"modes_other_than_0_or_1", "[Attributes]\nTitle=5\nTop=2\n", {64, 48, 328, 244}, false},
                      LoadCase{"modes_past_16_bits", "[Attributes]\nTitle=65536\nTop=65537\n", {64, 48, 328, 244}, false},
                      LoadCase{"all_keys", "[Position]\nX=200\nY=100\nSizeX=400\nSizeY=300\n[Attributes]\nTop=1\nTitle=1\n",
                               {200, 100, 400, 300}, true},
                      LoadCase{"damaged",
                               "\x01\xfe garbage\n[Position\nX=300\n[Position]\nX=abc\nY=\nSizeX\n"
                               "[Attributes]\nTitle=zero\nTop=yes\n",
                               {64, 48, 328, 244}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, CaptionlessSaveReopensTheNormalWindowThenGoesCaptionless) {
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n[Attributes]\nTitle=1\nTop=1\n");
    DoubleClickAt(1100);
    CloseAt(1200);
    RunWinMain("");
    // The caption-less window's corner, and the normal size around its rectangle.
    EXPECT_EQ(Key("Position", "X"), 100);
    EXPECT_EQ(Key("Position", "Y"), 80);
    EXPECT_EQ(Key("Position", "SizeX"), 328);
    EXPECT_EQ(Key("Position", "SizeY"), 244);
    EXPECT_EQ(Key("Attributes", "Title"), 0);
    EXPECT_EQ(Key("Attributes", "Top"), 1);
    std::string first = ReadIni();

    ForgetRun();
    WindowState captionless, normal;
    DWORD now = GetTickCount();
    SnapshotAt(now + 50, captionless);
    DoubleClickAt(now + 100);
    SnapshotAt(now + 150, normal);
    DoubleClickAt(now + 200);
    CloseAt(now + 300);
    RunWinMain("");
    EXPECT_EQ((captionless.style & WS_CAPTION) == WS_CAPTION, false);
    EXPECT_EQ(captionless.rect.left, 100);
    EXPECT_EQ(captionless.rect.top, 80);
    EXPECT_EQ(captionless.rect.right - captionless.rect.left, 320);
    EXPECT_EQ(captionless.rect.bottom - captionless.rect.top, 200);
    EXPECT_TRUE(captionless.topmost);
    EXPECT_EQ((normal.style & WS_CAPTION) == WS_CAPTION, true);
    EXPECT_EQ(normal.rect.right - normal.rect.left, 328);
    EXPECT_EQ(normal.rect.bottom - normal.rect.top, 244);
    EXPECT_EQ(normal.clientWidth, 320);
    EXPECT_EQ(normal.clientHeight, 200);
    EXPECT_EQ(ReadIni(), first);  // the same again: the round trip is stable
}

// Closed maximised, the window keeps the place and size it goes back to, and opens maximised
// next time; whether the manager resizes it before or after it says the window is maximised.
TEST_F(ShellTest, AMaximisedCloseSavesTheNormalPlaceAndReopensMaximised) {
    for (bool resizedFirst : {true, false}) {
        SCOPED_TRACE(resizedFirst ? "resized, then maximised" : "maximised, then resized");
        WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n");
        backend().At(GetTickCount() + 50, [resizedFirst] {
            RECT normal{100, 80, 428, 324};
            if (resizedFirst) platform::input::GeometryChanged(g_hwndMain, RECT{0, 0, 1024, 768});
            platform::input::ZoomChanged(g_hwndMain, true, resizedFirst ? &normal : nullptr);
            if (!resizedFirst) platform::input::GeometryChanged(g_hwndMain, RECT{0, 0, 1024, 768});
        });
        CloseAt(GetTickCount() + 100);
        RunWinMain("");
        EXPECT_EQ(Key("Position", "X"), 100);
        EXPECT_EQ(Key("Position", "Y"), 80);
        EXPECT_EQ(Key("Position", "SizeX"), 328);
        EXPECT_EQ(Key("Position", "SizeY"), 244);
        EXPECT_EQ(Key("Position", "Maximized"), 1);

        ForgetRun();
        int zoomed = -1;
        backend().At(GetTickCount() + 50, [&zoomed] { zoomed = IsZoomed(g_hwndMain); });
        // Restored by the manager: closed normal, the key says so.
        backend().At(GetTickCount() + 60, [] { platform::input::ZoomChanged(g_hwndMain, false); });
        CloseAt(GetTickCount() + 100);
        RunWinMain("");
        EXPECT_EQ(zoomed, TRUE);
        EXPECT_EQ(Key("Position", "Maximized"), 0);
        ForgetRun();
    }
}

// A file from before the key gets none while the window is closed normal.
TEST_F(ShellTest, ANormalCloseAddsNoMaximizedKey) {
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n");
    CloseAt(1100);
    RunWinMain("");
    EXPECT_EQ(ReadIni().find("Maximized"), std::string::npos);
}

TEST_F(ShellTest, SavingKeepsTheOtherLinesOfTheFile) {
    WriteIni("; kept\n[Other]\nName=value\n[Position]\nX=10\nExtra=7\n[Attributes]\nLast=z\n");
    MenuAt(1100, IDM_TOPMOST);
    CloseAt(1200);
    RunWinMain("");
    std::string text = ReadIni();
    for (const char* line : {"; kept\n", "[Other]\nName=value\n", "Extra=7\n", "Last=z\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_EQ(Key("Position", "X"), 10);
    EXPECT_EQ(Key("Position", "Y"), 0);  // missing: moved onto the work area
    EXPECT_EQ(Key("Attributes", "Top"), 1);
    EXPECT_EQ(Key("Attributes", "Title"), 1);
}

TEST_F(ShellTest, TheFileIsTheOneOfTheWorkingDirectoryAtStartUp) {
    std::filesystem::path first = WorkDir() / "first", second = WorkDir() / "second";
    for (const auto& [dir, x] : {std::pair{first, "111"}, std::pair{second, "222"}}) {
        EnterDir(dir);
        WriteIni(std::string("[Position]\nX=") + x + "\n");
    }
    const std::string secondText = ReadIni();
    EnterDir(first);
    WindowState seen;
    SnapshotAt(1100, seen);
    backend().At(1100, [second] { std::filesystem::current_path(second); });
    MenuAt(1150, IDM_TOPMOST);
    CloseAt(1200);
    RunWinMain("");
    EXPECT_EQ(seen.rect.left, 111);
    EXPECT_EQ(g_iniPath, (first / "zoetrix.ini").string());
    EXPECT_EQ(Key("Attributes", "Top"), 1);
    std::ifstream in(second / "zoetrix.ini");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), secondText);  // untouched
}

TEST_F(ShellTest, ARootDirectoryGivesTwoSlashes) {
    EnterDir("/");
    RECT r{};
    LoadSettings(&r);  // reads only; nothing is saved here
    EXPECT_STREQ(g_iniPath, "//zoetrix.ini");
}

// Any working folder the system takes has its settings file, however long its path.
TEST_F(ShellTest, ALongWorkingDirectoryKeepsItsSettingsFile) {
    std::filesystem::path deep = WorkDir();
    while (deep.string().size() < 300) deep /= std::string(40, 'd');
    EnterDir(deep);
    WriteIni("[Position]\nX=5\n");
    WindowState seen;
    SnapshotAt(1100, seen);
    MenuAt(1100, IDM_TOPMOST);
    CloseAt(1200);
    RunWinMain("");
    EXPECT_EQ(g_iniPath, (deep / "zoetrix.ini").string());
    EXPECT_EQ(seen.rect.left, 5);  // read
    EXPECT_EQ(Key("Attributes", "Top"), 1);  // and written
}

}  // namespace
