#include "platform/qt/top_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "platform/qt/menu_bar.h"
#include "platform/qt/qt_backend.h"
#include "platform/user/input.h"
#include "platform/user/menu_record.h"

#ifdef ZOETRIX_HAVE_XCB
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif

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

// A window manager that is still starting can drop the request to map a window: the window
// then stays unmapped, with no WM_STATE, for good. Asked again, it maps it; a window manager
// that already has the window ignores the repeated request.
#ifdef ZOETRIX_HAVE_XCB
bool MapRequestLost(xcb_connection_t* connection, xcb_window_t window) {
    xcb_intern_atom_cookie_t atomCookie = xcb_intern_atom(connection, 1, 8, "WM_STATE");
    xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(connection, window);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, atomCookie, nullptr);
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(connection, attributesCookie, nullptr);
    bool lost = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_UNMAPPED;
    if (lost && atom != nullptr && atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* state = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 2), nullptr);
        lost = state != nullptr && state->type == XCB_ATOM_NONE;  // no window manager took it in
        free(state);
    }
    free(atom);
    free(attributes);
    return lost;
}
#endif

void KeepMapped(QPointer<QWidget> widget, int attempts) {
#ifdef ZOETRIX_HAVE_XCB
    constexpr int kSettleMs = 500;
    QTimer::singleShot(kSettleMs, widget, [widget, attempts] {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        QWindow* native = widget != nullptr ? widget->windowHandle() : nullptr;
        if (x11 == nullptr || native == nullptr || !widget->isVisible() || native->isExposed()) return;
        auto window = static_cast<xcb_window_t>(native->winId());
        if (!MapRequestLost(x11->connection(), window)) return;
        xcb_map_window(x11->connection(), window);
        xcb_flush(x11->connection());
        if (attempts > 1) KeepMapped(widget, attempts - 1);
    });
#else
    (void)widget;
    (void)attempts;
#endif
}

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
    // A window without frame or border that covers the screen is a full-screen one: the
    // window manager is told so, and keeps panels and other windows off it.
    RECT screen = backend_.ScreenRect();
    bool fullScreen = !decorated_ && border_ == 0 && window.rect.left == screen.left && window.rect.top == screen.top &&
                      window.rect.right == screen.right && window.rect.bottom == screen.bottom;
    if (fullScreen != isFullScreen()) {
        if (fullScreen) {
            showFullScreen();
            return;
        }
        showNormal();
    } else if (fullScreen) {
        return;
    }
    // Placed by its inside, from the frame we know: Qt's own idea of the frame is stale for
    // a while after the native window is made anew.
    setGeometry(window.rect.left + frame.left, window.rect.top + frame.top, width, height);
}

void TopWindow::ApplyStyle(const platform::Window& window) {
    decorated_ = IsDecorated(window.style);
    border_ = !decorated_ && (window.style & WS_BORDER) != 0 ? 1 : 0;
    // Qt adds hints of its own to the flags it is given, so only the two we set are compared.
    constexpr Qt::WindowFlags kOurs = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    Qt::WindowFlags wanted;
    if (!decorated_) wanted |= Qt::FramelessWindowHint;
    if (window.topmost) wanted |= Qt::WindowStaysOnTopHint;
    if ((windowFlags() & kOurs) != wanted) {
        ScopedFlag applying(applying_);
        if (QWindow* native = windowHandle(); native != nullptr && testAttribute(Qt::WA_WState_Created)) {
            // Told to the native window as it stands. setWindowFlags would withdraw it and map
            // it again, and a window manager still busy with an earlier map then withdraws the
            // new one, leaving it unmapped, or drops the state it was mapped with.
            Qt::WindowFlags flags = (windowFlags() & ~kOurs) | wanted;
            overrideWindowFlags(flags);
            native->setFlags(flags);
        } else {
            setWindowFlags(Qt::Window | wanted);
        }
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
        // A menu closed by Esc leaves Qt's menu bar holding the keyboard, so that Space opens
        // the menu again and the shortcuts go nowhere: once no menu is open any more, the
        // keyboard goes back to the client area, however the menu was closed.
        for (QMenu* menu : menuBar_->findChildren<QMenu*>()) {
            connect(menu, &QMenu::aboutToHide, this,
                    [this] { QTimer::singleShot(0, this, [this] { KeyboardToClient(); }); });
        }
    }
    LayOutChildren();
}

void TopWindow::KeyboardToClient() {
    // Another menu opened in the meantime (the pointer moved along the bar) keeps it.
    if (QApplication::activePopupWidget() != nullptr || hwnd_ == 0) return;
    // Only the window's own focus: a dialog or help window that a command opened stays active.
    client_->setFocus(Qt::PopupFocusReason);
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
    KeepMapped(this, 10);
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
    if (event->type() == QEvent::WindowStateChange && hwnd_ != 0) {
        // The manager may have resized the window before saying it is maximised: Qt's normal
        // geometry is the place it goes back to.
        QRect normal = normalGeometry();
        platform::FrameInsets e = FrameExtents();
        RECT back{static_cast<std::int16_t>(normal.left() - e.left), static_cast<std::int16_t>(normal.top() - e.top),
                  static_cast<std::int16_t>(normal.right() + 1 + e.right), static_cast<std::int16_t>(normal.bottom() + 1 + e.bottom)};
        platform::input::ZoomChanged(hwnd_, isMaximized(), normal.isValid() && !normal.isEmpty() ? &back : nullptr);
    }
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
