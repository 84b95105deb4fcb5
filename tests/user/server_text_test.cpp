// The display's box composed by the X server equals the box drawn by the program over the same
// picture (itself checked against Qt's drawing in overlay_text_test). Run on an X server of the
// test's own: x_server_run.sh starts one.
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "platform/gdi/device_surface.h"
#include "platform/qt/overlay_text.h"
#include "platform/qt/server_text.h"
#include "platform/qt/window_put.h"

namespace {

constexpr int kSurfaceW = 240, kSurfaceH = 90;
constexpr int kShownW = 360, kShownH = 120;  // the drawable the box is copied to

class ServerTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt only for the glyphs; the server is spoken to here directly.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    static void TearDownTestSuite() { app_.reset(); }

    void SetUp() override {
        c_ = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(c_), 0) << "no X server at DISPLAY";
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        ASSERT_EQ(screen_->root_depth, 24);
        // The picture: every shade of each channel somewhere.
        surface_.width = kSurfaceW;
        surface_.height = kSurfaceH;
        surface_.pixels.resize(static_cast<std::size_t>(kSurfaceW) * kSurfaceH);
        for (int y = 0; y < kSurfaceH; ++y)
            for (int x = 0; x < kSurfaceW; ++x)
                surface_.pixels[static_cast<std::size_t>(y) * kSurfaceW + x] =
                    static_cast<std::uint32_t>((x * 255 / (kSurfaceW - 1)) << 16 | ((y * 37 + x) & 0xff) << 8 | ((x * y) & 0xff));
        // Shared with the server as the player's surfaces are.
        std::size_t bytes = surface_.pixels.size() * 4;
        int fd = memfd_create("server-text-test", 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(bytes)), 0);
        shared_ = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ASSERT_NE(shared_, MAP_FAILED);
        std::memcpy(shared_, surface_.pixels.data(), bytes);
        segment_ = xcb_generate_id(c_);
        xcb_generic_error_t* error = xcb_request_check(c_, xcb_shm_attach_fd_checked(c_, segment_, fd, 1));
        ASSERT_EQ(error, nullptr) << "the server maps no memory of ours";
        shown_ = xcb_generate_id(c_);
        xcb_create_pixmap(c_, 24, shown_, screen_->root, kShownW, kShownH);
        gc_ = xcb_generate_id(c_);
        const std::uint32_t values[] = {0xFFFFFFu, 0};
        xcb_create_gc(c_, gc_, shown_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
        xcb_rectangle_t all{0, 0, kShownW, kShownH};
        xcb_poly_fill_rectangle(c_, shown_, gc_, 1, &all);
    }
    void TearDown() override {
        if (shared_ != nullptr && shared_ != MAP_FAILED) munmap(shared_, surface_.pixels.size() * 4);
        if (c_ != nullptr) xcb_disconnect(c_);
    }

    // What the drawable shows of `area`.
    std::vector<std::uint32_t> Shown(const QRect& area) {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, shown_, static_cast<std::int16_t>(area.x()),
                              static_cast<std::int16_t>(area.y()), static_cast<std::uint16_t>(area.width()),
                              static_cast<std::uint16_t>(area.height()), ~0u),
            nullptr);
        std::vector<std::uint32_t> pixels;
        if (reply == nullptr) return pixels;
        auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
        pixels.assign(data, data + area.width() * area.height());
        std::free(reply);
        return pixels;
    }

    // The box at `box` (surface coordinates, shown at the same place) as the program draws it,
    // against what the server shows: within one step of each channel (the two round in another
    // order), and equal where no glyph reaches.
    void ExpectShownAsDrawn(const QRect& box, qtbackend::OverlayText& text, const std::string& what) {
        std::vector<std::uint32_t> want(static_cast<std::size_t>(box.width()) * box.height());
        qtbackend::SurfaceUnder(surface_, box, want.data(), box.width());
        const QImage& image = text.Image();
        ASSERT_EQ(image.size(), box.size()) << what;
        const std::uint32_t shade = qPremultiply(qRgba(0, 0, 0, 170));
        for (int y = 0; y < box.height(); ++y)
            qtbackend::DrawOver(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)), &want[static_cast<std::size_t>(y) * box.width()],
                                box.width());
        std::vector<std::uint32_t> got = Shown(box);
        ASSERT_EQ(got.size(), want.size()) << what;
        int off = 0;
        for (int y = 0; y < box.height(); ++y) {
            for (int x = 0; x < box.width(); ++x) {
                std::uint32_t g = got[static_cast<std::size_t>(y) * box.width() + x] & 0xffffff;
                std::uint32_t w = want[static_cast<std::size_t>(y) * box.width() + x] & 0xffffff;
                bool ink = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x] != shade;
                int worst = 0;
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(static_cast<int>(g >> shift & 0xff) - static_cast<int>(w >> shift & 0xff)));
                if (worst > (ink ? 1 : 0)) {
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " shows " << std::hex << g << " for " << w;
                    if (++off > 5) return;
                }
            }
        }
    }

    qtbackend::ServerText::Box BoxAt(const QRect& box) const {
        return {box, QSize(kSurfaceW, kSurfaceH), segment_, shown_, gc_, box.topLeft()};
    }

    static inline int argc_ = 1;
    static inline char name_[] = "server_text_test";
    static inline char* argv_[] = {name_, nullptr};
    static inline std::unique_ptr<QGuiApplication> app_;
    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    gdi::DeviceSurface surface_;
    void* shared_ = nullptr;
    std::uint32_t segment_ = 0, shown_ = 0, gc_ = 0;
};

TEST_F(ServerTextTest, ComposesTheBoxAsTheProgramDrawsIt) {
    QFont font = QGuiApplication::font();
    font.setPointSize(9);
    qtbackend::OverlayText text(font);
    qtbackend::ServerText server(c_);
    ASSERT_TRUE(server.Usable()) << "the server has no RENDER 0.10";
    // A box put whole, then only the columns each change names; a box that grows; one that
    // reaches past the picture, where the window colour is under the shade.
    struct Step {
        const char* line;
        QPoint at;
        bool whole;
    };
    const Step steps[] = {
        {"1/384  0:00.00 / 0:27.26  1\u00d7", {8, 8}, true},
        {"2/384  0:00.07 / 0:27.26  1\u00d7", {8, 8}, false},
        {"9/384  0:00.57 / 0:27.26  1\u00d7", {8, 8}, false},
        {"10/384  0:00.64 / 0:27.26  1\u00d7  paused", {8, 8}, true},
        {"11/384  0:00.71 / 0:27.26  1\u00d7  paused", {8, 8}, false},
        {"11/384  0:00.71 / 0:27.26  1/8\u00d7  paused", {8, 8}, true},
        {"7/7  0:00.42 / 0:00.49  2\u00d7  once", {100, 75}, true},
        {"1/7  0:00.00 / 0:00.49  2\u00d7  once", {100, 75}, false},
    };
    for (const Step& step : steps) {
        text.Set(step.line);
        QRect box(step.at, text.Size());
        QRect part(QPoint(), box.size());
        if (!step.whole) {
            QRect columns;
            for (const QRect& c : text.Changed()) columns |= c;
            part = QRect(columns.x(), 0, columns.width(), box.height());
            EXPECT_LT(part.width(), box.width()) << step.line;
        }
        ASSERT_GT(text.Glyphs(), 0u);
        server.Put(BoxAt(box), part, text);
        ExpectShownAsDrawn(box, text, step.line);
        if (HasFailure()) return;
    }
    // Beyond the boxes, the drawable is as it was.
    std::vector<std::uint32_t> corner = Shown(QRect(kShownW - 20, 0, 20, 8));
    EXPECT_TRUE(std::all_of(corner.begin(), corner.end(), [](std::uint32_t p) { return (p & 0xffffff) == 0xffffff; }));
}

}  // namespace
