// Classes outlive the instance that registered them: a later running copy of the program
// (hPrevInstance non-zero) skips RegisterClass and still creates windows of the class. The
// record goes to the instance folder (see instance.h) as data: the window procedure as its
// offset in the program's image, valid only for the very same executable file.
#pragma once

#include <optional>
#include <string_view>

#include "platform/user/window_record.h"

namespace platform {

// Writes the class for later instances; does nothing before StartProgramInstance.
void ShareClass(const WindowClass& windowClass);
// The class an earlier instance of this same executable registered, if any.
std::optional<WindowClass> SharedClass(std::string_view name);

}  // namespace platform
