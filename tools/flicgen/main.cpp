/*
 * Passes the arguments after the program name to RunFlicgen and exits with its result.
 */
#include <iostream>

#include "tools/flicgen/command_line.h"

int main(int argc, char** argv) {
    return flicgen::RunFlicgen(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
