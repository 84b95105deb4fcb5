// Dragging a window by its client area. The window manager's move starts only once the
// pointer has moved past the drag distance with the button held: started on the press it
// would take the pointer and swallow the second click of a double-click.
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstdint>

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

// Asks the window manager for a move as from the press: it then moves the window by the
// pointer's whole motion, also the part before the drag distance was passed (Qt names the
// pointer's place when the move starts). False without an X window manager that supports it.
bool StartMoveFromPress(QWindow* window, QPoint press) {
#ifdef ZOETRIX_HAVE_XCB
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return false;
    xcb_connection_t* connection = x11->connection();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_intern_atom_cookie_t moveCookie = xcb_intern_atom(connection, 0, 18, "_NET_WM_MOVERESIZE");
    xcb_intern_atom_cookie_t supportedCookie = xcb_intern_atom(connection, 0, 14, "_NET_SUPPORTED");
    xcb_intern_atom_reply_t* move = xcb_intern_atom_reply(connection, moveCookie, nullptr);
    xcb_intern_atom_reply_t* supported = xcb_intern_atom_reply(connection, supportedCookie, nullptr);
    bool supports = false;
    if (move != nullptr && supported != nullptr) {
        xcb_get_property_reply_t* list = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, screen->root, supported->atom, XCB_ATOM_ATOM, 0, 4096), nullptr);
        if (list != nullptr && list->format == 32) {
            const xcb_atom_t* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list));
            int n = xcb_get_property_value_length(list) / 4;
            supports = std::find(atoms, atoms + n, move->atom) != atoms + n;
        }
        free(list);
    }
    if (supports) {
        qreal ratio = window->devicePixelRatio();
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = static_cast<xcb_window_t>(window->winId());
        event.type = move->atom;
        event.data.data32[0] = static_cast<std::uint32_t>(press.x() * ratio);
        event.data.data32[1] = static_cast<std::uint32_t>(press.y() * ratio);
        event.data.data32[2] = 8;  // _NET_WM_MOVERESIZE_MOVE
        event.data.data32[3] = 1;  // the left button
        event.data.data32[4] = 1;  // from an application
        // The press's implicit grab is ours until given up; the manager needs the pointer.
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
    }
    free(move);
    free(supported);
    return supports;
#else
    (void)window;
    (void)press;
    return false;
#endif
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

    QWindow* window = top->windowHandle();
    QPoint offset = client->press.global - top->pos();
    if (!StartMoveFromPress(window, client->press.global) && !window->startSystemMove()) {
        // No window manager move: follow the pointer ourselves.
        while (top != nullptr && ButtonHeld(*client)) {
            top->move(QCursor::pos() - offset);
            WaitForInput(10);
        }
        return;
    }
    QPoint start = top->pos();
    while (top != nullptr && ButtonHeldDuringMove()) WaitForInput(10);
    if (top == nullptr) return;
    client->press.held = false;
    QPoint released = QCursor::pos();
    // The manager's last word on the place comes just after the release.
    for (int i = 0; i < 3 && top != nullptr; ++i) WaitForInput(10);
    // A manager moves the window on the pointer's motion after the move began: when the drag
    // distance was passed by the last motion before the release, it never moved it.
    if (top != nullptr && top->pos() == start && released != client->press.global)
        top->move(released - offset);
}

}  // namespace qtbackend
