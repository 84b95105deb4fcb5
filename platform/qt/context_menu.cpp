// TrackPopupMenu on the desktop: a menu of user/ as a Qt pop-up. It is shown without exec():
// the choice is posted as the menu bar's choices are, and the call returns at once.
#include <QMenu>

#include "platform/qt/menu_bar.h"
#include "platform/qt/qt_backend.h"

namespace qtbackend {

void QtBackend::TrackPopup(HWND owner, HMENU menu, POINT at) {
    QWidget* parent = WidgetOf(owner);
    if (parent == nullptr) return;
    // Kept and refilled: outside exec() a menu given to deleteLater would never go.
    auto* shown = static_cast<QMenu*>(contextMenu_.data());
    if (shown == nullptr) {
        shown = new QMenu(parent);
        contextMenu_ = shown;
    }
    FillPopupMenu(shown, menu, owner);
    shown->popup(QPoint(at.x, at.y));
}

}  // namespace qtbackend
