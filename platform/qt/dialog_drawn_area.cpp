#include "platform/qt/dialog_drawn_area.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/qt/surface_image.h"
#include "platform/user/input.h"

namespace qtbackend {

DrawnArea::DrawnArea(HWND dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel comes from the surface
    setMouseTracking(true);
}

void DrawnArea::Drawn(const RECT& rect) {
    QRect changed(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    QRect here = changed.translated(-pos()) & this->rect();
    if (!here.isEmpty()) update(here);
}

void DrawnArea::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    QImage image = SurfaceImage(dialog_);
    for (const QRect& r : event->region()) {
        QRect inside = r.translated(pos()) & image.rect();
        if (!inside.isEmpty()) painter.drawImage(inside.topLeft() - pos(), image, inside);
        for (const QRect& rest : QRegion(r).subtracted(QRegion(inside.translated(-pos()))))
            painter.fillRect(rest, palette().window());
    }
}

// In the dialog's client coordinates, as a dialog hears of the pointer over its static controls.
void DrawnArea::mouseMoveEvent(QMouseEvent* event) {
    QPoint p = event->position().toPoint() + pos();
    platform::input::PointerMoved(dialog_, p.x(), p.y(), (event->buttons() & Qt::LeftButton) != 0);
}

void DrawnArea::leaveEvent(QEvent* event) {
    platform::input::PointerLeft(dialog_);
    QWidget::leaveEvent(event);
}

void DialogDrawn(QWidget* dialog, const RECT& rect) {
    // dynamic_cast, not findChildren: without its own meta-object every child widget would pass as one.
    for (QObject* child : dialog->children()) {
        if (auto* area = dynamic_cast<DrawnArea*>(child)) area->Drawn(rect);
    }
}

}  // namespace qtbackend
