/*
 * Locates the FLIC samples under the folder that ZOETRIX_SHARED_FLIC names, loads the checksums
 * expected of their frames, and hashes memory for comparison with them.
 */
#include "tests/support/sample_files.h"

#include <QCryptographicHash>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {

std::string SamplePath(const std::string& relative) { return std::string(ZOETRIX_SHARED_FLIC) + "/" + relative; }

bool SamplesPresent() { return std::filesystem::is_directory(SamplePath("real")); }

std::vector<std::string> SampleFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list, not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(SamplePath(folder), ec)) {
        auto ext = entry.path().extension().string();
        // The match is case-sensitive: "A.FLC" is left out.
        if (entry.is_regular_file() && (ext == ".fli" || ext == ".flc")) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<ExpectedFrame> ExpectedFrames(const std::string& sampleRelative) {
    std::vector<ExpectedFrame> frames;
    std::ifstream in(SamplePath(sampleRelative + ".frames"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ExpectedFrame f{};
        // A line without a number and two further fields is skipped without notice; anything after
        // the third field is ignored.
        if (fields >> f.frame >> f.indexMd5 >> f.paletteMd5) frames.push_back(f);
    }
    return frames;
}

std::string Md5Hex(const void* data, std::size_t size) {
    QByteArray bytes = QCryptographicHash::hash(
        QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(size)), QCryptographicHash::Md5);
    return bytes.toHex().toStdString();
}

}  // namespace test
