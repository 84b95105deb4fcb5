#include "platform/qt/menu_bar.h"

#include <QMenu>

#include "platform/user/input.h"
#include "platform/user/menu_record.h"

namespace qtbackend {
namespace {

// The check marks as the menu record holds them now: the program sets them at any time.
void ShowChecks(QMenu* popup, HMENU menu) {
    const platform::Menu* items = platform::FindMenu(menu);
    if (items == nullptr) return;
    for (QAction* action : popup->actions()) {
        if (action->menu() != nullptr || action->isSeparator()) continue;
        WORD id = static_cast<WORD>(action->data().toUInt());
        for (const platform::MenuItem& item : items->items) {
            if (item.popup != 0 || item.separator || item.id != id) continue;
            // Only a checked item is checkable, so the others draw no empty box.
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
        }
    }
}

// QMenuBar and QMenu share these calls without a common base that has them.
template <typename Container>
void AddItems(Container* container, HMENU menu, HWND hwnd) {
    const platform::Menu* items = platform::FindMenu(menu);
    if (items == nullptr) return;
    for (const platform::MenuItem& item : items->items) {
        QString text = QString::fromStdString(item.text);
        if (item.separator) {
            container->addSeparator();
        } else if (item.popup != 0) {
            QMenu* popup = container->addMenu(text);
            AddItems(popup, item.popup, hwnd);
            HMENU handle = item.popup;
            QObject::connect(popup, &QMenu::aboutToShow, popup, [popup, handle] { ShowChecks(popup, handle); });
        } else {
            QAction* action = container->addAction(text);
            action->setData(item.id);
            WORD id = item.id;
            QObject::connect(action, &QAction::triggered, [hwnd, id] { platform::input::MenuCommand(hwnd, id); });
        }
    }
}

}  // namespace

QMenuBar* BuildMenuBar(HMENU menu, HWND hwnd, QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    bar->setNativeMenuBar(false);  // it is part of the window, as the frame sizes assume
    AddItems(bar, menu, hwnd);
    return bar;
}

}  // namespace qtbackend
