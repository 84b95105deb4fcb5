// A dialog's owner-drawn control: it shows its part of the dialog's own client surface, which the
// dialog procedure paints, and tells the dialog where the pointer is over it.
#pragma once

#include <QWidget>

#include "platform/win16.h"

namespace qtbackend {

class DrawnArea : public QWidget {
public:
    DrawnArea(HWND dialog, QWidget* parent);
    // `rect` of the dialog's client surface was drawn: repaint what of it lies here.
    void Drawn(const RECT& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    HWND dialog_;
};

// Brings the owner-drawn areas of a dialog's widget up to date after `rect` was drawn.
void DialogDrawn(QWidget* dialog, const RECT& rect);

}  // namespace qtbackend
