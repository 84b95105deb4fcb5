/*
 * Saves window classes as lines of text and rebuilds them in a later copy of the program.
 * ShareClass rewrites the whole file with one class added; SharedClass parses lines until one
 * matches in both name and executable identity. Procedures cross over by name through the list
 * SetProgramExports fills, so that list must be set before either is called. Without an instance
 * folder or an identity, neither touches the file.
 */
#include "platform/user/class_share.h"

#include <sstream>

#include "platform/kernel/host.h"
#include "platform/user/instance.h"
#include "platform/user/menu_record.h"

namespace platform {
namespace {

constexpr std::size_t kMaxFileSize = 64 * 1024;

std::vector<ExportedProc>& Exports() {
    static auto* exports = new std::vector<ExportedProc>;
    return *exports;
}

// Procedure names are written as one field between spaces, so a space in a name would shift the
// fields after it when Parse reads the line.
bool IsProcName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!letter) return false;
    }
    return true;
}

std::string_view ExportName(WNDPROC proc) {
    for (const ExportedProc& e : Exports())
        if (e.proc == proc) return e.name;
    return {};
}

WNDPROC ExportedProcNamed(std::string_view name) {
    for (const ExportedProc& e : Exports())
        if (e.name == name) return e.proc;
    return nullptr;
}

std::string ClassesPath() { return InstanceFolder() + "/classes"; }

// The record file's lines, if it is ours, private and of a sane size.
std::vector<std::string> ReadRecords() {
    std::vector<std::string> lines;
    // No value from the read counts as an empty file: SharedClass then finds nothing and
    // ShareClass starts afresh.
    std::istringstream in(host::ReadPrivateFile(ClassesPath(), kMaxFileSize).value_or(std::string()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void WriteRecords(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + '\n';
    host::WritePrivateFile(ClassesPath(), text);
}

struct Record {
    std::string identity;
    WindowClass windowClass;
    std::string procName;
    WORD iconId = 0;
    bool arrow = false;
};

// The class name goes last because it may hold spaces; the text fields before it may not.
std::string Format(const Record& r) {
    const WindowClass& c = r.windowClass;
    std::ostringstream line;
    line << r.identity << ' ' << c.style << ' ' << r.procName << ' ' << r.iconId << ' ' << r.arrow << ' '
         << c.background << ' ' << c.menuId << ' ' << c.name;
    return line.str();
}

std::optional<Record> Parse(const std::string& line) {
    Record r;
    std::istringstream in(line);
    in >> r.identity >> r.windowClass.style >> r.procName >> r.iconId >> r.arrow >> r.windowClass.background >>
        r.windowClass.menuId;
    // Takes just the one space Format puts before the name, so getline keeps any spaces the name
    // itself starts with.
    if (!in || in.get() != ' ') return std::nullopt;
    std::getline(in, r.windowClass.name);
    if (r.windowClass.name.empty()) return std::nullopt;
    return r;
}

}  // namespace

void SetProgramExports(std::vector<ExportedProc> exports) {
    std::erase_if(exports, [](const ExportedProc& e) { return !IsProcName(e.name) || e.proc == nullptr; });
    Exports() = std::move(exports);
}

// An older record of the same class name is replaced, whichever executable wrote it, and lines
// that do not parse are dropped. A name with a line break is not shared, since it would split the
// record in two.
void ShareClass(const WindowClass& windowClass) {
    std::string_view procName = ExportName(windowClass.proc);
    std::string identity = host::ExecutableIdentity();
    if (InstanceFolder().empty() || procName.empty() || identity.empty() ||
        windowClass.name.find('\n') != std::string::npos)
        return;
    // Icon and cursor go out as a resource number and a flag instead of handles. Any non-zero
    // cursor sets the flag, which SharedClass turns into the arrow.
    Record record{identity, windowClass, std::string(procName), 0, windowClass.cursor != 0};
    if (const Icon* icon = FindIcon(windowClass.icon)) record.iconId = icon->resourceId;
    std::vector<std::string> lines;
    for (const auto& line : ReadRecords()) {
        auto other = Parse(line);
        if (other && other->windowClass.name != windowClass.name) lines.push_back(line);
    }
    lines.push_back(Format(record));
    WriteRecords(lines);
}

std::optional<WindowClass> SharedClass(std::string_view name) {
    if (InstanceFolder().empty()) return std::nullopt;
    std::string identity = host::ExecutableIdentity();
    if (identity.empty()) return std::nullopt;
    for (const auto& line : ReadRecords()) {
        auto record = Parse(line);
        if (!record || record->windowClass.name != name || record->identity != identity) continue;
        WNDPROC proc = ExportedProcNamed(record->procName);
        if (proc == nullptr) return std::nullopt;
        WindowClass windowClass = record->windowClass;
        windowClass.proc = proc;
        if (record->iconId != 0) windowClass.icon = LoadIcon(0, MAKEINTRESOURCE(record->iconId));
        if (record->arrow) windowClass.cursor = LoadCursor(0, IDC_ARROW);
        return windowClass;
    }
    return std::nullopt;
}

}  // namespace platform
