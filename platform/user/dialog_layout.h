// Dialog templates (in dialog units, as the resource gives them) and their layout in pixels
// for a font's base units, which is what a backend builds the dialog from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace platform {

// OwnerDrawn: an area the dialog procedure paints itself, in the dialog's own client area (its
// WM_PAINT); the pointer's moves over it reach the dialog as WM_MOUSEMOVE.
enum class ControlKind { PushButton, DefaultPushButton, Text, GroupBox, Icon, OwnerDrawn };
enum class TextAlign { Left, Center, Right };

struct DialogControl {
    ControlKind kind = ControlKind::Text;
    TextAlign align = TextAlign::Left;
    std::string text;
    int id = -1;
    WORD iconId = 0;  // the icon resource of an Icon control
    int x = 0, y = 0, width = 0, height = 0;  // relative to the client area
};

struct DialogTemplate {
    DWORD style = 0;
    std::string caption;
    std::string fontName;
    int fontPoints = 0;
    int width = 0, height = 0;  // the client area
    std::vector<DialogControl> controls;
};

// Same shape as the template, in pixels.
struct DialogLayout {
    WORD templateId = 0;
    DialogTemplate dialog;
    BaseUnits units;
    bool modeless = false;  // CreateDialog: no modal loop, the owner keeps its input
};

std::optional<DialogTemplate> ParseDialogTemplate(std::string_view text);
// Dialog units to pixels: x and widths in quarters of the average character width, y and
// heights in eighths of the character height.
DialogLayout LayOutDialog(WORD templateId, const DialogTemplate& dialog, BaseUnits units);

}  // namespace platform
