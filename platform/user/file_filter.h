// How the file dialogs match a file name against a filter's patterns ("*.fl*;*.txt"), as the
// system the program was written for does it: a pattern with a dot matches the part of the name
// before the name's last dot and the extension after it separately, so "*.fl*" takes "a.fli" and
// "B.FLC" but not "a.fli.frames"; letters match whatever their case; `*` stands for any run of
// characters and `?` for one. "*.*" takes every name, with or without a dot.
#pragma once

#include <string_view>

namespace platform {

bool FileFilterMatches(std::string_view patterns, std::string_view name);

}  // namespace platform
