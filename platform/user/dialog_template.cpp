// Dialog templates. The text format:
//   dialog 137 148                      client size in dialog units
//   style popup visible modalframe caption
//   caption "Zoetrix"
//   font 8 "MS Sans Serif"
//   defpushbutton "OK" 1 43 126 50 14   kind, text, id, x, y, width, height
//   ctext "Version 1.01" -1 44 20 49 10 (ltext, rtext, ctext, groupbox, pushbutton)
//   icon 102 -1 6 106 21 20             icon resource instead of a text
//   ownerdraw "" 104 8 20 100 100       an area the dialog paints itself
#include <map>

#include "platform/user/dialog_layout.h"
#include "platform/user/text_tokens.h"

namespace platform {
namespace {

using resource_text::Line;
using resource_text::Number;

// A word missing from this map makes ParseSetting refuse the line, and with it the whole template.
const std::map<std::string, DWORD>& StyleWords() {
    static const std::map<std::string, DWORD> words{{"popup", WS_POPUP}, {"visible", WS_VISIBLE},
                                                    {"modalframe", DS_MODALFRAME}, {"caption", WS_CAPTION},
                                                    {"sysmenu", WS_SYSMENU}};
    return words;
}

// Serves two purposes: ParseDialogTemplate looks a line's first word up here to tell a control
// from a setting, and ParseControl takes the kind and alignment from the entry.
const std::map<std::string, std::pair<ControlKind, TextAlign>>& ControlWords() {
    static const std::map<std::string, std::pair<ControlKind, TextAlign>> words{
        {"pushbutton", {ControlKind::PushButton, TextAlign::Center}},
        {"defpushbutton", {ControlKind::DefaultPushButton, TextAlign::Center}},
        {"ltext", {ControlKind::Text, TextAlign::Left}},
        {"ctext", {ControlKind::Text, TextAlign::Center}},
        {"rtext", {ControlKind::Text, TextAlign::Right}},
        {"groupbox", {ControlKind::GroupBox, TextAlign::Left}},
        {"icon", {ControlKind::Icon, TextAlign::Left}},
        {"ownerdraw", {ControlKind::OwnerDrawn, TextAlign::Left}}};
    return words;
}

std::optional<DialogControl> ParseControl(const Line& line) {
    auto kind = ControlWords().find(line[0].text);
    if (kind == ControlWords().end() || line.size() != 7) return std::nullopt;
    DialogControl control;
    control.kind = kind->second.first;
    control.align = kind->second.second;
    // An icon's second token is its resource number, which has to fit a WORD and not be 0, so 1 to
    // 65535; its text stays empty. The other kinds need a quoted string there, even an empty one.
    if (control.kind == ControlKind::Icon) {
        auto icon = Number(line[1]);
        if (!icon || *icon <= 0 || *icon > 0xFFFF) return std::nullopt;
        control.iconId = static_cast<WORD>(*icon);
    } else if (line[1].quoted) {
        control.text = line[1].text;
    } else {
        return std::nullopt;
    }
    // The pointers stand in the order of the tokens from the third on, so `defpushbutton "OK" 1 43
    // 126 50 14` gives id 1, x 43, y 126, width 50 and height 14. Reordering them changes the text
    // format.
    int* fields[] = {&control.id, &control.x, &control.y, &control.width, &control.height};
    for (int i = 0; i < 5; ++i) {
        auto value = Number(line[2 + i]);
        if (!value) return std::nullopt;
        *fields[i] = *value;
    }
    return control;
}

// False refuses the template. The dialog may already be partly written by then, which does no harm
// because ParseDialogTemplate drops it. A second caption or font line replaces the first, while
// style lines add up.
bool ParseSetting(const Line& line, DialogTemplate& dialog) {
    const std::string& word = line[0].text;
    if (word == "caption" && line.size() == 2 && line[1].quoted) {
        dialog.caption = line[1].text;
        return true;
    }
    if (word == "font" && line.size() == 3 && line[2].quoted) {
        auto points = Number(line[1]);
        dialog.fontName = line[2].text;
        dialog.fontPoints = points.value_or(0);
        return points && *points > 0;
    }
    if (word == "style") {
        for (std::size_t i = 1; i < line.size(); ++i) {
            auto bit = StyleWords().find(line[i].text);
            if (bit == StyleWords().end()) return false;
            dialog.style |= bit->second;
        }
        return true;
    }
    return false;
}

}  // namespace

// The size line has to come first; settings and controls may follow in any order, and the controls
// keep the order of their lines. One bad line fails the whole template, so a caller never gets a
// partial dialog.
std::optional<DialogTemplate> ParseDialogTemplate(std::string_view text) {
    auto lines = resource_text::Tokenize(text);
    if (!lines || lines->empty() || (*lines)[0].size() != 3 || (*lines)[0][0].text != "dialog") return std::nullopt;
    DialogTemplate dialog;
    auto width = Number((*lines)[0][1]);
    auto height = Number((*lines)[0][2]);
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    dialog.width = *width;
    dialog.height = *height;
    for (std::size_t i = 1; i < lines->size(); ++i) {
        const Line& line = (*lines)[i];
        // Once the first word names a control, a malformed line fails here and is not tried as a
        // setting.
        if (ControlWords().count(line[0].text) != 0) {
            auto control = ParseControl(line);
            if (!control) return std::nullopt;
            dialog.controls.push_back(std::move(*control));
        } else if (!ParseSetting(line, dialog)) {
            return std::nullopt;
        }
    }
    return dialog;
}

// Adding half the divisor first rounds to the nearest pixel. With base units of 6 by 13, a width
// of 137 gives (822 + 2) / 4 = 206 and a height of 148 gives (1924 + 4) / 8 = 241.
DialogLayout LayOutDialog(WORD templateId, const DialogTemplate& dialog, BaseUnits units) {
    auto toX = [&](int v) { return (v * units.x + 2) / 4; };
    auto toY = [&](int v) { return (v * units.y + 4) / 8; };
    // Starts from a full copy, so style, caption and font carry over unchanged and only the
    // measures are replaced below.
    DialogLayout layout{templateId, dialog, units};
    layout.dialog.width = toX(dialog.width);
    layout.dialog.height = toY(dialog.height);
    for (DialogControl& c : layout.dialog.controls) {
        // The values are matched by position to the members of DialogControl, so a change of order
        // there has to be made here too.
        c = DialogControl{c.kind, c.align, c.text, c.id, c.iconId, toX(c.x), toY(c.y), toX(c.width), toY(c.height)};
    }
    return layout;
}

}  // namespace platform
