// The widgets that show one top-level window: its frame (our own thin border when the window
// manager draws none), the menu bar and the client area painted from the window's surface.
#pragma once

#include <memory>

#include <QImage>
#include <QMenuBar>
#include <QWidget>

#include "platform/backend.h"
#include "platform/user/window_record.h"

namespace qtbackend {

class QtBackend;
class OverlayText;
class WindowPut;

bool IsDecorated(DWORD style);  // the window manager draws a frame and caption

class ClientArea : public QWidget {
public:
    ClientArea(HWND hwnd, QWidget* parent);
    ~ClientArea() override;
    // `rect` of the surface changed: repaint just that part (from the surface itself).
    void Drawn(const gdi::DeviceSurface& surface, const RECT& rect);
    void Detach() { hwnd_ = 0; }
    // What is drawn over the surface's picture (never into it).
    void SetOverlay(const OVERLAY& overlay);
    // The surface is about to be drawn into.
    void Drawing();

    // The left button as the system move follows it.
    struct Press {
        bool held = false;
        bool dragged = false;  // moved past the drag distance while held
        QPoint global;
    };
    Press press;

protected:
    QPaintEngine* paintEngine() const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void PaintOverlay(QPainter& painter, const QRegion& region);
    void PutDirect(const QRegion& region);
    QImage Composed(const QRect& area, const gdi::DeviceSurface& surface);
    bool TextAlone(const QRect& area) const;  // within the text's box, clear of the seek bar
    void LeaveDirect();
    bool eventFilter(QObject* watched, QEvent* event) override;
    HWND hwnd_;
    QSize shown_;  // the surface's size at the last repaint asked for
    OVERLAY overlay_{};
    std::unique_ptr<OverlayText> overlayText_;  // made at the first text
    std::unique_ptr<WindowPut> put_;
    // Drawn by us on an X window of its own, straight from the surface (window_put.h), rather
    // than through Qt's backing store.
    bool direct_ = false;
    bool boxPut_ = false;  // the text box on screen is newer than the one repainted
    QRect textBox_, barBox_;
};

class TopWindow : public QWidget {
public:
    TopWindow(const platform::Window& window, QtBackend& backend);
    HWND Hwnd() const { return hwnd_; }
    ClientArea* Client() const { return client_; }
    QMenuBar* MenuBar() const { return menuBar_; }
    void Detach();

    void ApplyGeometry(const platform::Window& window);
    void ApplyStyle(const platform::Window& window);  // also the topmost mode
    void ApplyMenu(const platform::Window& window);
    void ApplyVisibility(const platform::Window& window);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOutChildren();
    void KeyboardToClient();
    void ReportGeometry();
    platform::FrameInsets FrameExtents() const;

    HWND hwnd_;
    QtBackend& backend_;
    ClientArea* client_;
    QMenuBar* menuBar_ = nullptr;
    bool decorated_ = true;
    int border_ = 0;
    bool applying_ = false;  // our own changes are not reported back
};

}  // namespace qtbackend
