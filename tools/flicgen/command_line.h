// flicgen's command line: flicgen [options] OUT.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace flicgen {

// Runs flicgen with the arguments after the program name. Returns the exit status: 0 written,
// 1 the file could not be written, 2 bad arguments (one line on err each time).
int RunFlicgen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace flicgen
