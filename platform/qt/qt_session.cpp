#include "platform/qt/qt_session.h"

#include <QApplication>

#include "platform/qt/qt_backend.h"

namespace qtbackend {

QtSession::QtSession(int& argc, char** argv) {
    // Under Wayland a window cannot place itself; X11 (XWayland too) honours positions.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    app_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // the program ends itself
    backend_ = std::make_unique<QtBackend>();
    platform::InstallBackend(backend_.get());
}

QtSession::~QtSession() {
    platform::InstallBackend(nullptr);
    backend_.reset();
    app_.reset();
}

}  // namespace qtbackend
