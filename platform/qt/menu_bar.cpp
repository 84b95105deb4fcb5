#include "platform/qt/menu_bar.h"

#include <QMenu>

#include "platform/user/input.h"
#include "platform/user/menu_record.h"

namespace qtbackend {
namespace {

void FillMenu(QMenu* shown, HMENU menu, HWND hwnd);

// QMenuBar and QMenu share these calls without a common base that has them.
template <typename Container>
void AddItems(Container* container, HMENU menu, HWND hwnd) {
    const platform::Menu* items = platform::FindMenu(menu);
    if (items == nullptr) return;
    int position = 0;
    for (const platform::MenuItem& item : items->items) {
        QString text = QString::fromStdString(item.text);
        if (item.separator) {
            container->addSeparator();
        } else if (item.popup != 0) {
            QMenu* popup = container->addMenu(text);
            HMENU handle = item.popup;
            // The program may change a popup (items, check marks) at any time, and when it is
            // told it opens: so it is built anew then.
            QObject::connect(popup, &QMenu::aboutToShow, [popup, handle, hwnd, position] {
                platform::input::MenuOpening(hwnd, handle, position);
                FillMenu(popup, handle, hwnd);
            });
            FillMenu(popup, handle, hwnd);
        } else {
            QAction* action = container->addAction(text);
            action->setData(item.id);
            action->setEnabled(!item.grayed);
            // Only a checked item is checkable, so the others draw no empty box.
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            WORD id = item.id;
            QObject::connect(action, &QAction::triggered, [hwnd, id] { platform::input::MenuCommand(hwnd, id); });
        }
        ++position;
    }
}

void FillMenu(QMenu* shown, HMENU menu, HWND hwnd) {
    shown->clear();
    for (QMenu* old : shown->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) old->deleteLater();
    AddItems(shown, menu, hwnd);
}

}  // namespace

void FillPopupMenu(QMenu* shown, HMENU menu, HWND hwnd) { FillMenu(shown, menu, hwnd); }

QMenuBar* BuildMenuBar(HMENU menu, HWND hwnd, QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    bar->setNativeMenuBar(false);  // it is part of the window, as the frame sizes assume
    AddItems(bar, menu, hwnd);
    return bar;
}

}  // namespace qtbackend
