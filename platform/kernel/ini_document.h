// INI files read and edited as a stream of lines, so that a file of any size costs bounded
// memory and every byte the program does not change is kept as it was.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kernel_internal {

// One change to a settings file: `key` in [section] set to `value`, or removed without one.
struct IniEdit {
    std::string section;
    std::string key;
    std::optional<std::string> value;
};

// The value of `key` in [section] (the first section of that name, its first such key), or
// nothing when the file, the section or the key is missing or the file cannot be read.
std::optional<std::string> ReadIniValue(const std::string& path, const std::string& section, const std::string& key);

// Applies all `edits` to the file in one replacement (ReplacedFile). Lines that are not
// section headers or keys of the edits, long or binary lines included, are copied unchanged.
bool EditIniFile(const std::string& path, const std::vector<IniEdit>& edits);

}  // namespace kernel_internal
