// The display's text put together from glyphs looks exactly as Qt lays the same line out.
#include <QGuiApplication>
#include <QFontMetrics>
#include <QPainter>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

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

TEST_F(OverlayTextTest, EqualsQtsLayoutOfTheSameLine) {
    const char* lines[] = {
        "1/384  0:00.00 / 0:27.26  1\u00d7",
        "41/384  0:02.84 / 0:27.26  1\u00d7",
        "100/384  0:07.10 / 0:27.26  16\u00d7  paused",
        "384/384  0:27.19 / 0:27.26  1/8\u00d7  paused  once",
        "7/7  11:59.99 / 999:00.07  1/2\u00d7  once",
        "2/28  0:00.11 / 0:01.54  4\u00d7",
        "1/1  0:00.00 / 0:00.00  1\u00d7",
        "1/2  \u4e00\U0010fffd",  // glyphs the font may lack: laid out by Qt, fallback fonts and all
    };
    for (int size : {9, 13}) {
        QFont font = QGuiApplication::font();
        font.setPointSize(size);
        qtbackend::OverlayText text(font);
        for (const char* line : lines) {
            QImage want = LaidOut(font, QString::fromUtf8(line));
            // Twice: the second time rewrites the image kept from the first.
            for (int round = 0; round < 2; ++round) {
                const QImage& got = text.Render(line);
                ASSERT_EQ(got.size(), want.size()) << line << " at " << size << " pt";
                EXPECT_TRUE(got == want) << line << " at " << size << " pt, round " << round;
            }
        }
        EXPECT_TRUE(text.Render("").isNull());
    }
}

}  // namespace
