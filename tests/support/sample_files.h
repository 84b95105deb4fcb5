// The real FLIC files shared with the project (read in place, never copied) and their
// expected per-frame checksums.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

// Path of a file under the shared sample folder, e.g. SamplePath("real/a.fli").
std::string SamplePath(const std::string& relative);
bool SamplesPresent();
// All files of a shared sub-folder, sorted.
std::vector<std::string> SampleFiles(const std::string& folder);

struct ExpectedFrame {
    int frame;
    std::string indexMd5;
    std::string paletteMd5;
};
std::vector<ExpectedFrame> ExpectedFrames(const std::string& sampleRelative);

std::string Md5Hex(const void* data, std::size_t size);

}  // namespace test

#define SKIP_WITHOUT_SAMPLES()                                                        \
    do {                                                                              \
        if (!::test::SamplesPresent())                                                \
            GTEST_SKIP() << "shared FLIC samples not found at " << ZOETRIX_SHARED_FLIC; \
    } while (0)
