/*
 * Borrows the X connection Qt itself opened, and checks the platform name because the interface
 * alone proves nothing.
 */
#include "platform/qt/x_connection.h"

#include <QGuiApplication>

namespace qtbackend {

void* XConnection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    return x11->connection();
}

}  // namespace qtbackend
