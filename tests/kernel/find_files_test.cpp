/*
 * Checks the _findfirst, _findnext and _findclose family on folders built for each test. Listed
 * runs one search from start to close and returns the names as a set, so the order of the folder
 * does not matter. The count of open searches is compared before and after, which shows that
 * failed searches leave nothing to close.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "platform/kernel/kernel_testing.h"
#include "platform/win16.h"
#include "tests/support/flic_builder.h"

namespace {

namespace fs = std::filesystem;

// Every name a search of `spec` yields, with "/" after the folders'.
std::set<std::string> Listed(const std::string& spec) {
    std::set<std::string> names;
    _finddata_t entry{};
    std::intptr_t search = _findfirst(spec.c_str(), &entry);
    if (search == -1) return names;
    // _findfirst has already filled the first entry, so it is recorded before _findnext is asked
    // for more.
    do {
        names.insert(std::string(entry.name) + ((entry.attrib & _A_SUBDIR) != 0 ? "/" : ""));
    } while (_findnext(search, &entry) == 0);
    EXPECT_EQ(_findclose(search), 0);
    return names;
}

TEST(FindFiles, ListsTheFolderByPatternAndTellsFoldersApart) {
    fs::path dir = fs::path(test::WriteTemp("b.flc", {})).parent_path();
    test::WriteTemp("A.FLI", {1});
    test::WriteTemp(".hidden.flc", {});
    test::WriteTemp("name with blanks.flc", {});
    fs::create_directory(dir / "sub.flc");
    // The link leads to a folder and is expected as "link/", so the attributes are those of its
    // target.
    fs::create_symlink(dir / "sub.flc", dir / "link");
    int searches = kernel_testing::OpenSearches();

    EXPECT_EQ(Listed(dir.string() + "/*"),
              (std::set<std::string>{"A.FLI", "b.flc", "name with blanks.flc", "sub.flc/", "link/"}));
    EXPECT_EQ(Listed(dir.string() + "/*.flc"), (std::set<std::string>{"b.flc", "name with blanks.flc", "sub.flc/"}));
    // One character, a dot, then anything: "b.flc" fits, "name with blanks.flc" does not.
    EXPECT_EQ(Listed(dir.string() + "/?.*"), (std::set<std::string>{"A.FLI", "b.flc"}));
    // Hidden names appear only when the pattern itself starts with a dot.
    EXPECT_EQ(Listed(dir.string() + "/.h*"), (std::set<std::string>{".hidden.flc"}));
    EXPECT_EQ(kernel_testing::OpenSearches(), searches);

    fs::path start = fs::current_path();
    fs::current_path(dir / "sub.flc");
    test::WriteTemp("sub.flc/inner", {});
    EXPECT_EQ(Listed("*"), (std::set<std::string>{"inner"}));
    EXPECT_EQ(Listed("../b*"), (std::set<std::string>{"b.flc"}));
    // The current folder belongs to the whole process, so it is put back for later tests.
    fs::current_path(start);
}

TEST(FindFiles, NothingToListGivesNoSearch) {
    fs::path dir = fs::path(test::WriteTemp("only.flc", {})).parent_path();
    fs::create_directory(dir / "empty");
    int searches = kernel_testing::OpenSearches();
    _finddata_t entry{};
    // In order: no match, an empty folder, a missing folder, a file used as a folder, no pattern
    // after the slash, and an empty spec.
    for (std::string spec : {dir.string() + "/*.fli", dir.string() + "/empty/*", dir.string() + "/missing/*",
                             dir.string() + "/only.flc/*", dir.string() + "/", std::string()}) {
        EXPECT_EQ(_findfirst(spec.c_str(), &entry), -1) << spec;
    }
    EXPECT_EQ(_findfirst(nullptr, &entry), -1);
    EXPECT_EQ(_findfirst((dir.string() + "/*").c_str(), nullptr), -1);
    EXPECT_EQ(kernel_testing::OpenSearches(), searches);
}

TEST(FindFiles, OtherHandlesAreNoSearches) {
    std::string path = test::WriteTemp("file.flc", {});
    HFILE file = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    _finddata_t entry{};
    // 0x10000 + file has the file's handle in its low 16 bits, so a handle cut to 16 bits would be
    // mistaken for it.
    for (std::intptr_t handle : {std::intptr_t{file}, std::intptr_t{0}, std::intptr_t{-1}, std::intptr_t{0x10000 + file}}) {
        EXPECT_EQ(_findnext(handle, &entry), -1);
        EXPECT_EQ(_findclose(handle), -1);
    }
    // Succeeds only if the refused _findclose calls left the file open.
    EXPECT_EQ(_lclose(file), 0);

    std::intptr_t search = _findfirst((fs::path(path).parent_path().string() + "/*").c_str(), &entry);
    ASSERT_NE(search, -1);
    EXPECT_EQ(_findnext(search, &entry), -1);  // the only entry was the first
    EXPECT_EQ(_findnext(search, nullptr), -1);
    // Running out of entries does not end a search; it still has to be closed, and only once.
    EXPECT_EQ(_findclose(search), 0);
    EXPECT_EQ(_findclose(search), -1);
    EXPECT_EQ(_findnext(search, &entry), -1);
}

}  // namespace
