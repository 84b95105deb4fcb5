// A Qt menu bar made from a menu of user/: each item posts WM_COMMAND with its id.
#pragma once

#include <QMenu>
#include <QMenuBar>

#include "platform/win16.h"

namespace qtbackend {

QMenuBar* BuildMenuBar(HMENU menu, HWND hwnd, QWidget* parent);
// Fills `shown` (emptied first) with the items of `menu`, as the menu bar's popups are filled.
void FillPopupMenu(QMenu* shown, HMENU menu, HWND hwnd);

}  // namespace qtbackend
