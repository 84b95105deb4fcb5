/*
 * Checks wsprintf's text and returned length, and _getcwd against the system's own getcwd.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/win16.h"

namespace {

TEST(RunTime, WsprintfFormatsWhatTheProgramWrites) {
    char out[1100];
    struct Case {
        std::string expected;
        int written;
    };
    // The wsprintf argument runs before the body, so out already holds the text of this case.
    auto check = [&](const Case& c, int n) {
        EXPECT_EQ(std::string(out), c.expected);
        EXPECT_EQ(n, c.written);
    };
    check({"-32768", 6}, wsprintf(out, "%d", -32768));
    check({"x=12 y=-3", 9}, wsprintf(out, "x=%d y=%d", 12, -3));
    check({"2147483647", 10}, wsprintf(out, "%ld", static_cast<LONG>(INT_MAX)));
    check({"65535", 5}, wsprintf(out, "%u", 65535u));
    check({"C:\\zoetrix.ini", 14}, wsprintf(out, "%s\\%s", "C:", "zoetrix.ini"));
    check({"[  7][7  ][007][ff]", 19}, wsprintf(out, "[%3d][%-3d][%03d][%x]", 7, 7, 7, 255));
    check({"100% %q", 7}, wsprintf(out, "100%% %q"));
    // Output stops at 1023 characters plus the terminating null, so the 1100-byte buffer is enough
    // for 2000.
    check({std::string(1023, 'a'), 1023}, wsprintf(out, "%s", std::string(2000, 'a').c_str()));
}

TEST(RunTime, GetcwdFillsOrRefuses) {
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    char buffer[PATH_MAX];
    EXPECT_EQ(_getcwd(buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, here);
    // One byte has no room for even "/" and its null.
    EXPECT_EQ(_getcwd(buffer, 1), nullptr);
    EXPECT_EQ(_getcwd(nullptr, 10), nullptr);
}

}  // namespace
