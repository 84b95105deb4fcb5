#include "platform/qt/top_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <QWindow>

#include "platform/qt/menu_bar.h"
#include "platform/qt/qt_backend.h"
#include "platform/user/input.h"
#include "platform/user/menu_record.h"

namespace qtbackend {
namespace {

QIcon IconOf(HICON handle) {
    const platform::Icon* icon = platform::FindIcon(handle);
    if (icon == nullptr) return {};
    QImage image(reinterpret_cast<const uchar*>(icon->pixels.data()), icon->width, icon->height,
                 QImage::Format_ARGB32);
    return QIcon(QPixmap::fromImage(image.copy()));
}

// Marks our own changes to the widget for as long as they are being made.
struct ScopedFlag {
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    bool& flag_;
};

}  // namespace

bool IsDecorated(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME) != 0; }

TopWindow::TopWindow(const platform::Window& window, QtBackend& backend)
    : QWidget(nullptr, Qt::Window), hwnd_(window.hwnd), backend_(backend), client_(new ClientArea(window.hwnd, this)) {
    setWindowTitle(QString::fromStdString(window.title));
    if (window.windowClass != nullptr) setWindowIcon(IconOf(window.windowClass->icon));
    ApplyStyle(window);
    ApplyMenu(window);
    ApplyGeometry(window);
    client_->Drawn(window.surface, {});
}

void TopWindow::Detach() {
    hwnd_ = 0;
    client_->Detach();
}

platform::FrameInsets TopWindow::FrameExtents() const {
    return decorated_ ? backend_.Insets(WS_OVERLAPPEDWINDOW, false) : platform::FrameInsets{};
}

void TopWindow::ApplyGeometry(const platform::Window& window) {
    ScopedFlag applying(applying_);
    platform::FrameInsets frame = FrameExtents();
    int width = std::max(window.rect.right - window.rect.left - frame.left - frame.right, 1);
    int height = std::max(window.rect.bottom - window.rect.top - frame.top - frame.bottom, 1);
    if (window.placeBySystem) {
        resize(width, height);
        return;
    }
    // Placed by its inside, from the frame we know: Qt's own idea of the frame is stale for
    // a while after the native window is made anew.
    setGeometry(window.rect.left + frame.left, window.rect.top + frame.top, width, height);
}

void TopWindow::ApplyStyle(const platform::Window& window) {
    decorated_ = IsDecorated(window.style);
    border_ = !decorated_ && (window.style & WS_BORDER) != 0 ? 1 : 0;
    Qt::WindowFlags flags = Qt::Window;
    if (!decorated_) flags |= Qt::FramelessWindowHint;
    if (window.topmost) flags |= Qt::WindowStaysOnTopHint;
    if (flags != windowFlags()) {
        ScopedFlag applying(applying_);
        bool shown = isVisible();
        setWindowFlags(flags);  // hides the window, and makes its native window anew
        // Placed before it is mapped again: a window manager takes the place of a window that
        // is already mapped as the place of its frame, which would shift it by the frame.
        ApplyGeometry(window);
        if (shown) show();
    }
    ApplyGeometry(window);
    LayOutChildren();
    update();
}

void TopWindow::ApplyMenu(const platform::Window& window) {
    delete menuBar_;
    menuBar_ = window.menu != 0 ? BuildMenuBar(window.menu, window.hwnd, this) : nullptr;
    if (menuBar_ != nullptr) {
        menuBar_->setFixedHeight(backend_.MenuBarHeight());
        menuBar_->show();
    }
    LayOutChildren();
}

void TopWindow::ApplyVisibility(const platform::Window& window) {
    ScopedFlag applying(applying_);
    if (!window.visible) {
        hide();
        return;
    }
    show();
    raise();
    activateWindow();
}

void TopWindow::LayOutChildren() {
    int b = border_;
    int bar = menuBar_ != nullptr ? backend_.MenuBarHeight() : 0;
    if (menuBar_ != nullptr) menuBar_->setGeometry(b, b, width() - 2 * b, bar);
    client_->setGeometry(b, b + bar, std::max(width() - 2 * b, 0), std::max(height() - 2 * b - bar, 0));
}

void TopWindow::ReportGeometry() {
    if (hwnd_ == 0 || applying_ || !isVisible()) return;
    QRect inner = geometry();
    QRect frame = frameGeometry();
    if (decorated_ && frame != inner) {
        backend_.NoteFrameExtents({inner.left() - frame.left(), inner.top() - frame.top(),
                                   frame.right() - inner.right(), frame.bottom() - inner.bottom()});
    }
    platform::FrameInsets e = FrameExtents();
    QRect whole = inner.adjusted(-e.left, -e.top, e.right, e.bottom);
    RECT r{static_cast<std::int16_t>(whole.left()), static_cast<std::int16_t>(whole.top()),
           static_cast<std::int16_t>(whole.left() + whole.width()), static_cast<std::int16_t>(whole.top() + whole.height())};
    const platform::Window* window = platform::FindWindow(hwnd_);
    if (window == nullptr) return;
    const RECT& now = window->rect;
    if (r.left != now.left || r.top != now.top || r.right != now.right || r.bottom != now.bottom)
        platform::input::GeometryChanged(hwnd_, r);
}

void TopWindow::closeEvent(QCloseEvent* event) {
    event->ignore();  // the program decides
    if (hwnd_ != 0) platform::input::CloseRequested(hwnd_);
}

void TopWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    ReportGeometry();
}

void TopWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutChildren();
    ReportGeometry();
}

void TopWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && hwnd_ != 0) {
        HWND hwnd = hwnd_;
        backend_.Defer([hwnd] { platform::input::Activated(hwnd); });
    }
}

void TopWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The native window is new after each change of flags: watch its exposures again.
    if (QWindow* native = windowHandle()) {
        native->removeEventFilter(this);
        native->installEventFilter(this);
    }
}

bool TopWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && hwnd_ != 0 && windowHandle() != nullptr && windowHandle()->isExposed()) {
        QRect c = client_->geometry();
        platform::input::Exposed(hwnd_, {0, 0, static_cast<std::int16_t>(c.width()), static_cast<std::int16_t>(c.height())});
    }
    if (event->type() == QEvent::Expose) ReportGeometry();
    return QWidget::eventFilter(watched, event);
}

void TopWindow::paintEvent(QPaintEvent*) {
    if (border_ == 0) return;
    QPainter painter(this);
    painter.setPen(QColor(64, 64, 64));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace qtbackend
