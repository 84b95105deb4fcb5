// Classes outlive the instance that registered them: a later running copy of the program
// (hPrevInstance non-zero) skips RegisterClass and still creates windows of the class. The
// record goes to the instance folder (see instance.h) as data, and names the window procedure:
// the later copy takes the procedure of that name from its own list of exports, so nothing read
// from the file is ever called. A record of another executable, or one naming a procedure the
// program does not export, is refused.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/user/window_record.h"

namespace platform {

// A window procedure of the program under its name, as a module definition file lists its
// exports. Names are letters, digits and '_'.
struct ExportedProc {
    std::string_view name;  // a literal: the list keeps the view
    WNDPROC proc;
};
// The program's exports, replacing any before; set before WinMain. A class whose procedure is
// not among them is not shared.
void SetProgramExports(std::vector<ExportedProc> exports);

// Writes the class for later instances; does nothing before StartProgramInstance.
void ShareClass(const WindowClass& windowClass);
// The class an earlier instance of this same executable registered, if any.
std::optional<WindowClass> SharedClass(std::string_view name);

}  // namespace platform
