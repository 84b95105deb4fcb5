/*
 * Finds a help file by name and hands its whole contents to the backend for display. WinHelp gets
 * the path from FindHelpFile, which takes the first regular file found along HelpFolders. A file
 * that is not found or cannot be opened ends in a message box and FALSE.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/user/user_internal.h"

namespace {

namespace fs = std::filesystem;

// Next to the program, in the data folder beside its bin/ (installed, or the build tree's),
// then where this build installs and keeps its data.
std::vector<fs::path> HelpFolders() {
    std::vector<fs::path> folders;
    std::error_code error;
    // When the link cannot be read, only the two folders derived from it drop out. A program at
    // /usr/bin/x gives /usr/bin, then /usr/share/zoetrix.
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        folders.push_back(program.parent_path());
        folders.push_back(program.parent_path().parent_path() / "share" / "zoetrix");
    }
    folders.emplace_back(ZOETRIX_INSTALL_DATA_DIR);
    folders.emplace_back(ZOETRIX_BUILD_DATA_DIR);
    return folders;
}

fs::path FindHelpFile(const std::string& name) {
    std::error_code error;
    // A name with a slash is taken as a path as it stands, without searching the folders.
    if (name.find('/') != std::string::npos) return fs::is_regular_file(name, error) ? fs::path(name) : fs::path();
    for (const fs::path& folder : HelpFolders()) {
        fs::path candidate = folder / name;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return {};
}

}  // namespace

BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, DWORD) {
    if (helpFile == nullptr || command != HELP_INDEX) return FALSE;
    fs::path path = FindHelpFile(helpFile);
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        std::string text = std::string("The help file ") + helpFile + " cannot be found.";
        MessageBox(owner, text.c_str(), "Zoetrix Help", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    platform::CurrentBackend().ShowHelp(owner, path.string(), contents.str());
    return TRUE;
}
