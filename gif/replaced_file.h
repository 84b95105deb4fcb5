// A file written under a temporary name in the folder of its final path and renamed over it
// only when complete, so readers never see half a file and a failure leaves nothing.
#pragma once

#include <cstdio>
#include <string>

class ReplacedFile {
public:
    ReplacedFile() = default;
    ~ReplacedFile() { Discard(); }
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // Creates the temporary file beside `path`; null when the folder cannot take it.
    std::FILE* Create(const std::string& path);
    // Flushes, closes and renames the file into place; false (and the file removed) on any
    // write error.
    bool Commit();
    // Closes and removes the temporary file, if any.
    void Discard();

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string temporary_;
};
