// The display's text put together from glyphs looks exactly as Qt lays the same line out.
#include <QGuiApplication>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/qt/window_put.h"
#include "platform/qt/overlay_text.h"

namespace {

class OverlayTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    static void TearDownTestSuite() { app_.reset(); }

    static inline int argc_ = 1;
    static inline char name_[] = "overlay_text_test";
    static inline char* argv_[] = {name_, nullptr};
    static inline std::unique_ptr<QGuiApplication> app_;
};

// The line as Qt's own text layout draws it in the box.
QImage LaidOut(const QFont& font, const QString& text) {
    constexpr int pad = qtbackend::kOverlayTextPad;
    QSize size = QFontMetrics(font).size(Qt::TextSingleLine, text) + QSize(2 * pad, 2 * pad);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0, 0, 0, 170));
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(image.rect().adjusted(pad, pad, -pad, -pad), Qt::AlignLeft | Qt::AlignVCenter, text);
    return image;
}

// Whether column x of two boxes of one size differs.
bool ColumnDiffers(const QImage& a, const QImage& b, int x) {
    for (int y = 0; y < a.height(); ++y) {
        if (a.pixel(x, y) != b.pixel(x, y)) return true;
    }
    return false;
}

TEST_F(OverlayTextTest, EqualsQtsLayoutOfTheSameLineAndNamesTheColumnsItChanged) {
    const char* lines[] = {
        "1/384  0:00.00 / 0:27.26  1\u00d7",
        "2/384  0:00.07 / 0:27.26  1\u00d7",
        "3/384  0:00.14 / 0:27.26  1\u00d7",
        "3/384  0:00.14 / 0:27.26  1\u00d7",
        "41/384  0:02.84 / 0:27.26  1\u00d7",
        "100/384  0:07.10 / 0:27.26  16\u00d7  paused",
        "384/384  0:27.19 / 0:27.26  1/8\u00d7  paused  once",
        "7/7  11:59.99 / 999:00.07  1/2\u00d7  once",
        "2/28  0:00.11 / 0:01.54  4\u00d7",
        "1/1  0:00.00 / 0:00.00  1\u00d7",
        "1/2  \u4e00\U0010fffd",  // glyphs the font may lack: laid out by Qt, fallback fonts and all
        "2/28  0:00.11 / 0:01.54  4\u00d7",
    };
    for (int size : {9, 13}) {
        QFont font = QGuiApplication::font();
        font.setPointSize(size);
        qtbackend::OverlayText text(font);
        QImage before;
        for (const char* line : lines) {
            QImage want = LaidOut(font, QString::fromUtf8(line));
            const QImage& got = text.Render(line);
            ASSERT_EQ(got.size(), want.size()) << line << " at " << size << " pt";
            EXPECT_TRUE(got == want) << line << " at " << size << " pt";
            // Every column that differs from the box before lies in what it names as changed.
            const std::vector<QRect>& changed = text.Changed();
            for (int x = 0; x < want.width(); ++x) {
                bool named = std::any_of(changed.begin(), changed.end(), [x](const QRect& c) { return x >= c.left() && x <= c.right(); });
                if (before.size() != want.size() || ColumnDiffers(want, before, x)) {
                    EXPECT_TRUE(named) << "column " << x << " of " << line << " at " << size << " pt";
                }
            }
            // And a digit's change stays near that digit.
            if (std::string_view(line).starts_with("2/384") || std::string_view(line).starts_with("3/384")) {
                int width = 0;
                for (const QRect& c : changed) width += c.width();
                EXPECT_LT(width, want.width() / 2) << line;
            }
            before = want;
        }
        EXPECT_TRUE(text.Render("").isNull());
    }
}

// Lines laid out while nobody asks for the box (the server draws the glyphs) leave it right when
// it is asked for: a few lines, and more than it keeps track of one by one.
TEST_F(OverlayTextTest, TheBoxAskedForAfterSeveralLinesShowsTheLast) {
    QFont font = QGuiApplication::font();
    font.setPointSize(9);
    for (int lines : {3, 40}) {
        qtbackend::OverlayText text(font);
        text.Render("100/384  0:07.00 / 0:27.26  1\u00d7");  // a box that keeps its size
        char line[64] = "";
        for (int i = 1; i <= lines; ++i) {
            int cs = 700 + i * 21;
            std::snprintf(line, sizeof line, "%d/384  0:%02d.%02d / 0:27.26  1\u00d7", 100 + i * 3, cs / 100, cs % 100);
            text.Set(line);
        }
        EXPECT_TRUE(text.Image() == LaidOut(font, QString::fromUtf8(line))) << lines << " lines, the last " << line;
    }
}

// The box drawn over the picture by hand equals Qt's drawing of it, every alpha over every shade.
TEST_F(OverlayTextTest, DrawnOverThePictureAsQtDrawsIt) {
    QImage over(256, 64, QImage::Format_ARGB32_Premultiplied), under(256, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            int c = (y * 37 + x * 11) & 0xff;
            over.setPixel(x, y, qPremultiply(qRgba(c, 255 - c, (c * 7) & 0xff, x)));
            // The surface's pixels have no alpha byte; the window colour is 0xffffffff.
            reinterpret_cast<quint32*>(under.scanLine(y))[x] = y == 63 ? 0xffffffffu : (y * 4 + x * 65536 * 3 + x * 257) & 0xffffff;
        }
    }
    QImage want = under.copy();
    {
        QPainter p(&want);
        p.drawImage(0, 0, over);
    }
    for (int y = 0; y < 64; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(under.scanLine(y));
        qtbackend::DrawOver(reinterpret_cast<const std::uint32_t*>(over.constScanLine(y)), row, 256);
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(row[x] & 0xffffff, want.pixel(x, y) & 0xffffff) << x << "," << y;
    }
}

}  // namespace
