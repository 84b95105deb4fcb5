#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/top_window.h"
#include "platform/user/input.h"

namespace qtbackend {

ClientArea::ClientArea(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel comes from the surface
    setMouseTracking(false);
}

void ClientArea::Copy(const gdi::DeviceSurface& surface, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const std::uint32_t* in = surface.pixels.data() + static_cast<std::size_t>(y) * surface.width;
        auto* out = reinterpret_cast<std::uint32_t*>(image_.scanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x) out[x] = 0xFF000000u | in[x];
    }
}

void ClientArea::Drawn(const gdi::DeviceSurface& surface, const RECT& rect) {
    QRect whole(0, 0, surface.width, surface.height);
    if (image_.size() != whole.size()) {
        image_ = QImage(whole.size(), QImage::Format_RGB32);
        Copy(surface, whole);
        update();
        return;
    }
    QRect changed = QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top) & whole;
    if (changed.isEmpty()) return;
    Copy(surface, changed);
    update(changed);
}

void ClientArea::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    for (const QRect& r : event->region()) {
        QRect inside = r & image_.rect();
        if (!inside.isEmpty()) painter.drawImage(inside.topLeft(), image_, inside);
        // Beyond the surface (its size not caught up yet): the window colour.
        for (const QRect& rest : QRegion(r).subtracted(inside)) painter.fillRect(rest, Qt::white);
    }
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || hwnd_ == 0) return;
    press = {true, false, event->globalPosition().toPoint()};
    QPoint p = event->position().toPoint();
    platform::input::ButtonDown(hwnd_, p.x(), p.y(), false);
}

void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || hwnd_ == 0) return;
    press = {true, false, event->globalPosition().toPoint()};
    QPoint p = event->position().toPoint();
    platform::input::ButtonDown(hwnd_, p.x(), p.y(), true);
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || hwnd_ == 0) return;
    press.held = false;
    QPoint p = event->position().toPoint();
    platform::input::ButtonUp(hwnd_, p.x(), p.y());
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
    if (!press.held || !(event->buttons() & Qt::LeftButton)) return;
    QPoint moved = event->globalPosition().toPoint() - press.global;
    if (moved.manhattanLength() >= QApplication::startDragDistance()) press.dragged = true;
}

}  // namespace qtbackend
