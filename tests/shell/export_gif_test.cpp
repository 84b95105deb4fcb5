// File > Export as GIF: the save dialog, the export at the window's width with its progress
// dialog, cancelling, failures, and playback around it.
#include <gif_lib.h>

#include <fstream>
#include <iterator>

#include "gif/gif_export.h"
#include "platform/user/input.h"
#include "tests/gif/gif_reading.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::ShellTest;
namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ExportGifTest : public ShellTest {
protected:
    // The files of the working folder apart from the animation and the settings.
    std::vector<std::string> Written() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(WorkDir())) {
            std::string name = entry.path().filename();
            if (name != "anim.flc" && name != "zoetrix.ini" && name != ".workdir") names.push_back(name);
        }
        return names;
    }
};

TEST_F(ExportGifTest, WhilePlayingWritesTheToolsGifAndPlaybackGoesOn) {
    std::string flic = WriteAnimation("anim.flc", 5, 100);
    WriteIni("[Attributes]\nTitle=1\n");  // not a first start: the window keeps its 320 x 200
    fs::path gif = WorkDir() / "out.gif";
    backend().fileAnswers.push_back({gif.string(), 0});
    MenuAt(1250, static_cast<WORD>(IDM_EXPORTGIF));
    CloseAt(2000);
    RunWinMain("anim.flc");

    ASSERT_EQ(backend().fileDialogs.size(), 1u);
    const auto& request = backend().fileDialogs[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.initialName, "anim.gif");
    EXPECT_EQ(request.initialDir, WorkDir().string());
    EXPECT_EQ(request.defaultExtension, "gif");
    EXPECT_NE(request.flags & OFN_OVERWRITEPROMPT, 0u);
    EXPECT_TRUE(backend().messageBoxes.empty());

    // Read back by giflib: the five one-colour frames (red, blue, green, red, blue) at the
    // window's 320 x 200, each shown for its 100 ms, looping.
    gtest_gif::ReadGif read = gtest_gif::ReadGifFile(gif.string());
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(std::tie(read.width, read.height), std::make_tuple(320, 200));
    EXPECT_TRUE(read.loopsForEver);
    const std::uint32_t colours[] = {shelltest::kRed, shelltest::kBlue, shelltest::kGreen, shelltest::kRed,
                                     shelltest::kBlue};
    ASSERT_EQ(read.images.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(read.images[k].shown, gtest_gif::Picture(320 * 200, colours[k])) << "frame " << k;
        EXPECT_EQ(read.images[k].delayCs, 10) << "frame " << k;
    }

    // The same bytes as the export the tool runs, at the window's width.
    fs::path expected = WorkDir() / "expected.gif";
    {
        GifExport tool;
        GifExportOptions options;
        options.width = 320;
        ASSERT_EQ(tool.Begin((WorkDir() / flic).c_str(), expected.c_str(), options), 1);
        ASSERT_EQ(tool.Finish(), 1);
    }
    std::string written = Bytes(gif);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written, Bytes(expected));
    ASSERT_FALSE(backend().controlTexts.empty());
    EXPECT_EQ(backend().controlTexts.front().text, "Writing out.gif");
    EXPECT_EQ(backend().controlTexts.back().text, "Frame 5 of 5");

    int after = 0;
    for (const auto& shown : Timeline()) after += shown.tick > 1250;
    EXPECT_GE(after, 5) << "playback went on after the export";
}

TEST_F(ExportGifTest, CancelledLeavesNoFileAndPausedStaysPaused) {
    WriteAnimation("anim.flc", 60, 100);
    backend().fileAnswers.push_back({(WorkDir() / "out.gif").string(), 0});
    backend().dialogAnswers.push_back({IDCANCEL, 0});
    MenuAt(1150, static_cast<WORD>(IDM_PAUSE));
    MenuAt(1250, static_cast<WORD>(IDM_EXPORTGIF));
    std::int16_t paused = 0;
    backend().At(1300, [&paused] { paused = g_paused; });
    CloseAt(1400);
    RunWinMain("anim.flc");
    ASSERT_EQ(backend().dialogs.size(), 1u);
    EXPECT_EQ(backend().dialogs[0].layout.templateId, IDD_EXPORTGIF);
    // Cancel is answered as the dialog opens: the export stops after its first step, of 16
    // frames (the headless clock stands still while frames are encoded, so no step is cut short).
    std::vector<std::string> progress;
    for (const auto& text : backend().controlTexts) progress.push_back(text.text);
    EXPECT_EQ(progress, (std::vector<std::string>{"Writing out.gif", "Frame 0 of 60", "Frame 16 of 60"}));
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(Written(), std::vector<std::string>{});
    EXPECT_TRUE(backend().messageBoxes.empty());
}

TEST_F(ExportGifTest, FailuresGetABoxAndLeaveNoFile) {
    WriteAnimation("anim.flc", 3, 100);
    backend().fileAnswers.push_back({(WorkDir() / "missing" / "out.gif").string(), 0});
    backend().fileAnswers.push_back({"", 0});  // Cancel in the save dialog
    MenuAt(1150, static_cast<WORD>(IDM_EXPORTGIF));
    MenuAt(1200, static_cast<WORD>(IDM_EXPORTGIF));
    CloseAt(1400);
    RunWinMain("anim.flc");
    ASSERT_EQ(backend().messageBoxes.size(), 1u);
    EXPECT_EQ(backend().messageBoxes[0].text, "Cannot create the GIF file in that folder");
    EXPECT_EQ(backend().messageBoxes[0].caption, "** Error **");
    EXPECT_EQ(backend().messageBoxes[0].flags, MB_ICONSTOP);
    EXPECT_TRUE(backend().dialogs.empty());
    EXPECT_EQ(Written(), std::vector<std::string>{});
}

TEST_F(ExportGifTest, NothingToExportBeforeAFileIsLoaded) {
    MenuAt(1150, static_cast<WORD>(IDM_EXPORTGIF));
    CloseAt(1300);
    RunWinMain("");
    EXPECT_TRUE(backend().fileDialogs.empty());
    EXPECT_TRUE(backend().messageBoxes.empty());
}

// Full screen shows the picture as large as the screen's height allows, with bands beside it:
// the export is that picture, not the screen's width.
TEST_F(ExportGifTest, FromFullScreenWritesThePictureAsFitted) {
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n");
    WriteAnimation("anim.flc", 3, 100, 10, 10);
    fs::path gif = WorkDir() / "fitted.gif";
    backend().fileAnswers.push_back({gif.string(), 0});
    backend().At(1200, [] {
        platform::input::KeyDown(g_hwndMain, VK_F1 + 10, {});
        platform::input::KeyUp(g_hwndMain, VK_F1 + 10, {});
    });
    MenuAt(1300, static_cast<WORD>(IDM_EXPORTGIF));
    CloseAt(2000);
    RunWinMain("anim.flc");
    gtest_gif::ReadGif read = gtest_gif::ReadGifFile(gif.string());
    ASSERT_TRUE(read.ok);
    // The 1024 x 768 screen: a square picture is 768 on each side.
    EXPECT_EQ(std::tie(read.width, read.height), std::make_tuple(768, 768));
}

}  // namespace

namespace {

// The file types "... Colour 0 Transparent" export with colour 0 transparent: every image whole,
// declaring its transparent slot, and cleared before the next. The others, as before, do not.
TEST_F(ExportGifTest, TheTransparentFileTypesMakeColourZeroTransparent) {
    WriteAnimation("anim.flc", 3, 100);
    fs::path keyed = WorkDir() / "keyed.gif", plain = WorkDir() / "plain.gif";
    backend().fileAnswers.push_back({keyed.string(), 0, 2});  // GIF, Colour 0 Transparent
    backend().fileAnswers.push_back({plain.string(), 0, 0});
    MenuAt(1150, static_cast<WORD>(IDM_EXPORTGIF));
    MenuAt(1250, static_cast<WORD>(IDM_EXPORTGIF));
    CloseAt(1400);
    RunWinMain("anim.flc");
    ASSERT_EQ(backend().fileDialogs.size(), 2u);
    EXPECT_EQ(backend().fileDialogs[0].filters.size(), 4u);
    EXPECT_TRUE(backend().messageBoxes.empty());
    gtest_gif::ReadGif withKey = gtest_gif::ReadGifFile(keyed.string());
    gtest_gif::ReadGif without = gtest_gif::ReadGifFile(plain.string());
    ASSERT_TRUE(withKey.ok && without.ok);
    for (const auto& image : withKey.images) {
        EXPECT_EQ(image.width * image.height, withKey.width * withKey.height);
        EXPECT_GE(image.transparent, 0);
        EXPECT_EQ(image.disposal, DISPOSE_BACKGROUND);
    }
    for (const auto& image : without.images) EXPECT_NE(image.disposal, DISPOSE_BACKGROUND);
}

}  // namespace
