// An INI file as lines, edited in place so that comments, order and unknown keys survive.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kernel_internal {

class IniDocument {
public:
    // Empty when the file is missing, unreadable, too large or not text.
    static IniDocument Load(const std::string& path);

    std::optional<std::string> Get(const std::string& section, const std::string& key) const;
    void Set(const std::string& section, const std::string& key, const std::string& value);
    void Remove(const std::string& section, const std::string& key);
    std::string Text() const;

private:
    // Index of the section header line, or -1.
    int FindSection(const std::string& section) const;
    // Index of the key's line within the section that starts at `header`, or -1.
    int FindKey(int header, const std::string& key) const;
    int SectionEnd(int header) const;

    std::vector<std::string> lines_;
};

// Writes `text` to `path` through a temporary file in the same folder and a rename.
bool ReplaceFile(const std::string& path, const std::string& text);

}  // namespace kernel_internal
