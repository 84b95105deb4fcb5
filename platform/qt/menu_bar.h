// A Qt menu bar made from a menu of user/: each item posts WM_COMMAND with its id.
#pragma once

#include <QMenuBar>

#include "platform/win16.h"

namespace qtbackend {

QMenuBar* BuildMenuBar(HMENU menu, HWND hwnd, QWidget* parent);

}  // namespace qtbackend
