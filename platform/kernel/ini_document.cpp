#include "platform/kernel/ini_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace kernel_internal {
namespace {

// Settings files are a few hundred bytes; anything this large is not one.
constexpr std::streamoff kMaxIniBytes = 1 << 20;

std::string Trim(const std::string& s) {
    auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The name of a "[name]" line, or nothing.
std::optional<std::string> SectionName(const std::string& line) {
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
    return Trim(t.substr(1, t.size() - 2));
}

}  // namespace

IniDocument IniDocument::Load(const std::string& path) {
    IniDocument doc;
    std::ifstream in(path, std::ios::binary);
    if (!in) return doc;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxIniBytes) return doc;
    in.seekg(0);
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), size);
    if (!in || text.find('\0') != std::string::npos) return doc;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        doc.lines_.push_back(line);
    }
    return doc;
}

int IniDocument::FindSection(const std::string& section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        auto name = SectionName(lines_[i]);
        if (name && SameName(*name, section)) return static_cast<int>(i);
    }
    return -1;
}

int IniDocument::SectionEnd(int header) const {
    int i = header + 1;
    while (i < static_cast<int>(lines_.size()) && !SectionName(lines_[i])) ++i;
    return i;
}

int IniDocument::FindKey(int header, const std::string& key) const {
    for (int i = header + 1; i < SectionEnd(header); ++i) {
        const std::string& line = lines_[i];
        auto eq = line.find('=');
        std::string t = Trim(line);
        if (eq == std::string::npos || t.empty() || t[0] == ';') continue;
        if (SameName(Trim(line.substr(0, eq)), key)) return i;
    }
    return -1;
}

std::optional<std::string> IniDocument::Get(const std::string& section, const std::string& key) const {
    int header = FindSection(section);
    int line = header < 0 ? -1 : FindKey(header, key);
    if (line < 0) return std::nullopt;
    return Trim(lines_[line].substr(lines_[line].find('=') + 1));
}

void IniDocument::Set(const std::string& section, const std::string& key, const std::string& value) {
    std::string entry = key + "=" + value;
    int header = FindSection(section);
    if (header < 0) {
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + section + "]");
        lines_.push_back(entry);
        return;
    }
    int line = FindKey(header, key);
    if (line >= 0) {
        lines_[line] = entry;
        return;
    }
    // After the section's last non-blank line, so a blank line before the next section stays.
    int at = SectionEnd(header);
    while (at > header + 1 && Trim(lines_[at - 1]).empty()) --at;
    lines_.insert(lines_.begin() + at, entry);
}

void IniDocument::Remove(const std::string& section, const std::string& key) {
    int header = FindSection(section);
    int line = header < 0 ? -1 : FindKey(header, key);
    if (line >= 0) lines_.erase(lines_.begin() + line);
}

std::string IniDocument::Text() const {
    std::string text;
    for (const std::string& line : lines_) text += line + "\n";
    return text;
}

bool ReplaceFile(const std::string& path, const std::string& text) {
    auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string temp = folder + "/.zoetrix-ini-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat old {};
    mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0;
    std::size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // No fsync: the rename alone leaves a killed save with the old file or the new one, and
    // each fsync held the closing window for up to hundreds of milliseconds on a busy disk.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace kernel_internal
