// Dragging a window by its client area. The window manager's move starts only once the
// pointer has moved past the drag distance with the button held: started on the press it
// would take the pointer and swallow the second click of a double-click.
#include <QGuiApplication>
#include <QWindow>

#include "platform/qt/qt_backend.h"
#include "platform/qt/top_window.h"

#ifdef ZOETRIX_HAVE_XCB
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif

namespace qtbackend {
namespace {

// While the window manager moves the window it has the pointer, and Qt takes the button for
// released: ask the X server itself.
bool ButtonHeldDuringMove() {
#ifdef ZOETRIX_HAVE_XCB
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* connection = x11->connection();
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_query_pointer_reply_t* reply =
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
        bool held = reply != nullptr && (reply->mask & XCB_BUTTON_MASK_1) != 0;
        free(reply);
        return held;
    }
#endif
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

bool ButtonHeld(const ClientArea& client) {
    return client.press.held && (QGuiApplication::mouseButtons() & Qt::LeftButton);
}

}  // namespace

void QtBackend::RunSystemMove(HWND hwnd) {
    QPointer<TopWindow> top = TopWindowOf(hwnd);
    if (top == nullptr) return;
    ClientArea* client = top->Client();
    while (top != nullptr && ButtonHeld(*client) && !client->press.dragged) WaitForInput(10);
    if (top == nullptr || !ButtonHeld(*client) || top->windowHandle() == nullptr) return;

    if (!top->windowHandle()->startSystemMove()) {
        // No window manager move: follow the pointer ourselves.
        QPoint offset = client->press.global - top->pos();
        while (top != nullptr && ButtonHeld(*client)) {
            top->move(QCursor::pos() - offset);
            WaitForInput(10);
        }
        return;
    }
    while (top != nullptr && ButtonHeldDuringMove()) WaitForInput(10);
    client->press.held = false;
    // The manager's last word on the place comes just after the release.
    for (int i = 0; i < 3 && top != nullptr; ++i) WaitForInput(10);
}

}  // namespace qtbackend
