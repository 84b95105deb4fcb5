// The real sample files through the whole frame path: every frame at scale 1 against the
// independent decoders' checksums, every frame enlarged by the placement rule at widths 640 and
// 960, and the window kept equal to the frame buffer by the redraw rectangles.
#include <map>

#include "tests/delta/delta_harness.h"
#include "tests/support/sample_files.h"

namespace {

using namespace delta_test;

// The colour indices that the drawing calls have put on each device context, in display
// coordinates of the destination rectangle: an independent model of SetDIBitsToDevice.
class ScreenModel {
  public:
    ScreenModel() {
        gdi::SetDibDrawObserver([this](const gdi::DibDrawCall& call) { Apply(call); });
    }
    ~ScreenModel() { gdi::SetDibDrawObserver({}); }
    void Track(HDC dc, const RECT& rect, int width, int height) {
        screens_[dc] = {rect, Image{width, height,
                                    std::vector<BYTE>(static_cast<std::size_t>(width) * height)}};
    }
    const Image& Of(HDC dc) { return screens_[dc].image; }

  private:
    struct Screen {
        RECT rect;
        Image image;
    };
    void Apply(const gdi::DibDrawCall& call) {
        auto it = screens_.find(call.dc);
        if (it == screens_.end()) return;
        Screen& screen = it->second;
        const BITMAPINFOHEADER& h = call.info->bmiHeader;
        const int stride = (h.biWidth + 3) & ~3;
        const auto* bits = static_cast<const BYTE*>(call.bits);
        for (int k = 0; k < call.height; ++k) {
            int s = call.ySrc + call.height - 1 - k;  // source row shown at yDest + k
            int y = call.yDest + k - screen.rect.top;
            if (s < 0 || s >= h.biHeight || y < 0 || y >= screen.image.height) continue;
            for (int j = 0; j < call.width; ++j) {
                int c = call.xSrc + j;
                int x = call.xDest + j - screen.rect.left;
                if (c < 0 || c >= h.biWidth || x < 0 || x >= screen.image.width) continue;
                screen.image.At(x, y) = bits[static_cast<std::size_t>(s) * stride + c];
            }
        }
    }
    std::map<HDC, Screen> screens_;
};

class Playback : public OffscreenPlayer {
  public:
    Playback(const std::string& path, int displayWidth, ScreenModel* screens = nullptr) {
        if (!Open(path)) return;
        OffscreenClient client{.width = displayWidth, .height = 600 - kTop, .left = kLeft, .top = kTop};
        int bufHeight = static_cast<int>(player.flicHeight *
                                         (static_cast<double>(displayWidth) / player.flicWidth));
        if (screens != nullptr) screens->Track(Device(client), Rectangle(client), displayWidth, bufHeight);
        Attach(client);
    }
};

// For each of `count` display positions, the animation pixel shown there: the last one whose
// first display position (scale x its index, truncated) is at or before it, so the last pixel
// reaches the edge. Worked out from the scale alone, not from the player's tables.
std::vector<int> Sources(double scale, int count, int pixels) {
    std::vector<int> source(static_cast<std::size_t>(count));
    int i = 0;
    for (int d = 0; d < count; ++d) {
        while (i + 1 < pixels && static_cast<int>(scale * (i + 1)) <= d) ++i;
        source[static_cast<std::size_t>(d)] = i;
    }
    return source;
}

// The scale-1 picture enlarged to width x height by the placement rule.
Image Enlarge(const Image& small, int width, int height) {
    double scale = static_cast<double>(width) / small.width;
    std::vector<int> columns = Sources(scale, width, small.width);
    std::vector<int> rows = Sources(scale, height, small.height);
    Image out{width, height, std::vector<BYTE>(static_cast<std::size_t>(width) * height)};
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) out.At(c, r) = small.At(columns[c], rows[r]);
    return out;
}

// Every pixel twice across and twice down, to the frame buffer's edges.
Image Double(const Image& small) {
    Image out{2 * small.width, 2 * small.height,
              std::vector<BYTE>(static_cast<std::size_t>(4) * small.width * small.height)};
    for (int r = 0; r < out.height; ++r)
        for (int c = 0; c < out.width; ++c) out.At(c, r) = small.At(c / 2, r / 2);
    return out;
}

class DeltaSamples : public ::testing::TestWithParam<const char*> {};

TEST_P(DeltaSamples, ScaleOneMatchesChecksums) {
    SKIP_WITHOUT_SAMPLES();
    auto expected = test::ExpectedFrames(std::string("real/") + GetParam());
    ScreenModel screens;
    Playback play(test::SamplePath(std::string("real/") + GetParam()), 320, &screens);
    ASSERT_TRUE(play.attached());
    ASSERT_EQ(static_cast<int>(expected.size()), play.player.header.frames + 1);
    int wrong = 0;
    for (const test::ExpectedFrame& frame : expected) {
        if (frame.frame > 0) play.player.NextFrame();
        Image image = ReadFrameBuffer(play.player);
        if (test::Md5Hex(image.pixels.data(), image.pixels.size()) != frame.indexMd5 && wrong++ < 5)
            ADD_FAILURE() << "frame " << frame.frame << " differs from its checksum";
        if (!(screens.Of(play.dc) == image) && wrong++ < 5)
            ADD_FAILURE() << "frame " << frame.frame << " not fully redrawn\n"
                          << Differences(screens.Of(play.dc), image);
    }
    EXPECT_EQ(wrong, 0);
}

TEST_P(DeltaSamples, EnlargedFramesFollowThePlacementRule) {
    SKIP_WITHOUT_SAMPLES();
    const std::string path = test::SamplePath(std::string("real/") + GetParam());
    for (int width : {640, 960, 961}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        ScreenModel screens;
        Playback small(path, 320);
        Playback big(path, width, &screens);
        ASSERT_TRUE(small.attached() && big.attached());
        int wrong = 0;
        for (int n = 0; n <= small.player.header.frames; ++n) {
            if (n > 0) {
                small.player.NextFrame();
                big.player.NextFrame();
            }
            Image smallImage = ReadFrameBuffer(small.player);
            Image want = Enlarge(smallImage, big.player.bufWidth, big.player.bufHeight);
            Image got = ReadFrameBuffer(big.player);
            if (!(got == want) && wrong++ < 5)
                ADD_FAILURE() << "frame " << n << "\n" << Differences(got, want);
            if (width == 640 && !(got == Double(smallImage)) && wrong++ < 5)
                ADD_FAILURE() << "frame " << n << " is not the 2 x 2 enlargement";
            if (!(screens.Of(big.dc) == got) && wrong++ < 5)
                ADD_FAILURE() << "frame " << n << " not fully redrawn\n"
                              << Differences(screens.Of(big.dc), got);
        }
        EXPECT_EQ(wrong, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(RealFiles, DeltaSamples, ::testing::Values("a.fli", "2422.flc"),
                         [](const auto& info) {
                             return std::string(info.param)[0] == 'a' ? "a_fli" : "f2422_flc";
                         });

}  // namespace
