#include "platform/qt/menu_bar.h"

#include <QMenu>

#include "platform/user/input.h"
#include "platform/user/menu_record.h"

namespace qtbackend {
namespace {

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
            AddItems(container->addMenu(text), item.popup, hwnd);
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
