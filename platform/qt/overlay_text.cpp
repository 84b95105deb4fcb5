#include "platform/qt/overlay_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QFontMetrics>
#include <QPainter>

namespace qtbackend {
namespace {

const QColor kShade(0, 0, 0, 170);

// The next character of UTF-8 `s` from `at`, which it moves on; U+FFFD for a broken sequence.
char32_t NextChar(std::string_view s, std::size_t& at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at++);
    if (lead < 0x80) return lead;
    int more = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
    if (more < 0 || at + more > s.size()) return 0xfffd;
    char32_t c = lead & (0x3f >> more);
    for (int i = 0; i < more; ++i) {
        if ((byte(at) & 0xc0) != 0x80) return 0xfffd;
        c = c << 6 | (byte(at++) & 0x3f);
    }
    return c;
}

// Positions as Qt's layout keeps them, in 64ths of a pixel, so that the sums come out the same.
qreal Fixed(qreal x) { return std::round(x * 64) / 64; }

// The columns where `now` and `before`, of one size, differ.
QRect ChangedColumns(const QImage& now, const QImage& before) {
    if (before.size() != now.size()) return QRect(0, 0, now.width(), now.height());
    int left = now.width(), right = -1;
    for (int y = 0; y < now.height(); ++y) {
        auto* a = reinterpret_cast<const quint32*>(now.constScanLine(y));
        auto* b = reinterpret_cast<const quint32*>(before.constScanLine(y));
        int x = 0;
        while (x < left && a[x] == b[x]) ++x;
        left = std::min(left, x);
        int r = now.width() - 1;
        while (r > right && a[r] == b[r]) --r;
        right = std::max(right, r);
    }
    return right < left ? QRect() : QRect(left, 0, right - left + 1, now.height());
}

}  // namespace

OverlayText::OverlayText(const QFont& font) : font_(font), raw_(QRawFont::fromFont(font)) {
    QFontMetrics metrics(font_);
    height_ = metrics.size(Qt::TextSingleLine, QStringLiteral("0")).height() + 2 * kOverlayTextPad;
    ascent_ = raw_.isValid() ? Fixed(raw_.ascent()) : 0;
    run_.setRawFont(raw_);
}

const OverlayText::Glyph* OverlayText::Find(char32_t c) {
    Glyph* g = nullptr;
    if (c < ascii_.size()) {
        g = &ascii_[c];
    } else {
        auto it = std::find_if(others_.begin(), others_.end(), [c](const auto& o) { return o.first == c; });
        if (it == others_.end()) {
            others_.push_back({c, Glyph{}});
            it = others_.end() - 1;
        }
        g = &it->second;
    }
    if (!g->known) {
        g->known = true;
        QString s = QString::fromUcs4(&c, 1);
        QList<quint32> indexes = raw_.glyphIndexesForString(s);
        if (indexes.size() == 1 && indexes[0] != 0) {
            QList<QPointF> advances = raw_.advancesForGlyphIndexes(indexes);
            g->index = indexes[0];
            g->advance = Fixed(advances.value(0).x());
            g->drawn = true;
        }
    }
    return g->drawn ? g : nullptr;
}

bool OverlayText::Place(std::string_view text) {
    indexes_.clear();
    positions_.clear();
    qreal x = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Glyph* g = Find(NextChar(text, at));
        if (g == nullptr) return false;
        indexes_.push_back(g->index);
        positions_.push_back(QPointF(x, 0));
        x += g->advance;
    }
    width_ = x;
    return raw_.isValid();
}

void OverlayText::NewImage(QSize size) {
    if (painter_.isActive()) painter_.end();
    image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    last_ = QImage();
}

const QImage& OverlayText::Render(std::string_view text) {
    if (text.empty()) {
        NewImage(QSize());
        image_ = QImage();
        changed_ = QRect();
        return image_;
    }
    if (!Place(text)) {
        RenderLaidOut(text);
        changed_ = image_.rect();
        return image_;
    }
    QSize size(static_cast<int>(std::ceil(width_)) + 2 * kOverlayTextPad, height_);
    if (image_.size() != size || !painter_.isActive()) {
        NewImage(size);
        painter_.begin(&image_);
        painter_.setPen(Qt::white);
    } else {
        if (last_.size() != size) last_ = QImage(size, image_.format());
        std::memcpy(last_.bits(), image_.constBits(), static_cast<std::size_t>(image_.sizeInBytes()));
    }
    painter_.setCompositionMode(QPainter::CompositionMode_Source);
    painter_.fillRect(image_.rect(), kShade);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    run_.setRawData(indexes_.data(), positions_.data(), static_cast<int>(indexes_.size()));
    painter_.drawGlyphRun(QPointF(kOverlayTextPad, kOverlayTextPad + ascent_), run_);
    changed_ = ChangedColumns(image_, last_);
    return image_;
}

void OverlayText::RenderLaidOut(std::string_view text) {
    NewImage(QSize());
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QFontMetrics metrics(font_);
    QSize size = metrics.size(Qt::TextSingleLine, s) + QSize(2 * kOverlayTextPad, 2 * kOverlayTextPad);
    image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image_.fill(kShade);
    QPainter p(&image_);
    p.setFont(font_);
    p.setPen(Qt::white);
    p.drawText(image_.rect().adjusted(kOverlayTextPad, kOverlayTextPad, -kOverlayTextPad, -kOverlayTextPad),
               Qt::AlignLeft | Qt::AlignVCenter, s);
}

}  // namespace qtbackend
